// What the result dialog shows: loss grid numbers, the commanders listed
// after a won operation, their growth, and when the growth group is shown.
#include <gtest/gtest.h>

#include "flow/Results.h"
#include "sim/Scoring.h"

using namespace qel;

TEST(FlowResults, LossGridNumbers) {
    GameState g;
    g.initialFleetShips = {7, 200};
    g.fleetShips = {4, 50};
    g.initialBatteries = {0, 4};
    g.batteries = {0, 1};
    const LossGrid grid = lossGrid(g);
    EXPECT_EQ(grid.mobilised, (std::array<int, 4>{7, 0, 200, 4}));
    EXPECT_EQ(grid.lost, (std::array<int, 4>{3, 0, 150, 3}));
    EXPECT_EQ(grid.rates, (std::array<int, 4>{42, 0, 75, 75}));
}

TEST(FlowResults, CommandersListedAndGrowthGroup) {
    GameState g;
    g.operationCount = 3;
    EXPECT_TRUE(resultCommanders(g).empty());
    EXPECT_FALSE(showGrowth(g));  // nobody to list: no row to select
    g.roster[0][2].status() = 1;
    g.roster[0][5].status() = -1;
    g.roster[0][7].status() = 0;
    g.roster[0][13].status() = 1;  // beyond the twelve listed
    EXPECT_EQ(resultCommanders(g), (std::vector<int>{2, 5}));
    EXPECT_TRUE(showGrowth(g));
    g.operationCount = 1;
    EXPECT_FALSE(showGrowth(g));
}

TEST(FlowResults, GrowthRowsShowValueBeforeAndGain) {
    GameState g;
    g.initialFleetShips = {100, 100};
    g.fleetShips = {100, 10};  // 90 points
    CommanderRecord& c = g.roster[0][1];
    c.status() = 1;
    c.leadership() = 140;
    c.attack() = 20;
    c.defence() = 6;
    c.mobility() = 4;
    ASSERT_EQ(scoreOperation(g), 90);
    const auto rows = growthRows(g, 1);
    EXPECT_EQ(rows[0].before, 140);
    EXPECT_EQ(rows[0].before + rows[0].gain, c.leadership());
    EXPECT_EQ(rows[1].before, 20);  // at the cap: shows a gain of 0
    EXPECT_EQ(rows[1].gain, 0);
    EXPECT_EQ(rows[2].before, 6);
    EXPECT_EQ(rows[2].gain, 1);
    EXPECT_EQ(rows[3].gain, 1);
    EXPECT_EQ(growthRows(g, 0)[0].before, 0);
    EXPECT_EQ(growthRows(g, 21)[0].gain, 0);
}
