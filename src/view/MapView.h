#pragma once
// The tactical map, drawn into bitmap 1 at one map unit per pixel: terrain
// cells, ship dots, shots, batteries, unit boxes and the tracking coordinates.
#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "state/GameState.h"
#include "view/BitmapStore.h"

namespace qel::view {

// Per side, per battery number 1..5.
using BatteryFlags = PerSide<std::array<bool, kBatteries + 1>>;

// What the map shows of the battle, taken from the state at one drawing step,
// so that the picture can be drawn while the battle goes on (ThreadedMapPainter).
// The drawing functions below take these from the state and draw them.

// The terrain step: the cells and the view.
struct MapTerrainView {
    std::array<std::uint8_t, kMapCells * kMapCells> cells{};
    int viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    static MapTerrainView of(const GameState& g);
};

// The ships step: each fleet in play, in drawing order, as a run of dots of
// its colour at the ships' places relative to the view.
struct ShipDots {
    struct Run {
        QRgb colour;
        int count;
    };
    std::vector<Run> runs;
    std::vector<std::int32_t> xy;  // x, y of each dot, the runs one after another
    // Takes the dots of g, keeping the lists' storage.
    void take(const GameState& g, const BitmapStore& pal);
};

// The batteries step (batteries, unit boxes, the tracking coordinates): the
// units' places, counts and remaining durability, and the view.
struct MapLabels {
    struct Unit {
        std::int16_t inUse = 0, x = 0, y = 0, shipCount = 0;
        long durability = 0;  // batteries only
    };
    PerSide<std::array<Unit, kSlots>> units{};
    int viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    int selectedSlot = 0, tracking = 0;
    void take(const GameState& g);
};

void drawTerrain(const GameState& g, BitmapStore& pal);
void drawShips(const GameState& g, BitmapStore& pal);
void drawShot(BitmapStore& pal, int fromX, int fromY, int toX, int toY, int side, int targetSlot, int phase);
// hit: the batteries hit since the last drawing; flash: those drawn in the
// flash colour this time. Ends with drawUnitInfo and drawCoordinates.
void drawBatteries(const GameState& g, BitmapStore& pal, const BatteryFlags& hit, const BatteryFlags& flash,
                   bool detailedMapInfo);
void drawUnitInfo(const GameState& g, BitmapStore& pal, bool detailedMapInfo);
void drawCoordinates(const GameState& g, BitmapStore& pal);
// Box half size of a unit on the map.
int unitBoxHalfSize(int slot, int shipCount);

// The map as the battle screen draws it every tick. The terrain of the
// current view is drawn once into a prepared image; each frame then puts the
// terrain back only under the pixels the previous frame drew over (dots, shot
// lines, marks, batteries, boxes, labels, coordinates) before drawing the new
// frame. A frame starts from a full copy of the prepared terrain when the view
// moved, the terrain cells, the space tones, the grid colour or the map's size
// changed, or anything other than this painter drew into bitmap 1 since its
// last drawing. The pixels are always those of the free functions above
// called in the same order.
class MapPainter {
public:
    MapPainter();
    ~MapPainter();
    MapPainter(const MapPainter&) = delete;
    MapPainter& operator=(const MapPainter&) = delete;

    void drawTerrain(const GameState& g, BitmapStore& pal);
    void drawShips(const GameState& g, BitmapStore& pal);
    void drawShot(BitmapStore& pal, int fromX, int fromY, int toX, int toY, int side, int targetSlot,
                  int phase);
    void drawBatteries(const GameState& g, BitmapStore& pal, const BatteryFlags& hit,
                       const BatteryFlags& flash, bool detailedMapInfo);
    // The same steps from what was taken of the state.
    void drawTerrain(const MapTerrainView& v, BitmapStore& pal);
    void drawShips(const ShipDots& dots, BitmapStore& pal);
    void drawBatteries(const MapLabels& labels, BitmapStore& pal, const BatteryFlags& hit,
                       const BatteryFlags& flash, bool detailedMapInfo);

    // How many times the terrain was drawn, and how many frames started from a
    // full copy of it (for tests and benchmarks).
    int terrainDraws() const { return terrainDraws_; }
    int fullCopies() const { return fullCopies_; }
    // Frames drawn (each starts with the terrain step).
    long framesDrawn() const { return framesDrawn_; }
    // The next frame starts from a full copy of the prepared terrain (after a
    // frame whose drawing was cut short).
    void forgetFrame() { framed_ = false; }
    // Puts the terrain back under the last frame now, ahead of the next
    // drawTerrain (which then finds nothing left to put back, or starts from
    // a full copy if the terrain's inputs changed meanwhile). Only for a tick
    // that goes on to draw the map: until then bitmap 1 shows the bare
    // terrain.
    void restoreEarly(BitmapStore& pal);

    struct Overdraw;

private:
    struct TerrainInputs {
        std::array<std::uint8_t, kMapCells * kMapCells> cells{};
        std::array<QRgb, 7> tones{};
        QRgb grid = 0;
        int viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
        int width = 0, height = 0;
        bool operator==(const TerrainInputs&) const = default;
    };
    QImage* begin(BitmapStore& pal);
    void end(const QImage& img);
    void restoreOverdrawn(QImage& img);
    void findRowSources();

    QImage terrain_;
    std::optional<TerrainInputs> prepared_;
    // For each row of the prepared terrain, a row of it with the same pixels
    // (the first such row): restoring reads a few rows only.
    std::vector<const QRgb*> rowSource_;
    std::unique_ptr<Overdraw> over_;
    ShipDots dots_;  // the storage drawShips(g, pal) takes the dots into
    // Bitmap 1 as this painter left it; framed_: it holds the prepared
    // terrain plus exactly what over_ records.
    qint64 mapKey_ = 0;
    bool framed_ = false;
    bool restored_ = false;  // restoreEarly ran since the last frame
    // The pixels of bitmap 1 for a run of shots (valid while shotPixels_).
    bool shotPixels_ = false;
    QRgb* shotBase_ = nullptr;
    int shotStride_ = 0, shotWidth_ = 0, shotHeight_ = 0;
    int terrainDraws_ = 0;
    int fullCopies_ = 0;
    long framesDrawn_ = 0;
};

}  // namespace qel::view
