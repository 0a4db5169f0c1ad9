/*
 * Tests how an operation is decided and closed. A simulation tick records the verdict in outcome
 * and the win counters, and a later simulation tick shows the result and closes. Closing restores
 * lost own commanders only after a win, clears the music and game mode, and survives an error in
 * the result dialog. runOperation drives whole steps and reports the outcome, the step count and
 * the decision time.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "sim/Operation.h"
#include "sim/Simulation.h"
#include "sim_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// Two fleets far apart: nothing happens but the clock.
void calmField(GameState& g) {
    // Music is set so that closing can be seen to clear it.
    setUpBattle(g, {{0, 0, 300, 1700, 20, 180}, {1, 0, 1700, 300, 20, 0}}, 11u, false);
    g.unit(1, 0).direct() = 1;
    g.currentMusic = Text::fromUtf8("stage1.mid");
}

// Captures commander 3's status at the moment the result is shown, then optionally throws from the
// dialog.
class ClosingHost : public HeadlessHost {
public:
    bool throwInResult = false;
    int statusAtResult = 0;
    void showOperationResult(GameState& g, bool won) override {
        statusAtResult = g.roster[0][3].status();
        HeadlessHost::showOperationResult(g, won);
        if (throwInResult) throw std::runtime_error("dialog");
    }
};

}  // namespace

// From 290, ten steps reach the 300 limit, and the verdict is reported at 300.
TEST(SimVictory, TimeLimitIsLostOneStepEarlyAndClosedTheStepAfter) {
    GameState g;
    calmField(g);
    g.winByTime[0] = 1;
    g.timeLimit[0] = 300;
    g.operationTime = 290;
    HeadlessHost host;
    OperationRun run = runOperation(g, host, 100);
    ASSERT_TRUE(run.decidedAt.has_value());
    EXPECT_EQ(*run.decidedAt, 300);  // the time limit, as the panel shows it
    EXPECT_EQ(run.outcome, OperationOutcome::EnemyWon);
    EXPECT_EQ(run.steps, 10);
    EXPECT_EQ(g.operationTime, 300);
    EXPECT_TRUE(host.closed);
    EXPECT_FALSE(host.closedWon);
}

// The first tick, at phase 0, judges the battle and sets the timer interval to 1, but shows no
// result. Phases 1 and 2 neither fire nor close, even with attack allowed. Phase 3 closes and
// restores statuses of -1 to 1 after the dialog.
TEST(SimVictory, JudgingAndClosingAreTwoSteps) {
    GameState g;
    calmField(g);
    g.winByFlagship[0] = 1;
    g.flagshipDestroyed[0] = 1;
    g.roster[0][3].status() = -1;
    g.roster[1][4].status() = -1;
    ClosingHost host;
    SimulationTick(g, host);
    EXPECT_EQ(g.outcome, 1);
    EXPECT_EQ(g.ownWins, 1);
    EXPECT_EQ(g.enemyWins, 0);
    EXPECT_FALSE(host.resultShown);
    EXPECT_EQ(host.timerInterval, 1);
    // Off-phase ticks neither fire nor close.
    g.unit(0, 0).attackAllowed() = 1;
    g.unit(0, 0).target() = 0;
    SimulationTick(g, host);
    SimulationTick(g, host);
    EXPECT_EQ(host.shotsDrawn, 0);
    EXPECT_FALSE(host.closed);
    SimulationTick(g, host);
    EXPECT_TRUE(host.closed);
    EXPECT_TRUE(host.closedWon);
    EXPECT_EQ(host.timerInterval, 0);
    EXPECT_TRUE(g.currentMusic.empty());
    EXPECT_EQ(host.musicChanges, 1);
    EXPECT_EQ(g.gameMode, 0);
    EXPECT_EQ(host.statusAtResult, -1);  // restored only after the result dialog
    EXPECT_EQ(g.roster[0][3].status(), 1);
    EXPECT_EQ(g.roster[1][4].status(), 1);
}

// After a loss, a commander with status -1 stays at -1.
TEST(SimVictory, LostOperationKeepsLostCommandersLost) {
    GameState g;
    calmField(g);
    g.winByAllFleets[1] = 1;
    g.allFleetsDestroyed[1] = 1;
    g.roster[0][3].status() = -1;
    HeadlessHost host;
    runOperation(g, host, 5);
    EXPECT_TRUE(host.closed);
    EXPECT_FALSE(host.closedWon);
    EXPECT_EQ(g.roster[0][3].status(), -1);
    EXPECT_EQ(g.gameMode, 0);
}

// A destroyed flagship or all fleets lost decides nothing without its win switch. A destroyed
// battery target decides for its side without one. With both verdicts at once, both counters are
// 1. An undecided run leaves outcome at -1.
TEST(SimVictory, WhichFactsDecide) {
    struct Case {
        const char* name;
        void (*set)(GameState&);
        int own, enemy;
    };
    const Case cases[] = {
        {"flagship without switch", [](GameState& g) { g.flagshipDestroyed[0] = 1; }, 0, 0},
        {"flagship with switch",
         [](GameState& g) {
             g.flagshipDestroyed[1] = 1;
             g.winByFlagship[1] = 1;
         },
         0, 1},
        {"named battery", [](GameState& g) { g.batteryTargetDestroyed[0] = 1; }, 1, 0},
        {"all fleets without switch", [](GameState& g) { g.allFleetsDestroyed[0] = 1; }, 0, 0},
        {"enemy out of time",
         [](GameState& g) {
             g.winByTime[1] = 1;
             g.timeLimit[1] = 1;
         },
         1, 0},
        {"both at once",
         [](GameState& g) {
             g.winByFlagship[0] = g.flagshipDestroyed[0] = 1;
             g.winByAllFleets[1] = g.allFleetsDestroyed[1] = 1;
         },
         1, 1},
    };
    for (const Case& c : cases) {
        GameState g;
        calmField(g);
        c.set(g);
        HeadlessHost host;
        runOperation(g, host, 2);
        EXPECT_EQ(g.ownWins, c.own) << c.name;
        EXPECT_EQ(g.enemyWins, c.enemy) << c.name;
        EXPECT_EQ(g.outcome, c.own || c.enemy ? 1 : -1) << c.name;
        if (c.own || c.enemy) {
            EXPECT_TRUE(host.closed) << c.name;
            EXPECT_EQ(host.closedWon, c.own == 1) << c.name;  // the own side wins a double verdict
        }
    }
}

// The thrown dialog costs one beep, and restoring and closing still happen.
TEST(SimVictory, ErrorInTheResultDialogStillRestoresAndCloses) {
    GameState g;
    calmField(g);
    g.batteryTargetDestroyed[0] = 1;
    g.roster[0][3].status() = -1;
    ClosingHost host;
    host.throwInResult = true;
    runOperation(g, host, 2);
    EXPECT_EQ(host.beeps, 1);
    EXPECT_TRUE(host.closed);
    EXPECT_EQ(g.roster[0][3].status(), 1);
    EXPECT_EQ(g.gameMode, 0);
}

// With all enemy ships gone, HeadlessHost scores 100 points, records 100 in the third loss entry,
// and raises commander 1's leadership above 200.
TEST(SimVictory, HeadlessHostScoresAWonOperationLikeTheResultDialog) {
    GameState g;
    calmField(g);
    g.winByFlagship[0] = 1;
    g.flagshipDestroyed[0] = 1;
    g.fleetShips[1] = 0;  // the enemy's ships all lost: 100 points
    g.roster[0][1].leadership() = 200;
    const int leadership = 200;
    HeadlessHost host;
    runOperation(g, host, 3);
    EXPECT_TRUE(host.resultWon);
    EXPECT_EQ(host.points, 100);
    EXPECT_EQ(host.losses, (std::array<int, 4>{0, 0, 100, 0}));
    EXPECT_GT(g.roster[0][1].leadership(), leadership);
}

// Without any win switch, seven steps advance the clock by 7 and leave the run open.
TEST(SimVictory, DriverStopsAtTheStepLimitUndecided) {
    GameState g;
    calmField(g);
    HeadlessHost host;
    OperationRun run = runOperation(g, host, 7);
    EXPECT_EQ(run.outcome, OperationOutcome::Undecided);
    EXPECT_FALSE(run.decidedAt.has_value());
    EXPECT_EQ(run.steps, 7);
    EXPECT_EQ(g.operationTime, 7);
    EXPECT_FALSE(host.closed);
}
