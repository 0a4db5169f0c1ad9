/*
 * Tests operation scoring. forces() fills both sides' starting and remaining ship and battery
 * counts and gives every side-0 roster entry the same abilities. Each test then calls
 * scoreOperation or lossRates once and checks the points, the per-commander gains and the
 * abilities those gains update.
 */
#include <gtest/gtest.h>

#include "sim/Scoring.h"
#include "state/GameState.h"

using namespace qel;

namespace {

// ownBatteriesLeft of -1 (the default) keeps every own battery; enemy batteries default to none
// left.
void forces(GameState& g, int ownShips, int ownBatteries, int enemyShips, int enemyBatteries, int ownLeft,
            int enemyLeft, int ownBatteriesLeft = -1, int enemyBatteriesLeft = 0) {
    g.initialFleetShips = {static_cast<std::int16_t>(ownShips), static_cast<std::int16_t>(enemyShips)};
    g.initialBatteries = {static_cast<std::int16_t>(ownBatteries), static_cast<std::int16_t>(enemyBatteries)};
    g.fleetShips = {static_cast<std::int16_t>(ownLeft), static_cast<std::int16_t>(enemyLeft)};
    g.batteries = {static_cast<std::int16_t>(ownBatteriesLeft < 0 ? ownBatteries : ownBatteriesLeft),
                   static_cast<std::int16_t>(enemyBatteriesLeft)};
    // Leadership and attack gains start at 7, so an entry that scoring never writes still shows 7
    // afterwards; GrowthRows relies on this for entry 13.
    for (int j = 1; j <= kRosterSize; ++j) {
        CommanderRecord& c = g.roster[0][static_cast<size_t>(j)];
        c.status() = 1;
        c.leadership() = 200;
        c.attack() = c.defence() = 10;
        c.mobility() = 5;
        c.leadershipGain() = c.attackGain() = 7;
    }
}

}  // namespace

// Points must saturate at 32767 and -32767, as the 1-against-2500 cases show. With no own ships
// the result must be 0.
TEST(SimScoring, PointsTable) {
    struct Case {
        int ownShips, ownBatteries, enemyShips, enemyBatteries, ownLeft, enemyLeft, points;
    };
    for (Case c :
         {Case{100, 0, 100, 0, 80, 0, 80}, Case{100, 0, 100, 0, 80, 20, 60},
          Case{100, 0, 200, 1, 100, 0, 300}, Case{100, 0, 100, 0, 20, 60, -40},
          Case{1, 0, 2500, 5, 1, 0, 32767}, Case{2500, 5, 1, 0, 0, 1, -32767}, Case{0, 0, 100, 0, 0, 0, 0}}) {
        GameState g;
        forces(g, c.ownShips, c.ownBatteries, c.enemyShips, c.enemyBatteries, c.ownLeft, c.enemyLeft);
        EXPECT_EQ(scoreOperation(g), c.points) << c.ownShips << " vs " << c.enemyShips;
    }
}

TEST(SimScoring, GrowthRows) {
    struct Case {
        int enemyLeft, points, leadLow, leadHigh, attackPlusDefence, mobility;
    };
    // 100 against 100, own survivors 100: points = 100 - enemy survivors.
    for (Case c : {Case{71, 29, 0, 0, 0, 0}, Case{70, 30, 1, 3, 1, 0}, Case{40, 60, 3, 5, 2, 0},
                   Case{10, 90, 5, 7, 2, 1}}) {
        GameState g;
        forces(g, 100, 0, 100, 0, 100, c.enemyLeft);
        g.roster[0][2].status() = -1;  // lost in the operation: listed, no gains
        g.roster[0][3].status() = 0;   // not available: untouched
        g.roster[0][4].attack() = 20;  // at the cap
        ASSERT_EQ(scoreOperation(g), c.points);
        for (int j = 1; j <= 12; ++j) {
            const CommanderRecord& r = g.roster[0][static_cast<size_t>(j)];
            if (j == 2) {
                // The lost commander's preset gains of 7 must end at 0: it is listed, but nothing
                // grows.
                EXPECT_EQ(r.leadershipGain() + r.attackGain() + r.defenceGain() + r.mobilityGain(), 0);
                continue;
            }
            if (j == 3) {
                EXPECT_EQ(r.leadership(), 200);
                continue;
            }
            EXPECT_GE(r.leadershipGain(), c.leadLow) << c.points;
            EXPECT_LE(r.leadershipGain(), c.leadHigh) << c.points;
            // Ability equals base plus gain, so the gain fields hold this operation's growth and
            // not the preset 7.
            EXPECT_EQ(r.leadership(), 200 + r.leadershipGain());
            EXPECT_EQ(r.mobilityGain(), c.mobility);
            if (j == 4) {
                EXPECT_EQ(r.attackGain(), 0);
                EXPECT_EQ(r.attack(), 20);
            } else {
                EXPECT_EQ(r.attackGain() + r.defenceGain(), c.attackPlusDefence) << c.points;
                EXPECT_EQ(r.attack(), 10 + r.attackGain());
            }
        }
        // Entries beyond 12 are never touched.
        EXPECT_EQ(g.roster[0][13].leadershipGain(), 7);
    }
}

TEST(SimScoring, LeadershipGainCapsAtTenAndAtFiveHundred) {
    GameState g;
    // Side 0 has 100 of 100 ships left and side 1 has none of 200, which gives 300 points.
    forces(g, 100, 0, 200, 1, 100, 0);  // 300 points
    g.roster[0][5].leadership() = 495;
    ASSERT_EQ(scoreOperation(g), 300);
    EXPECT_EQ(g.roster[0][1].leadershipGain(), 10);
    // Commander 5 starts at 495, so only 5 of the 10 points fit under the leadership cap of 500.
    EXPECT_EQ(g.roster[0][5].leadershipGain(), 5);
    EXPECT_EQ(g.roster[0][5].leadership(), 500);
}

TEST(SimScoring, LossRates) {
    GameState g;
    forces(g, 7, 0, 200, 4, 4, 50, 0, 1);
    // Results are percentages in the order own ships, own batteries, enemy ships, enemy batteries,
    // truncated: 3 lost of 7 is 42, no batteries gives 0, 150 of 200 and 3 of 4 both give 75.
    const std::array<int, 4> expected{42, 0, 75, 75};
    EXPECT_EQ(lossRates(g), expected);
}

TEST(SimScoring, AbilityAboveItsCapIsNeverLowered) {
    GameState g;
    forces(g, 100, 0, 100, 0, 100, 0);  // 100 points: every ability would grow
    CommanderRecord& c = g.roster[0][6];
    c.leadership() = 620;
    c.attack() = 25;
    c.defence() = 21;
    c.mobility() = 12;
    CommanderRecord& lost = g.roster[0][7];  // lost: no gains, still never lowered
    lost.status() = -1;
    lost.attack() = 30;
    ASSERT_EQ(scoreOperation(g), 100);
    EXPECT_EQ(c.leadership(), 620);
    EXPECT_EQ(c.attack(), 25);
    EXPECT_EQ(c.defence(), 21);
    EXPECT_EQ(c.mobility(), 12);
    EXPECT_EQ(c.leadershipGain(), 0);
    EXPECT_EQ(c.attackGain(), 0);
    EXPECT_EQ(c.defenceGain(), 0);
    EXPECT_EQ(c.mobilityGain(), 0);
    EXPECT_EQ(lost.attack(), 30);
    EXPECT_EQ(lost.attackGain(), 0);
    // A commander below the caps grows as before.
    EXPECT_EQ(g.roster[0][1].attack(), 11);
}
