#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "sim/Fire.h"
#include "sim/HeadlessHost.h"
#include "sim/Movement.h"
#include "sim/Values.h"
#include "sim_fixture.h"

using namespace qel;
using namespace qel::testing;

TEST(SimMovement, TurnStep) {
    struct Case {
        int heading, wanted, rate, result;
    };
    for (Case c : {
             Case{0, 0, 10, 0},       // nothing to do
             Case{0, 5, 10, 5},       // within the rate: straight there
             Case{0, 40, 10, 10},     // one rate step
             Case{40, 0, 10, 30},     // negative difference
             Case{10, 360, 10, 0},    // 350 degrees: 10 the other way
             Case{350, 0, 10, 0},     // diff -350: the short way is +10, through 360
             Case{350, 0, 5, 355},    //   and part of it
             Case{0, 180, 10, 10},    // exactly 180 goes with the sign of the difference
             Case{180, 0, 10, 170},   //   and back
             Case{0, 350, 30, 350},   // short way within the rate
             Case{0, 300, 300, 300},  // a rate beyond half a circle still turns the short way
             Case{0, 360, 10, 0},     // 360 and 0 are the same direction
         }) {
        EXPECT_EQ(turnStep(c.heading, c.wanted, c.rate), c.result)
            << c.heading << "->" << c.wanted << " r" << c.rate;
    }
}

TEST(SimMovement, FullSpeedTest) {
    // Forward arc 120: full speed within 60 degrees either side of the heading.
    EXPECT_TRUE(isFullSpeed(0, 120, radiansOf(60)));
    EXPECT_FALSE(isFullSpeed(0, 120, radiansOf(61)));
    EXPECT_TRUE(isFullSpeed(0, 120, radiansOf(300)));
    EXPECT_FALSE(isFullSpeed(0, 120, radiansOf(299)));
    EXPECT_TRUE(isFullSpeed(350, 120, radiansOf(20)));
    EXPECT_FALSE(isFullSpeed(180, 120, 0.0));
}

TEST(SimMovement, FastFullSpeedTestAgreesWithTheBearingTest) {
    // Every heading against vectors all round, including the lattice points
    // closest to the 60-degree edges.
    long checked = 0;
    for (int h = 0; h < 360; ++h) {
        for (int dx = -25; dx <= 25; ++dx) {
            for (int dy = -25; dy <= 25; ++dy) {
                if (dx == 0 && dy == 0) continue;
                for (int arc : {120, 90}) {
                    ASSERT_EQ(isFullSpeedToward(h, arc, dx, dy), isFullSpeed(h, arc, bearingTo(dx, dy)))
                        << h << " " << dx << "," << dy << " arc " << arc;
                    ++checked;
                }
            }
        }
    }
    EXPECT_EQ(checked, 360L * 2600 * 2);
    // Exactly 60 degrees off the heading: full speed (edge included).
    EXPECT_EQ(isFullSpeedToward(0, 120, -866025, 500000), isFullSpeed(0, 120, bearingTo(-866025, 500000)));
}

namespace {

// One own fleet alone on the field with all its ships on station.
void loneFleet(GameState& g, int ships) {
    setUpBattle(g, {{0, 1, 1000, 1000, ships, 0}, {1, 5, 100, 100, 1, 0}}, 5u, false);
    UnitRecord& u = g.unit(0, 1);
    u.speed() = 8;
    u.halfSpeed() = 4;
    u.formation() = 0;
}

}  // namespace

TEST(SimMovement, FleetSpeedFollowsStragglersWithAFloor) {
    GameState g;
    loneFleet(g, 10);
    UnitRecord& u = g.unit(0, 1);
    u.destX() = 1000;
    u.destY() = 1100;  // straight ahead (heading 0 = +y)
    moveUnits(g);
    EXPECT_EQ(u.y(), 1008);  // 8 / 1.0, all ships on station
    u.stragglers() = 5;
    moveUnits(g);
    EXPECT_EQ(u.y(), 1012);  // half of them still moving: 4
    u.stragglers() = 10;
    moveUnits(g);
    EXPECT_EQ(u.y(), 1014);  // 1.5 rounds to 2
    u.stragglers() = 0;
    u.destY() = static_cast<std::int16_t>(u.y() + 1);
    moveUnits(g);
    EXPECT_EQ(u.y(), u.destY());  // clamped to the remaining distance
    moveUnits(g);
    EXPECT_EQ(u.y(), u.destY());
    // Terrain kind 4 halves the speed.
    g.stageMap[static_cast<size_t>(10 * kMapCells + 10)] = 4;
    u.destY() = 1200;
    const int y = u.y();
    moveUnits(g);
    EXPECT_EQ(u.y(), y + 4);
}

TEST(SimMovement, CourseBeyondTheEdgeStopsAtTheEdge) {
    GameState g;
    loneFleet(g, 10);
    UnitRecord& u = g.unit(0, 1);
    u.x() = 1997;
    u.y() = 3;
    u.destX() = 2100;
    u.destY() = 3;
    u.heading() = 270;  // facing +x
    u.orderedHeading() = 270;
    moveUnits(g);
    EXPECT_EQ(u.x(), 2000);
    u.x() = 1;
    u.destX() = -50;
    u.heading() = 90;
    u.orderedHeading() = 90;
    moveUnits(g);
    EXPECT_EQ(u.x(), 0);
}

TEST(SimMovement, FleetTurnRateByFormationAndTerrain) {
    struct Case {
        int formation, terrain, turned;
    };
    for (Case c :
         {Case{0, 0, 7}, Case{1, 0, 5}, Case{2, 0, 3}, Case{2, 4, 1}, Case{2, 3, 2}, Case{0, 4, 3}}) {
        GameState g;
        loneFleet(g, 10);
        UnitRecord& u = g.unit(0, 1);
        u.turnRate() = 10;
        u.formation() = static_cast<std::int16_t>(c.formation);
        u.heading() = 0;
        u.orderedHeading() = 90;
        g.stageMap[static_cast<size_t>(10 * kMapCells + 10)] = static_cast<std::uint8_t>(c.terrain);
        moveUnits(g);
        EXPECT_EQ(u.heading(), c.turned) << c.formation << " " << c.terrain;
        EXPECT_EQ(u.x(), 1000);  // no course: it only turns
    }
}

TEST(SimMovement, CrowdingSlowsOnlyAClosingStep) {
    GameState g;
    setUpBattle(g, {{0, 1, 1000, 1000, 100, 0}, {0, 2, 1000, 1050, 100, 0}, {1, 5, 100, 100, 1, 0}}, 5u,
                false);
    UnitRecord& a = g.unit(0, 1);
    UnitRecord& b = g.unit(0, 2);
    for (UnitRecord* u : {&a, &b}) {
        u->speed() = 8;
        u->formation() = 0;
        u->stragglers() = 0;
        u->disorder() = 0;
    }
    // b sits 50 ahead, inside a's crowding radius (sqrt(100) + 1) * 6 = 66.
    a.destX() = 1000;
    a.destY() = 1400;
    b.destX() = 1000;
    b.destY() = 1050;
    moveUnits(g);
    // k = 2.6 - 1.6 * 50 / 66: step 8 / k = 4.96 -> 5.
    const double k = 2.6 - 1.6 * 50 / 66.0;
    EXPECT_EQ(a.y(), 1000 + roundToInt(8 / k));
    EXPECT_EQ(a.disorder(), 2);
    EXPECT_EQ(b.disorder(), 0);
    // Moving away is not slowed.
    a.y() = 1000;
    a.destY() = 600;
    a.heading() = 180;
    a.orderedHeading() = 180;
    a.disorder() = 0;
    moveUnits(g);
    EXPECT_EQ(a.y(), 992);
    EXPECT_EQ(a.disorder(), 0);
}

TEST(SimMovement, ShipsFollowStationsAndCountStragglers) {
    GameState g;
    loneFleet(g, 4);
    UnitRecord& u = g.unit(0, 1);
    // Ship 1 far from its station, ship 2 one unit off, 3 and 4 on station.
    ShipRecord& s1 = u.shipAt(1);
    ShipRecord& s2 = u.shipAt(2);
    ShipRecord& s3 = u.shipAt(3);
    s1.x() = static_cast<std::int16_t>(s1.stationX() - 50);
    s2.y() = static_cast<std::int16_t>(s2.stationY() - 1);
    s3.heading() = 100;
    s3.stationHeading() = 0;
    const int j3x = s3.jitterX(), j3y = s3.jitterY();
    moveShips(g);
    EXPECT_EQ(u.stragglers(), 1);
    EXPECT_EQ(s1.x(), s1.stationX() - 50 + s1.halfSpeed());  // behind its heading's arc: reduced speed
    EXPECT_EQ(s2.y(), s2.stationY());
    EXPECT_EQ(s3.jitterX(), j3x);
    EXPECT_EQ(s3.jitterY(), j3y);
    EXPECT_EQ(s3.heading(), 100 - s3.turnRate());
}

// The tick places each fleet's stations ship by ship as it moves the ships;
// the result must be the two steps' in turn, over battles at several points
// of the fight (ships off station, lost ships taken out of the order) and
// fleets turned to headings whose sine and cosine are not round.
TEST(SimMovement, StationsPlacedWhileMovingEqualTheTwoStepsInTurn) {
    const struct {
        std::uint32_t seed;
        int stepsBefore;
        int turn;
    } cases[] = {{5u, 0, 0}, {17u, 10, 37}, {99u, 40, 359}, {1234u, 80, 211}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        auto g = std::make_unique<GameState>();
        setUpBattle(*g, standardBattle(), c.seed);
        HeadlessHost host;
        runSteps(*g, host, c.stepsBefore);
        for (int s = 0; s < kSides; ++s)
            for (int j = 0; j < kFleetSlots; ++j)
                g->unit(s, j).heading() = static_cast<std::int16_t>((g->unit(s, j).heading() + c.turn * (j + 1)) % 360);
        auto apart = std::make_unique<GameState>(*g);
        for (int s = 0; s < kSides; ++s)
            for (int j = 0; j < kFleetSlots; ++j)
                if (apart->unit(s, j).inUse() == 1) placeStations(*apart, s, j);
        moveShips(*apart);
        placeStationsAndMoveShips(*g);
        EXPECT_EQ(g->random.seed, apart->random.seed);
        for (int s = 0; s < kSides; ++s) {
            for (int j = 0; j < kSlots; ++j) {
                EXPECT_EQ(g->unit(s, j).w, apart->unit(s, j).w) << s << " " << j;
                for (int i = 0; i <= kMaxShips; ++i)
                    ASSERT_EQ(g->unit(s, j).ships[static_cast<size_t>(i)].w,
                              apart->unit(s, j).ships[static_cast<size_t>(i)].w)
                        << s << " " << j << " " << i;
            }
        }
    }
}

TEST(SimMovement, DisorderRecovers) {
    GameState g;
    loneFleet(g, 4);
    g.unit(0, 1).disorder() = 5;
    recoverDisorder(g);
    EXPECT_EQ(g.unit(0, 1).disorder(), 2);
    recoverDisorder(g);
    EXPECT_EQ(g.unit(0, 1).disorder(), 0);
}

// The cosine shortcuts of the full-speed and firing-arc tests against the
// bearing tests at the lattice points nearest to every edge (60 and 90
// degrees either side of every whole-degree heading), out to 600 units: the
// longest distance a fleet or battery test is ever made at.
TEST(SimMovement, CosineShortcutsAgreeAlongEveryEdgeOutToBatteryRange) {
    long checked = 0;
    for (int h = 0; h < 360; ++h) {
        for (int off : {-90, -60, 60, 90}) {
            const double b = radiansOf(h + off);
            const double ux = -std::sin(b), uy = std::cos(b);  // direction of that bearing
            const bool alongX = std::fabs(ux) >= std::fabs(uy);
            for (int t = -600; t <= 600; ++t) {
                // The lattice points either side of the edge line at this step.
                const double other = alongX ? t * uy / ux : t * ux / uy;
                for (int d = -1; d <= 1; ++d) {
                    const int o = static_cast<int>(std::floor(other)) + d;
                    const int dx = alongX ? t : o, dy = alongX ? o : t;
                    if (dx == 0 && dy == 0) continue;
                    ASSERT_EQ(isFullSpeedToward(h, 120, dx, dy), isFullSpeed(h, 120, bearingTo(dx, dy)))
                        << h << " " << dx << "," << dy;
                    ASSERT_EQ(inFiringArcToward(2, h, dx, dy), inFiringArc(2, h, bearingTo(dx, dy)))
                        << h << " " << dx << "," << dy;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 5000000L);
}
