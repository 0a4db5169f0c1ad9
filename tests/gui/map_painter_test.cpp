// The battle map drawn frame by frame (MapPainter: prepared terrain, only the
// previous frame's pixels put back), on the calling thread and on the map
// thread (ThreadedMapPainter, one batch a tick, the terrain put back early),
// every frame or paced (frames kept and drawn later, or replaced unseen),
// against the same frames drawn in full by the free drawing functions, tick
// after tick of real battles: the pictures are the same pixel for pixel, over
// a table of battles, views, map sizes and changes between frames.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <memory>

#include "../../bench/HeaviestBattle.h"
#include "sim/HeadlessHost.h"
#include "sim/Simulation.h"
#include "state/StageSetup.h"
#include "view/MapView.h"
#include "view/ThreadedMapPainter.h"

using namespace qel;

namespace {

// Two sides of `fleets` fleets of `ships` ships and `batteries` batteries,
// facing each other across y = cy around x = cx, under computer command.
void battleOf(GameState& g, int fleets, int ships, int batteries, int cx, int cy, int w, int h) {
    bench::armiesOf(g, 60, 300);
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kSlots; ++j) {
            const bool fleetSlot = isFleetSlot(j);
            const int column = fleetSlot ? j : j - 5;
            if (column >= (fleetSlot ? fleets : batteries)) continue;
            UnitRecord& u = g.unit(s, j);
            u.x() = static_cast<std::int16_t>(std::clamp(cx + (column - 1) * 160, 0, kFieldSize));
            u.y() = static_cast<std::int16_t>(
                std::clamp(cy + (s == 0 ? 1 : -1) * (fleetSlot ? 80 : 250), 0, kFieldSize));
            u.heading() = static_cast<std::int16_t>(s == 0 ? 180 : 0);
            u.shipCount() = static_cast<std::int16_t>(fleetSlot ? ships : 5);
            u.inUse() = 1;
            u.commander() = static_cast<std::int16_t>(j + 1);
        }
    }
    g.random.seed = 777u;
    finishStageSetUp(g, w, h);
    for (int j = 0; j < kSlots; ++j) g.unit(0, j).direct() = 0;
    // Rough ground in a few cells, so the terrain has more than one tone.
    for (int c = 0; c < kMapCells * kMapCells; c += 7) g.stageMap[static_cast<size_t>(c)] = c % 5;
}

// Draws every map step of the tick twice: through one painter into `framed`
// and in full into `full`, with the same battery flags (the flash draws are
// taken once, as the window takes them).
class TwoMapsHost : public HeadlessHost {
public:
    TwoMapsHost(const std::filesystem::path& dir, QSize size, bool threaded = false) : painter(threaded) {
        for (view::BitmapStore* p : {&framed, &full}) {
            p->buildPalette(dir);
            p->image(view::Image::Map) = QImage(size, QImage::Format_RGB32);
            p->image(view::Image::Map).fill(Qt::black);
        }
    }
    void drawTerrain(GameState& g) override {
        painter.drawTerrain(g, framed);
        view::drawTerrain(g, full);
    }
    void drawShips(GameState& g) override {
        painter.drawShips(g, framed);
        view::drawShips(g, full);
    }
    void drawShot(GameState& g, int fx, int fy, int tx, int ty, int side, int slot, int phase) override {
        HeadlessHost::drawShot(g, fx, fy, tx, ty, side, slot, phase);
        painter.drawShot(framed, fx, fy, tx, ty, side, slot, phase);
        view::drawShot(full, fx, fy, tx, ty, side, slot, phase);
    }
    void drawBatteries(GameState& g) override {
        view::BatteryFlags hit{};
        for (int s = 0; s < kSides; ++s)
            for (int b = 1; b <= kBatteries; ++b)
                hit[static_cast<size_t>(s)][static_cast<size_t>(b)] =
                    g.batteryHit[static_cast<size_t>(s)][static_cast<size_t>(b)] == 1;
        HeadlessHost::drawBatteries(g);
        view::BatteryFlags flash{};
        for (int s = 0; s < kSides; ++s)
            for (int b = 0; b <= kBatteries; ++b)
                flash[static_cast<size_t>(s)][static_cast<size_t>(b)] =
                    lastFlashes[static_cast<size_t>(s)][static_cast<size_t>(b)];
        painter.drawBatteries(g, framed, hit, flash, detailed);
        view::drawBatteries(g, full, hit, flash, detailed);
        anyHit = anyHit || hit != view::BatteryFlags{};
    }

    // Pixels that differ between the painter's map and `b` (the full redraw).
    int differences() const { return differences(full.image(view::Image::Map)); }
    int differences(const QImage& b) const {
        const QImage& a = framed.image(view::Image::Map);
        int n = 0;
        for (int y = 0; y < a.height(); ++y) {
            if (std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<size_t>(a.width()) * 4) == 0)
                continue;
            for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        }
        return n;
    }

    view::BitmapStore framed, full;
    view::ThreadedMapPainter painter;
    bool detailed = false;
    bool anyHit = false;
};

// One tick as the window runs it: the map's steps in one batch, the terrain
// put back early when the tick draws the map; with drawNow false, the frame
// is kept for later (frame pacing).
void tickOf(GameState& g, TwoMapsHost& host, bool drawNow = true) {
    host.painter.beginBatch(drawNow);
    if (tickDrawsMap(g)) host.painter.restoreEarly(host.framed);
    SimulationTick(g, host);
    host.painter.finish();
}

struct Case {
    const char* name;
    QSize map;
    int fleets, ships, batteries, cx, cy;
    bool detailed, tracking;
    // Between ticks (tick number given): moves the view, changes the cells,
    // the palette, or draws into the map behind the painter's back.
    std::function<void(int, GameState&, TwoMapsHost&)> between;
    bool mostlyPartial;  // most frames start from the previous one, not a full copy
    // between() changes the palette or draws into the map: the window shows
    // or drops a kept frame before anything else touches the picture.
    bool touchesPicture = false;
};

// How the frames are drawn: at once or on the map thread, every frame or
// paced (only every fourth frame a tick takes is drawn in its tick; a kept
// frame is drawn between ticks now and then, as the window's timer does).
struct Mode {
    const char* name;
    bool threaded, paced;
};

}  // namespace

TEST(MapPainter, FramesAreTheFullRedrawPixelForPixel) {
    QTemporaryDir dir;
    const std::filesystem::path folder(dir.path().toStdString());
    auto nothing = [](int, GameState&, TwoMapsHost&) {};
    const Case cases[] = {
        {"heavy, 640 x 480", {640, 480}, 5, 300, 5, 1000, 1000, false, false, nothing, true},
        {"window default 427 x 452", {427, 452}, 3, 200, 3, 900, 1100, false, false, nothing, true},
        {"info panel open 427 x 343", {427, 343}, 3, 200, 3, 900, 1100, false, false, nothing, true},
        {"small window, clipped", {200, 150}, 4, 150, 2, 1000, 1000, false, false, nothing, true},
        {"field corner, view at the edge", {427, 452}, 3, 150, 3, 120, 150, false, false, nothing, true},
        {"detailed map info", {640, 480}, 4, 200, 5, 1000, 1000, true, false, nothing, false},
        {"tracking the flagship fleet", {427, 452}, 3, 200, 3, 1000, 1000, false, true, nothing, false},
        {"view moved every 7 ticks",
         {427, 452},
         3,
         200,
         3,
         1000,
         1000,
         false,
         false,
         [](int t, GameState& g, TwoMapsHost&) {
             if (t % 7 == 6) g.viewX = clampViewOrigin(g.viewX + 37, g.viewWidth);
         },
         true},
        {"terrain cell and space tone changed",
         {640, 480},
         3,
         200,
         3,
         1000,
         1000,
         false,
         false,
         [](int t, GameState& g, TwoMapsHost& h) {
             if (t == 10) g.stageMap[static_cast<size_t>(10 * kMapCells + 10)] = 4;
             if (t == 20)
                 for (view::BitmapStore* p : {&h.framed, &h.full}) p->spaceTones[0] = 0xFF102030u;
         },
         true, true},
        {"something else drew into the map",
         {427, 452},
         3,
         200,
         3,
         1000,
         1000,
         false,
         false,
         [](int t, GameState& g, TwoMapsHost& h) {
             if (t == 12) {
                 // A full redraw by the free functions over the painter's frame.
                 view::drawTerrain(g, h.framed);
                 view::drawTerrain(g, h.full);
             }
             if (t == 25)
                 for (view::BitmapStore* p : {&h.framed, &h.full}) p->image(view::Image::Map).fill(Qt::red);
         },
         true, true},
    };
    constexpr int kTicks = 90;
    const Mode modes[] = {{"", false, false}, {", map thread", true, false}, {", paced", false, true},
                          {", map thread, paced", true, true}};
    for (const Mode& m : modes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + m.name);
            auto g = std::make_unique<GameState>();
            battleOf(*g, c.fleets, c.ships, c.batteries, c.cx, c.cy, c.map.width(), c.map.height());
            g->viewX = clampViewOrigin(c.cx - c.map.width() / 2, c.map.width());
            g->viewY = clampViewOrigin(c.cy - c.map.height() / 2, c.map.height());
            g->tracking = c.tracking ? 1 : 0;
            TwoMapsHost host(folder, c.map, m.threaded);
            host.detailed = c.detailed;
            // What the painter's map must show: the full redraw of the last
            // frame it drew (with pacing, not always the latest one taken).
            QImage shown = host.full.image(view::Image::Map).copy();
            QImage latest = shown;
            int worst = 0, worstTick = -1, frames = 0, kept = 0;
            for (int t = 0; t < kTicks; ++t) {
                if (m.paced && (c.touchesPicture || t % 5 == 2) && host.painter.flushPending()) shown = latest;
                c.between(t, *g, host);
                if (c.touchesPicture) {
                    host.painter.dropPending();
                    shown = latest = host.full.image(view::Image::Map).copy();
                }
                const bool draws = tickDrawsMap(*g);
                const bool drawNow = !m.paced || frames % 4 == 0;
                tickOf(*g, host, drawNow);
                if (draws) {
                    ++frames;
                    latest = host.full.image(view::Image::Map).copy();
                    if (drawNow) shown = latest;
                    kept += drawNow ? 0 : 1;
                }
                const int d = host.differences(shown);
                if (d > worst) {
                    worst = d;
                    worstTick = t;
                }
            }
            EXPECT_EQ(worst, 0) << "first at tick " << worstTick;
            if (m.paced) {
                EXPECT_GT(kept, frames / 2);
                // The last frame is never lost.
                if (host.painter.flushPending()) shown = latest;
                EXPECT_EQ(host.differences(latest), 0);
            }
            // The battle really fought on the map: shots were drawn.
            EXPECT_GT(host.shotsDrawn, 0);
            if (c.mostlyPartial && !m.paced) {
                EXPECT_LT(host.painter.painter().fullCopies(), kTicks / 4);
            }
        }
    }
}

// Batteries hit and flashing: the flash outline and the white durability
// labels come and go between frames, and a destroyed battery leaves the map.
TEST(MapPainter, BatteryHitsAndFlashesLeaveNothingBehind) {
    QTemporaryDir dir;
    auto g = std::make_unique<GameState>();
    battleOf(*g, 2, 100, 5, 1000, 1000, 640, 480);
    // Batteries in range of the fleets: they are fired at from the start.
    for (int s = 0; s < kSides; ++s)
        for (int j = 5; j < kSlots; ++j) g->unit(s, j).y() = static_cast<std::int16_t>(s == 0 ? 1100 : 900);
    UnitRecord& weak = g->unit(1, 6);
    for (int k = 1; k <= weak.shipCount(); ++k) weak.shipAt(k).durability() = 1;
    g->viewX = clampViewOrigin(1000 - 320, 640);
    g->viewY = clampViewOrigin(1000 - 240, 480);
    TwoMapsHost host(std::filesystem::path(dir.path().toStdString()), {640, 480}, true);
    for (bool detailed : {true, false}) {
        host.detailed = detailed;
        for (int t = 0; t < 60; ++t) {
            tickOf(*g, host);
            ASSERT_EQ(host.differences(), 0) << "tick " << t << (detailed ? " detailed" : "");
        }
    }
    EXPECT_TRUE(host.anyHit);
    EXPECT_EQ(weak.inUse(), 0);
}
