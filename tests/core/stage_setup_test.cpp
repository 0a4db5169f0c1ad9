#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "state/GameState.h"
#include "state/StageSetup.h"

using namespace qel;

namespace {

// A fleet of n ships at (x, y) with heading h, in formation f, led by
// commander 1 of its side.
void makeFleet(GameState& g, int side, int slot, int n, int x, int y, int h, int f = 0) {
    UnitRecord& u = g.unit(side, slot);
    u.inUse() = 1;
    u.shipCount() = static_cast<std::int16_t>(n);
    u.x() = static_cast<std::int16_t>(x);
    u.y() = static_cast<std::int16_t>(y);
    u.heading() = static_cast<std::int16_t>(h);
    u.formation() = static_cast<std::int16_t>(f);
    u.commander() = 1;
}

void giveCommanders(GameState& g, int leadership) {
    for (int s = 0; s < kSides; ++s)
        for (int i = 1; i <= kRosterSize; ++i) {
            CommanderRecord& c = g.roster[static_cast<size_t>(s)][static_cast<size_t>(i)];
            c.status() = 1;
            c.leadership() = static_cast<std::int16_t>(leadership);
            c.attack() = 5;
            c.defence() = 6;
            c.mobility() = 4;
        }
    for (int t = 1; t <= kShipTypes; ++t) {
        ShipType& st = g.shipTypes[static_cast<size_t>(t)];
        st.attack() = 30;
        st.defence() = 20;
        st.mobility() = 5;
        st.durability() = 100;
        st.turnRate() = 8;
    }
    g.fleetShipType = {1, 2};
    g.batteryShipType = {3, 4};
}

}  // namespace

TEST(Formation, NormalNineShipsSerpentine) {
    GameState g;
    makeFleet(g, 0, 1, 9, 1000, 1000, 0);
    layoutFormation(g, 0, 1);
    const UnitRecord& u = g.unit(0, 1);
    const int expectX[9] = {-11, -5, 1, 7, 7, 1, -5, -11, -5};
    const int expectY[9] = {9, 9, 9, 9, 3, 3, 3, 3, -3};
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(u.shipAt(i).offsetX(), expectX[i - 1]) << "ship " << i;
        EXPECT_EQ(u.shipAt(i).offsetY(), expectY[i - 1]) << "ship " << i;
        EXPECT_EQ(u.shipAt(i).relativeHeading(), 0);
    }
    EXPECT_EQ(g.rebuildThreshold[0][1], 6);
}

TEST(Formation, SingleShipAndSpacings) {
    GameState g;
    makeFleet(g, 0, 0, 1, 500, 500, 0);
    layoutFormation(g, 0, 0);
    EXPECT_EQ(g.unit(0, 0).shipAt(1).offsetX(), -6);
    EXPECT_EQ(g.unit(0, 0).shipAt(1).offsetY(), 3);

    // Close formation halves only the across spacing.
    makeFleet(g, 0, 1, 9, 1000, 1000, 0, 1);
    layoutFormation(g, 0, 1);
    EXPECT_EQ(g.unit(0, 1).shipAt(2).offsetX() - g.unit(0, 1).shipAt(1).offsetX(), 3);
    EXPECT_EQ(g.unit(0, 1).shipAt(1).offsetY() - g.unit(0, 1).shipAt(5).offsetY(), 6);

    // Spread formation: every row index is visited twice, staggered by half a column.
    makeFleet(g, 0, 2, 16, 1000, 1000, 0, 2);  // m = 5, c = 5, r = 2
    layoutFormation(g, 0, 2);
    const UnitRecord& s = g.unit(0, 2);
    EXPECT_EQ(s.shipAt(1).offsetY(), s.shipAt(6).offsetY());
    EXPECT_EQ(s.shipAt(6).offsetX() - s.shipAt(5).offsetX(), 6);  // half of 12
    EXPECT_EQ(s.shipAt(1).offsetY() - s.shipAt(11).offsetY(), 8);
}

TEST(Formation, EncirclementArcAroundBattery) {
    GameState g;
    makeFleet(g, 0, 1, 20, 1000, 1000, 0, 2);
    g.unit(0, 1).autoHeading() = 1;
    g.unit(0, 1).target() = 5;
    UnitRecord& b = g.unit(1, 5);
    b.inUse() = 1;
    b.shipCount() = 30;
    b.x() = 1000;
    b.y() = 1040;  // 40 away: the radius is raised to 70, plus 30 div 3
    layoutFormation(g, 0, 1);
    const UnitRecord& u = g.unit(0, 1);
    const double R = 80;
    for (int i = 1; i <= 20; ++i) {
        const ShipRecord& sh = u.shipAt(i);
        // Every ship stands on a ring centred R ahead and faces its centre.
        const double dx = sh.offsetX(), dy = sh.offsetY() - R;
        const double dist = std::sqrt(dx * dx + dy * dy);
        EXPECT_GE(dist, R - 8 * 2 - 1.0);
        EXPECT_LE(dist, R + 1.0);
        EXPECT_GE(sh.relativeHeading(), 0);
        EXPECT_LE(sh.relativeHeading(), 360);
    }
    // Against a fleet in normal formation there is no arc.
    b.inUse() = 0;
    makeFleet(g, 1, 2, 10, 1000, 1200, 180, 0);
    g.unit(0, 1).target() = 2;
    layoutFormation(g, 0, 1);
    EXPECT_EQ(u.shipAt(1).relativeHeading(), 0);
    // A close-formation fleet smaller than 1.5 times our count is encircled.
    g.unit(1, 2).formation() = 1;
    layoutFormation(g, 0, 1);
    bool anyTurned = false;
    for (int i = 1; i <= 20; ++i) anyTurned |= u.shipAt(i).relativeHeading() != 0;
    EXPECT_TRUE(anyTurned);
}

TEST(Formation, StationsTurnWithHeading) {
    GameState g;
    makeFleet(g, 0, 0, 1, 1000, 1000, 90);
    UnitRecord& u = g.unit(0, 0);
    u.shipAt(1).offsetX() = 0;
    u.shipAt(1).offsetY() = 10;  // ten ahead; heading 90 faces -x
    u.shipAt(1).relativeHeading() = 20;
    placeStations(g, 0, 0);
    EXPECT_EQ(u.shipAt(1).stationX(), 990);
    EXPECT_EQ(u.shipAt(1).stationY(), 1000);
    EXPECT_EQ(u.shipAt(1).stationHeading(), 110);
    u.heading() = 350;
    placeStations(g, 0, 0);
    EXPECT_EQ(u.shipAt(1).stationHeading(), 10);
}

TEST(StageSetUp, CapsEquipsPlacesAndCounts) {
    GameState g;
    giveCommanders(g, 120);
    g.roster[0][3].status() = 0;  // this own commander is not available
    makeFleet(g, 0, 0, 150, 300, 200, 0);
    makeFleet(g, 0, 1, 40, 400, 400, 0);
    g.unit(0, 1).commander() = 3;
    makeFleet(g, 0, 2, 30, 500, 500, 0);
    g.unit(0, 2).commander() = 2;
    makeFleet(g, 1, 0, 200, 1500, 1500, 180);
    g.unit(1, 0).commander() = 3;  // the enemy has no availability check
    UnitRecord& bat = g.unit(1, 7);
    bat.inUse() = 1;
    bat.shipCount() = 5;
    bat.x() = 1700;
    bat.y() = 1700;
    bat.commander() = 4;
    g.random.seed = 42;

    finishStageSetUp(g, 640, 480);

    EXPECT_EQ(g.unit(0, 0).shipCount(), 120);  // capped by leadership
    EXPECT_EQ(g.unit(0, 1).inUse(), 0);        // commander not available
    EXPECT_EQ(g.unit(1, 0).shipCount(), 120);
    EXPECT_EQ(g.initialFleetShips[0], 150);
    EXPECT_EQ(g.fleetShips[1], 120);
    EXPECT_EQ(g.initialBatteries[1], 1);
    EXPECT_EQ(g.unit(1, 7).formation(), 2);
    EXPECT_EQ(g.unit(0, 0).direct(), 1);
    EXPECT_EQ(g.unit(0, 2).direct(), 0);
    EXPECT_EQ(g.roster[0][1].unitSlot(), 0);
    EXPECT_EQ(g.roster[0][2].unitSlot(), 2);
    EXPECT_EQ(g.roster[0][2].fleetSlot(), 2);
    EXPECT_EQ(g.rebuildThreshold[0][0], 60);

    const UnitRecord& f = g.unit(0, 0);
    EXPECT_EQ(f.speed(), 9);
    EXPECT_EQ(f.halfSpeed(), 4);
    EXPECT_EQ(f.turnRate(), 10);
    EXPECT_EQ(f.forwardArc(), 120);
    std::set<int> seen;
    for (int k = 1; k <= f.shipCount(); ++k) {
        const ShipRecord& s = f.shipAt(k);
        EXPECT_EQ(s.alive(), 1);
        EXPECT_EQ(s.attack(), 35);
        EXPECT_EQ(s.defence(), 26);
        EXPECT_EQ(s.speed(), 11);
        EXPECT_EQ(s.turnRate(), 12);
        EXPECT_EQ(s.durability(), 100);
        EXPECT_EQ(s.x(), s.stationX());
        EXPECT_TRUE(s.jitterX() >= -1 && s.jitterX() <= 1);
        seen.insert(f.order[static_cast<size_t>(k)]);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), 120);
    EXPECT_EQ(f.ships[121].alive(), 0);
    EXPECT_EQ(f.ships[121].heading(), 0);

    // The view is centred on the flagship and clamped at the field's edge.
    EXPECT_EQ(g.viewX, 0);
    EXPECT_EQ(g.viewY, 0);
    EXPECT_EQ(g.outcome, -1);
}

TEST(StageSetUp, ViewClampsAtFarEdge) {
    GameState g;
    giveCommanders(g, 120);
    makeFleet(g, 0, 0, 10, 1900, 1950, 0);
    finishStageSetUp(g, 640, 480);
    EXPECT_EQ(g.viewX, 1360);
    EXPECT_EQ(g.viewY, 1520);
}

TEST(StageSetUp, PlayerCommanderFromPoints) {
    GameState g;
    setPlayerCommander(g, Text::fromUtf8("司令官"), 4, 0, 0, 0);
    EXPECT_EQ(g.roster[0][1].leadership(), 140);
    EXPECT_EQ(g.roster[0][1].attack(), 4);
    setPlayerCommander(g, Text::fromUtf8("司令官"), 0, 4, 0, 0);
    EXPECT_EQ(g.roster[0][1].leadership(), 120);
    EXPECT_EQ(g.roster[0][1].attack(), 12);
    EXPECT_EQ(g.roster[0][1].status(), 1);
    EXPECT_EQ(g.roster[0][1].unitSlot(), -1);
}

// The set-up draws two numbers (jitter x, then y) for every one of the 500
// list positions of every unit in play, own side first and slot by slot, and
// nothing for a unit that left play for want of its commander.
TEST(StageSetUp, JitterDrawsEveryListPositionInUnitOrder) {
    GameState g;
    giveCommanders(g, 120);
    g.roster[0][3].status() = 0;
    makeFleet(g, 0, 0, 30, 300, 300, 90);
    makeFleet(g, 0, 1, 20, 400, 400, 0);
    g.unit(0, 1).commander() = 3;  // leaves play before the draws
    makeFleet(g, 1, 2, 25, 1500, 1500, 180);
    UnitRecord& bat = g.unit(1, 8);
    bat.inUse() = 1;
    bat.shipCount() = 3;
    bat.x() = 1700;
    bat.y() = 1600;
    bat.heading() = 45;
    bat.commander() = 2;
    g.random.seed = 12345;

    finishStageSetUp(g, 640, 480);

    Random r;
    r.seed = 12345;
    const std::pair<int, int> inPlay[] = {{0, 0}, {1, 2}, {1, 8}};
    for (auto [s, j] : inPlay) {
        const UnitRecord& u = g.unit(s, j);
        for (int o = 1; o <= kMaxShips; ++o) {
            const ShipRecord& sh = u.shipAt(o);
            const int jx = r.next(3) - 1;
            const int jy = r.next(3) - 1;
            ASSERT_EQ(sh.jitterX(), jx) << s << "/" << j << " position " << o;
            ASSERT_EQ(sh.jitterY(), jy) << s << "/" << j << " position " << o;
            ASSERT_EQ(sh.heading(), u.heading());
            if (o > u.shipCount()) {
                // Beyond the live ships: zeroed stations and durability.
                ASSERT_EQ(sh.x(), 0);
                ASSERT_EQ(sh.durability(), 0);
            }
        }
    }
    EXPECT_EQ(g.random.seed, r.seed);
    const UnitRecord& out = g.unit(0, 1);
    EXPECT_EQ(out.inUse(), 0);
    EXPECT_EQ(out.shipAt(1).jitterX(), 0);
    EXPECT_EQ(out.shipAt(1).jitterY(), 0);
    EXPECT_EQ(out.shipAt(1).alive(), 0);
}

// Spread formation of ten ships, place by place: four columns 12 apart, one
// row index visited twice with a half-column stagger, the last two ships
// centred in the next row.
TEST(Formation, SpreadTenShipsPlaceByPlace) {
    GameState g;
    makeFleet(g, 0, 1, 10, 1000, 1000, 0, 2);  // m = 4, c = 4, r = 1
    layoutFormation(g, 0, 1);
    const UnitRecord& u = g.unit(0, 1);
    const int expectX[10] = {-23, -11, 1, 13, 19, 7, -5, -17, -11, 1};
    const int expectY[10] = {4, 4, 4, 4, 4, 4, 4, 4, -4, -4};
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(u.shipAt(i).offsetX(), expectX[i - 1]) << "ship " << i;
        EXPECT_EQ(u.shipAt(i).offsetY(), expectY[i - 1]) << "ship " << i;
    }
    EXPECT_EQ(g.rebuildThreshold[0][1], 6);
}

// The arc around a battery 100 ahead with 9 guns (radius 103), place by
// place: the side ships turned in by about 6.7 degrees, the middle one
// straight, the staggered fourth by half of that.
TEST(Formation, EncirclementPlacesAndHeadings) {
    GameState g;
    makeFleet(g, 0, 1, 4, 1000, 1000, 0, 2);  // m = 3, c = 3, r = 1
    g.unit(0, 1).autoHeading() = 1;
    g.unit(0, 1).target() = 5;
    UnitRecord& b = g.unit(1, 5);
    b.inUse() = 1;
    b.shipCount() = 9;
    b.x() = 1000;
    b.y() = 1100;
    layoutFormation(g, 0, 1);
    const UnitRecord& u = g.unit(0, 1);
    const int expectX[4] = {-12, 0, 12, 6};
    const int expectY[4] = {1, 0, 1, 0};
    const int expectH[4] = {353, 0, 7, 3};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(u.shipAt(i).offsetX(), expectX[i - 1]) << "ship " << i;
        EXPECT_EQ(u.shipAt(i).offsetY(), expectY[i - 1]) << "ship " << i;
        EXPECT_EQ(u.shipAt(i).relativeHeading(), expectH[i - 1]) << "ship " << i;
    }
}

// A fleet in close formation is encircled only while it has fewer ships than
// one and a half times the encircling fleet (div 2).
TEST(Formation, EncirclementOfACloseFleetByCount) {
    struct Case {
        int own, enemy;
        bool arc;
    };
    for (Case c : {Case{20, 29, true}, Case{20, 30, false}, Case{21, 30, true}, Case{21, 31, false}}) {
        GameState g;
        makeFleet(g, 0, 1, c.own, 1000, 1000, 0, 2);
        g.unit(0, 1).autoHeading() = 1;
        g.unit(0, 1).target() = 2;
        makeFleet(g, 1, 2, c.enemy, 1000, 1200, 180, 1);
        layoutFormation(g, 0, 1);
        bool anyTurned = false;
        for (int i = 1; i <= c.own; ++i) anyTurned |= g.unit(0, 1).shipAt(i).relativeHeading() != 0;
        EXPECT_EQ(anyTurned, c.arc) << c.own << " against " << c.enemy;
    }
}
