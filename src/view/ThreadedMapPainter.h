#pragma once
// The battle map drawn on a thread of its own while the battle goes on.
//
// A window tick simulates and draws in turns: the map's drawing steps come in
// the middle of the tick (terrain, ships, the shots of the fire step,
// batteries), and the battle's own work goes on after them (losses, repairs,
// the compass and panels). Within a batch (one tick), each drawing step takes
// what it shows from the state at once (MapTerrainView, ShipDots, the shots,
// MapLabels) and leaves the drawing itself to the map thread, which runs the
// MapPainter on bitmap 1 while the tick goes on; finish() waits for it, so
// when a batch ends the picture is the one MapPainter would have drawn in the
// tick, pixel for pixel. The map thread also keeps the 1.2 MB picture in its
// own core's cache, away from the ship records the battle works through.
//
// Outside a batch, and on a machine with a single processor, every step is
// drawn at once on the calling thread. Bitmap 1 and the palette must not be
// touched by anything else between beginBatch() and finish().
//
// A batch begun with draw = false is a frame no one would see (the window
// paces its frames to the display): its steps are taken as usual but kept,
// not drawn. The kept frame is drawn by flushPending(), or dropped when a
// later batch takes its first step or something is drawn at once; the
// picture is thus always one MapPainter would have drawn in some tick, whole.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "view/MapView.h"

namespace qel::view {

class ThreadedMapPainter {
public:
    // threaded: false draws every step at once, as MapPainter does.
    explicit ThreadedMapPainter(bool threaded = true);
    // Ends any batch and stops the map thread.
    ~ThreadedMapPainter();
    ThreadedMapPainter(const ThreadedMapPainter&) = delete;
    ThreadedMapPainter& operator=(const ThreadedMapPainter&) = delete;

    // The steps from here to finish() go to the map thread; with draw =
    // false they are kept as the pending frame instead (on any machine).
    void beginBatch(bool draw = true);
    // Waits until every step of the batch is drawn; steps are drawn at once
    // again afterwards.
    void finish();
    // A frame taken by a batch that did not draw it, waiting to be drawn.
    bool pending() const { return pending_; }
    // Draws the pending frame now; false if there is none (or within a
    // batch, which keeps or replaces it).
    bool flushPending();
    // Forgets the pending frame: what it shows is out of date.
    void dropPending();
    // Within a batch: the batch's frame is kept, not drawn.
    bool keeping() const { return keep_; }

    // Within a batch, has the map thread put the terrain back under the last
    // frame at once, while the tick simulates (MapPainter::restoreEarly): only
    // for a tick that goes on to draw the map. Outside a batch, nothing.
    void restoreEarly(BitmapStore& pal);
    void drawTerrain(const GameState& g, BitmapStore& pal);
    void drawShips(const GameState& g, BitmapStore& pal);
    void drawShot(BitmapStore& pal, int fromX, int fromY, int toX, int toY, int side, int targetSlot,
                  int phase);
    void drawBatteries(const GameState& g, BitmapStore& pal, const BatteryFlags& hit,
                       const BatteryFlags& flash, bool detailedMapInfo);

    // Starts or stops the map thread (not within a batch; a machine with a
    // single processor never starts it).
    void setThreaded(bool on);
    bool threaded() const { return worker_.joinable(); }
    // The painter's counters (not within a batch).
    const MapPainter& painter() const { return painter_; }

private:
    struct Shot {
        int fromX, fromY, toX, toY, side, targetSlot, phase;
    };
    // One drawing step, with what it draws. The storage of each slot's lists
    // is kept from batch to batch.
    struct Step {
        enum class Kind { Restore, Terrain, Ships, Shots, Batteries } kind = Kind::Terrain;
        BitmapStore* pal = nullptr;
        MapTerrainView terrain;
        ShipDots dots;
        std::vector<Shot> shots;
        MapLabels labels;
        BatteryFlags hit{}, flash{};
        bool detailed = false;
    };
    // Steps of a batch beyond these wait for the map thread to catch up.
    static constexpr std::size_t kSteps = 8;

    Step& next(Step::Kind kind, BitmapStore& pal);
    void publish();  // the step just written
    void publishShots();
    void waitForThread(std::size_t upTo);
    // Draws the steps written but not yet drawn on this thread.
    void drawWrittenHere();
    void draw(Step& step);
    void run();

    MapPainter painter_;
    std::array<Step, kSteps> steps_;
    bool batch_ = false;
    bool keep_ = false;     // this batch's steps are kept, not drawn
    bool pending_ = false;  // steps up to written_ await flushPending()
    // Steps written so far in the batch (the map thread reads below
    // published_), and the step of shots still open to more shots.
    std::size_t written_ = 0;
    bool shotsOpen_ = false;

    std::atomic<std::size_t> published_{0};
    std::atomic<std::size_t> drawn_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> drawing_{false};  // the map thread is drawing, not waiting
    // The processors the two threads last ran on: neither spins waiting for
    // the other on the processor that other one needs.
    std::atomic<int> callerCpu_{-1}, threadCpu_{-1};
    std::atomic<bool> threadAsleep_{false};
    std::atomic<bool> callerAsleep_{false};
    std::mutex mutex_;
    std::condition_variable wake_;  // the map thread: steps published, or stop
    std::condition_variable done_;  // the caller: steps drawn
    std::thread worker_;
};

}  // namespace qel::view
