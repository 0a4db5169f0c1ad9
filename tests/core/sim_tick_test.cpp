/*
 * Tests SimulationTick one tick at a time through RecordingHost, which logs each drawing, panel
 * and timer call it receives, so each expected log fixes both which steps run and their order. The
 * tests show that ticks cycle through nine phases, and only phases 0, 3 and 6 move units and
 * advance operationTime. Off-phase ticks still draw and count reloads down. Paused ticks serve
 * pending redraw, panel and rebuild requests, then stop the timer. A step that throws costs one
 * beep and ends that tick before its phase moves on.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "sim/HeadlessHost.h"
#include "sim/Simulation.h"
#include "sim/StateHash.h"
#include "sim_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// Records the host steps a tick runs, in order.
class RecordingHost : public HeadlessHost {
public:
    // Step names in call order; the tests clear it between ticks so each comparison sees one tick
    // only.
    std::vector<std::string> log;
    // When note gets this name it throws, and the tests clear it again to stop the throwing.
    std::string throwIn;  // a step that raises an error

    // The name is logged before the throw, so the failing step is the last log entry.
    void note(const std::string& s) {
        log.push_back(s);
        if (s == throwIn) throw std::runtime_error(s);
    }
    void usePalette(GameState&) override { note("use"); }
    void drawTerrain(GameState&) override { note("terrain"); }
    void drawRadar(GameState&) override { note("radar"); }
    void drawShips(GameState&) override { note("ships"); }
    // The base implementation runs first so its own effects are kept, and only then is the step
    // logged.
    void drawBatteries(GameState& g) override {
        HeadlessHost::drawBatteries(g);
        note("batteries");
    }
    void showMap(GameState&) override { note("map"); }
    void drawCompass(GameState&) override { note("compass"); }
    void releasePalette(GameState&) override { note("release"); }
    void refreshCommandPanel(GameState&) override { note("panel"); }
    void refreshInfoPanel(GameState&) override { note("info"); }
    // The timer overrides also call the base, because the tests read host.timerInterval and
    // host.timerEnabled from HeadlessHost.
    void setTimerInterval(int ms) override {
        HeadlessHost::setTimerInterval(ms);
        note("interval" + std::to_string(ms));
    }
    void setTimerEnabled(bool on) override {
        HeadlessHost::setTimerEnabled(on);
        note(on ? "enable" : "disable");
    }
};

using Log = std::vector<std::string>;

// Two fleets far apart: nothing fires, nothing is lost.
void quietBattle(GameState& g) {
    // The 20-ship fleets start at opposite corners, (300,1700) and (1700,300).
    setUpBattle(g, {{0, 0, 300, 1700, 20, 180}, {1, 0, 1700, 300, 20, 0}}, 99u, false);
    g.unit(1, 0).direct() = 1;  // keep the computer out of these tests
}

}  // namespace

// Phase 0 is a simulation phase, so radar, compass and the command panel are drawn as well. The
// clock goes from 0 to 1 and the phase from 0 to 1.
TEST(SimTick, SimulationPhaseRunsEveryStepInOrder) {
    GameState g;
    quietBattle(g);
    RecordingHost host;
    SimulationTick(g, host);
    EXPECT_EQ(host.log, (Log{"use", "terrain", "radar", "ships", "batteries", "map", "compass", "release",
                             "panel", "info"}));
    EXPECT_EQ(g.operationTime, 1);
    EXPECT_EQ(g.tickPhase, 1);
}

// destX 900 gives the fleet a reason to move. Reload is reset to 5 before each tick, so an
// expected 4 shows one countdown per tick. An unchanged x shows no movement, and an unchanged seed
// shows no random draws.
TEST(SimTick, OffPhaseTickDrawsAndFiresButMovesNothing) {
    GameState g;
    quietBattle(g);
    g.unit(0, 0).destX() = 900;
    RecordingHost host;
    for (int phase : {1, 2, 4, 5, 7, 8}) {
        g.tickPhase = static_cast<std::uint8_t>(phase);
        g.unit(0, 0).ships[1].reload() = 5;
        const int x = g.unit(0, 0).x();
        const auto seed = g.random.seed;
        host.log.clear();
        SimulationTick(g, host);
        EXPECT_EQ(host.log, (Log{"use", "terrain", "ships", "batteries", "map", "release", "info"})) << phase;
        EXPECT_EQ(g.operationTime, 0);
        EXPECT_EQ(g.unit(0, 0).x(), x);
        EXPECT_EQ(g.unit(0, 0).ships[1].reload(), 4);  // reloads count down on every tick
        EXPECT_EQ(g.random.seed, seed);
    }
}

// From either start, nine ticks pass each of phases 0, 3 and 6 once. The phase then wraps back to
// where it began.
TEST(SimTick, NineTicksAdvanceTheClockByThree) {
    GameState g;
    quietBattle(g);
    HeadlessHost host;
    for (int start : {0, 4}) {
        g.tickPhase = static_cast<std::uint8_t>(start);
        const int t0 = g.operationTime;
        for (int i = 0; i < 9; ++i) SimulationTick(g, host);
        EXPECT_EQ(g.tickPhase, start);
        EXPECT_EQ(g.operationTime, t0 + 3);
    }
}

// Even with a destination set, a paused tick with no requests only opens and releases the palette
// and stops the timer, setting interval 0 and then disabling it. The phase still goes from 1 to 2.
TEST(SimTick, PausedTickWithoutRequestsOnlyKeepsTheClockOfPhases) {
    GameState g;
    quietBattle(g);
    g.paused = 1;
    g.unit(0, 0).destX() = 900;
    RecordingHost host;
    g.tickPhase = 1;
    SimulationTick(g, host);
    EXPECT_EQ(host.log, (Log{"use", "release", "interval0", "disable"}));
    EXPECT_EQ(g.tickPhase, 2);
    EXPECT_FALSE(host.timerEnabled);
    EXPECT_EQ(host.timerInterval, 0);
}

// Durability, reload and destination are set so the hash covers state that a real tick would
// change.
TEST(SimTick, PausedRedrawRequestDrawsOnceAndChangesNoSimulationState) {
    GameState g;
    quietBattle(g);
    g.unit(0, 0).destX() = 900;
    g.unit(0, 0).ships[3].durability() = 10;
    g.unit(0, 0).ships[3].reload() = 7;
    g.paused = 1;
    g.mapRedrawRequest = 1;
    g.tickPhase = 2;
    const std::uint64_t before = stateHash(g);
    RecordingHost host;
    SimulationTick(g, host);
    EXPECT_EQ(host.log, (Log{"use", "terrain", "radar", "ships", "batteries", "map", "release", "info",
                             "interval0", "disable"}));
    EXPECT_EQ(g.mapRedrawRequest, 0);
    // Only the phase moved on and the request was consumed.
    g.tickPhase = 2;
    // The phase and the request are put back to their values before the tick. A matching hash then
    // proves nothing else changed.
    g.mapRedrawRequest = 1;
    EXPECT_EQ(stateHash(g), before);
    EXPECT_EQ(g.operationTime, 0);
}

// The compass is drawn inside the palette bracket and the command panel after it is released. The
// request is then cleared.
TEST(SimTick, PausedPanelRequestRedrawsCompassAndPanel) {
    GameState g;
    quietBattle(g);
    g.paused = 1;
    g.panelRefreshRequest = 1;
    g.tickPhase = 1;
    RecordingHost host;
    SimulationTick(g, host);
    EXPECT_EQ(host.log, (Log{"use", "compass", "release", "panel", "interval0", "disable"}));
    EXPECT_EQ(g.panelRefreshRequest, 0);
}

// The flags are cleared both for the unit in play and for slot 3, which has no fleet here. Phase 3
// is a simulation phase, but operationTime stays 0 while paused.
TEST(SimTick, RebuildFlagIsActedOnWhilePaused) {
    GameState g;
    quietBattle(g);
    UnitRecord& u = g.unit(0, 0);
    u.formation() = 2;  // spread: the layout changes the offsets
    const int before = u.shipAt(1).offsetX();
    g.rebuildFormation[0][0] = 1;
    g.rebuildFormation[1][3] = 1;
    g.paused = 1;
    g.tickPhase = 3;
    HeadlessHost host;
    SimulationTick(g, host);
    EXPECT_NE(u.shipAt(1).offsetX(), before);
    EXPECT_EQ(g.rebuildFormation[0][0], 0);
    EXPECT_EQ(g.rebuildFormation[1][3], 0);
    EXPECT_EQ(g.operationTime, 0);
}

TEST(SimTick, TrackingClampsTheView) {
    struct Case {
        int x, y, viewWidth, viewX, viewY;
    };
    // The view is centred on the fleet and clamped to the range 0 to 2000 minus the view size. For
    // x=1900 with width 640: 1900-320=1580, which clamps to 1360. For y=1990 with height 480:
    // 1990-240=1750, which clamps to 1520. Width 2000 at x=1000 gives 0.
    for (Case c : {Case{100, 1000, 640, 0, 760}, Case{1900, 1000, 640, 1360, 760},
                   Case{1000, 100, 2000, 0, 0}, Case{1000, 1990, 640, 680, 1520}}) {
        GameState g;
        quietBattle(g);
        g.unit(0, 0).x() = static_cast<std::int16_t>(c.x);
        g.unit(0, 0).y() = static_cast<std::int16_t>(c.y);
        g.unit(0, 0).destX() = g.unit(0, 0).x();
        g.unit(0, 0).destY() = g.unit(0, 0).y();
        g.viewWidth = c.viewWidth;
        g.viewHeight = 480;
        g.tracking = 1;
        g.paused = 1;  // tracking follows on simulation phases even while paused
        HeadlessHost host;
        SimulationTick(g, host);
        EXPECT_EQ(g.viewX, c.viewX) << c.x;
        EXPECT_EQ(g.viewY, c.viewY) << c.y;
    }
}

// The message is shown with a leading space. It survives 1999 ms and is cleared at 2001 ms, when
// statusTime takes the current clock.
TEST(SimTick, StatusMessageExpiresAfterTwoSeconds) {
    GameState g;
    quietBattle(g);
    HeadlessHost host;
    host.clock = 0xFFFFF000u;  // across the wrap of the millisecond counter
    showStatusMessage(g, host, "作戦再開");
    EXPECT_EQ(host.statusText, " 作戦再開");
    host.clock += 1999;
    SimulationTick(g, host);
    EXPECT_EQ(host.statusText, " 作戦再開");
    // The first tick moved the phase to 1, so this resets it to 0 to run the second tick on the
    // same phase.
    g.tickPhase = 0;
    host.clock += 2;  // 2001 ms
    SimulationTick(g, host);
    EXPECT_EQ(host.statusText, "");
    EXPECT_EQ(g.statusTime, host.clock);
}

// The throw in "ships" leaves the phase at 0, the redraw request pending and the timer enabled.
// The next tick then completes as an ordinary paused tick with no new beep.
TEST(SimTick, ErrorCostsOneBeepAndTheRestOfTheTick) {
    GameState g;
    quietBattle(g);
    g.paused = 1;
    g.mapRedrawRequest = 1;
    RecordingHost host;
    host.throwIn = "ships";
    SimulationTick(g, host);
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(host.log.back(), "ships");
    EXPECT_EQ(g.tickPhase, 0);
    EXPECT_EQ(g.mapRedrawRequest, 1);
    EXPECT_TRUE(host.timerEnabled);  // not stopped by the failed tick
    host.throwIn.clear();
    host.log.clear();
    SimulationTick(g, host);
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(g.tickPhase, 1);
    EXPECT_FALSE(host.timerEnabled);
}

// Phase 200 matches no gated step, so only the palette bracket runs before the phase wraps to 0.
TEST(SimTick, OutOfRangePhaseRunsNoGatedStepAndWraps) {
    GameState g;
    quietBattle(g);
    g.tickPhase = 200;
    RecordingHost host;
    SimulationTick(g, host);
    EXPECT_EQ(host.log, (Log{"use", "release"}));
    EXPECT_EQ(g.tickPhase, 0);
}

TEST(SimTick, BatteryFlashesDrawOncePerHitBatteryAndClearAllFlags) {
    GameState g;
    setUpBattle(g,
                {{0, 0, 300, 1700, 5, 180},
                 {0, 5, 400, 1700, 2, 0},
                 {0, 7, 500, 1700, 2, 0},
                 {1, 0, 1700, 300, 5, 0},
                 {1, 9, 1600, 300, 2, 0}},
                1234u);
    // batteryHit is indexed by slot minus 4: [0][1] is slot 5, [0][3] is slot 7 and [1][5] is slot
    // 9.
    g.batteryHit[0][1] = 1;
    g.batteryHit[0][2] = 1;  // slot 6 is not in play: no draw
    g.batteryHit[0][3] = 1;
    g.batteryHit[1][5] = 1;
    // The copied generator replays the draws expected: one next(2) per hit battery in play, side 0
    // before side 1. A draw of 0 means a flash.
    Random expect = g.random;
    const bool f01 = expect.next(2) == 0, f03 = expect.next(2) == 0, f15 = expect.next(2) == 0;
    BatteryFlashes fl = takeBatteryFlashes(g);
    EXPECT_EQ(g.random.seed, expect.seed);
    EXPECT_EQ(fl[0][1], f01);
    EXPECT_FALSE(fl[0][2]);
    EXPECT_EQ(fl[0][3], f03);
    EXPECT_EQ(fl[1][5], f15);
    for (const auto& side : g.batteryHit) {
        for (auto f : side) EXPECT_EQ(f, 0);
    }
    // All flags are now clear, so a second call draws nothing.
    const auto seed = g.random.seed;
    takeBatteryFlashes(g);
    EXPECT_EQ(g.random.seed, seed);
}
