#include <gtest/gtest.h>

#include <cmath>

#include "sim/Command.h"
#include "sim/Values.h"
#include "sim_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// A seed with which the first delegated fleet passes the 50 % gate of the
// computer command (its second draw).
std::uint32_t seedPassingGate(bool pass = true) {
    for (std::uint32_t seed = 1;; ++seed) {
        Random r;
        r.seed = seed;
        r.next(100);
        if ((r.next(100) < 50) == pass) return seed;
    }
}

// Own fleet 1 at the centre facing +y, commanded by the computer; every other
// unit under direct command so that only this fleet draws.
void commanded(GameState& g, std::vector<UnitEntry> others, int ships = 20) {
    others.push_back({0, 1, 1000, 1000, ships, 0});
    setUpBattle(g, others, 1u, false);
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kSlots; ++j) g.unit(s, j).direct() = 1;
    }
    g.unit(0, 1).direct() = 0;
    g.selectedSlot = 1;
    g.random.seed = seedPassingGate();
}

}  // namespace

TEST(SimCommand, WithNoEnemyLeftOnlyBookkeepingHappens) {
    GameState g;
    commanded(g, {{1, 0, 1000, 1200, 10, 0}});
    g.unit(1, 0).inUse() = 0;
    UnitRecord& u = g.unit(0, 1);
    g.formationCooldown[0][1] = 3;
    g.courseCooldown[0][1] = 0;
    u.target() = 2;
    u.formation() = 1;
    const UnitBlock before = u.block();
    commandFleets(g);
    EXPECT_EQ(g.formationCooldown[0][1], 2);
    EXPECT_EQ(g.courseCooldown[0][1], 0);
    EXPECT_EQ(g.panelRefreshRequest, 1);
    EXPECT_EQ(u.destX(), before.destX());
    EXPECT_EQ(u.destY(), before.destY());
    EXPECT_EQ(u.formation(), 1);
    EXPECT_EQ(u.target(), 2);
}

TEST(SimCommand, EngagesTheNearestEnemyAheadWithinRange) {
    struct Case {
        int enemyY, oldTarget, engaged;
    };
    for (Case c : {Case{1200, -1, 0},    // 200 ahead: engaged
                   Case{1300, 0, -1},    // 300 ahead: nothing, whatever the previous target
                   Case{800, 0, 0},      // 200 behind: the previous target is kept
                   Case{800, -1, -1},    //   but none is taken up
                   Case{700, 0, -1}}) {  // 300 behind: out of range, dropped
        GameState g;
        commanded(g, {{1, 0, 1000, c.enemyY, 10, 0}});
        g.unit(0, 1).target() = static_cast<std::int16_t>(c.oldTarget);
        commandFleets(g);
        EXPECT_EQ(g.unit(0, 1).target(), c.engaged) << c.enemyY << " " << c.oldTarget;
    }
}

TEST(SimCommand, FallsBackToItsBatteryOnlyWhenTheEnemyIsOnTheClock) {
    for (int onClock : {0, 1}) {
        GameState g;
        commanded(g, {{1, 0, 1000, 1600, 10, 0}, {0, 7, 300, 300, 2, 0}});
        g.winByTime[1] = static_cast<std::uint8_t>(onClock);
        commandFleets(g);
        const UnitRecord& u = g.unit(0, 1);
        EXPECT_EQ(u.target(), -1);
        const bool nearBattery = std::abs(u.destX() - 300) <= 28 && std::abs(u.destY() - 300) <= 28;
        EXPECT_EQ(nearBattery, onClock == 1);
        if (onClock == 1) {
            EXPECT_EQ(u.orderedHeading(), degreesRounded(bearingTo(-700, -700)));
        }
        EXPECT_EQ(g.courseCooldown[0][1], 5);
    }
}

TEST(SimCommand, OutnumberedFleetClosesRanks) {
    GameState g;
    commanded(g, {{1, 0, 1000, 1200, 45, 180}}, 20);
    UnitRecord& enemy = g.unit(1, 0);
    enemy.attackAllowed() = 1;
    enemy.target() = 1;
    UnitRecord& u = g.unit(0, 1);
    u.disorder() = 0;
    u.formation() = 0;
    commandFleets(g);
    EXPECT_EQ(u.target(), 0);
    EXPECT_EQ(u.formation(), 1);
    EXPECT_EQ(u.disorder(), 40);
    EXPECT_EQ(u.autoHeading(), 0);
    EXPECT_EQ(g.formationCooldown[0][1], 8);
    EXPECT_EQ(g.rebuildFormation[0][1], 1);
    // The decision holds for eight steps.
    enemy.target() = -1;
    for (int i = 0; i < 7; ++i) commandFleets(g);
    EXPECT_EQ(u.formation(), 1);
}

TEST(SimCommand, EngagedFleetSpreadsAndTurnsOnABattery) {
    GameState g;
    commanded(g, {{1, 6, 1000, 1200, 2, 0}}, 20);
    UnitRecord& u = g.unit(0, 1);
    u.formation() = 0;
    commandFleets(g);
    EXPECT_EQ(u.target(), 6);
    EXPECT_EQ(u.formation(), 2);
    EXPECT_EQ(u.autoHeading(), 1);  // alone against a battery
    EXPECT_EQ(u.headingFixed(), 0);
    EXPECT_EQ(u.disorder(), 40);
    EXPECT_EQ(g.courseCooldown[0][1], 5);
}

TEST(SimCommand, FleetWithoutTargetTakesNormalFormation) {
    GameState g;
    commanded(g, {{1, 0, 1000, 1700, 10, 0}}, 20);
    UnitRecord& u = g.unit(0, 1);
    u.formation() = 2;
    u.autoHeading() = 1;
    commandFleets(g);
    EXPECT_EQ(u.target(), -1);
    EXPECT_EQ(u.formation(), 0);
    EXPECT_EQ(u.autoHeading(), 0);
    EXPECT_EQ(g.rebuildFormation[0][1], 1);
}

TEST(SimCommand, ShrunkenFleetAsksForARebuildEvenUnderDirectCommand) {
    GameState g;
    commanded(g, {{1, 0, 1000, 1700, 450, 0}}, 20);
    g.unit(1, 0).direct() = 1;
    EXPECT_EQ(g.rebuildThreshold[1][0], 225);
    g.unit(1, 0).shipCount() = 224;
    commandFleets(g);
    EXPECT_EQ(g.rebuildFormation[1][0], 1);
}

TEST(SimCommand, EngagedCourseIsKeptWhileTheCooldownRuns) {
    GameState g;
    commanded(g, {{1, 0, 1000, 1200, 10, 180}}, 20);
    UnitRecord& u = g.unit(0, 1);
    g.courseCooldown[0][1] = 3;
    u.destX() = 1234;
    u.destY() = 987;
    commandFleets(g);
    EXPECT_EQ(u.target(), 0);
    EXPECT_EQ(u.destX(), 1234);
    EXPECT_EQ(u.destY(), 987);
    EXPECT_EQ(g.courseCooldown[0][1], 2);
}

TEST(SimCommand, ThreatBearingAveragesAcrossNorth) {
    GameState g;
    commanded(g, {{1, 0, 990, 1100, 10, 0}, {1, 1, 1010, 1100, 10, 0}, {1, 2, 1000, 600, 10, 0}});
    g.unit(1, 0).target() = 1;
    g.unit(1, 1).target() = 1;
    g.unit(1, 2).target() = 3;
    double mean = 42;
    int count = -1;
    threatBearing(g, 0, 1, -1, mean, count);
    EXPECT_EQ(count, 2);
    // Bearings just either side of 0: the mean is 0 (or 2*pi), not pi.
    EXPECT_LT(std::min(mean, kTwoPi - mean), 1e-9);
    // Nothing counts: mean is left alone.
    g.unit(1, 0).target() = -1;
    g.unit(1, 1).target() = -1;
    mean = 42;
    threatBearing(g, 0, 1, -1, mean, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(mean, 42);
    // The engaged unit counts whatever its target.
    threatBearing(g, 0, 1, 2, mean, count);
    EXPECT_EQ(count, 1);
    EXPECT_NEAR(mean, kPi, 1e-12);
}

TEST(SimCommand, NearestEnemyWithAndWithoutBatteries) {
    GameState g;
    commanded(g, {{1, 0, 1000, 1500, 10, 0}, {1, 5, 1000, 1100, 2, 0}});
    int best = 7;
    double dist = 4000, bearing = 1;
    nearestEnemy(g, 0, 1, best, dist, bearing, false);
    EXPECT_EQ(best, 0);
    EXPECT_DOUBLE_EQ(dist, 500);
    dist = 4000;
    nearestEnemy(g, 0, 1, best, dist, bearing, true);
    EXPECT_EQ(best, 5);
    dist = 50;
    nearestEnemy(g, 0, 1, best, dist, bearing, true);
    EXPECT_EQ(best, -1);
    EXPECT_EQ(bearing, 0);
}

// The approach of an engaged fleet, draw by draw: the enemy flagship 200
// units dead ahead (bearing 0), the flank taken from where the enemy points
// and where the own allies stand, the stand-off distance lengthened against a
// stronger attacking enemy and drawn again when the fleet faces it alone. The
// expected course is followed with a copy of the generator, and the fleet must
// have drawn exactly the same numbers.
TEST(SimCommand, ApproachDrawsInOrder) {
    enum Flank { kFaceOn, kPlus, kMinus, kNone };
    struct Case {
        const char* what;
        int enemyHeading;
        bool ally;
        int allyX, allyY, allyTarget;
        bool enemyAttacks;  // 40 ships attacking this fleet, else 10 ships holding fire
        Flank flank;
        bool redraw;  // the stand-off distance is drawn again
    };
    const Case cases[] = {
        {"enemy faces us", 180, false, 0, 0, -1, false, kFaceOn, false},
        {"16 degrees off, one way", 164, false, 0, 0, -1, false, kFaceOn, false},
        {"17 degrees off, one way", 163, false, 0, 0, -1, false, kPlus, false},
        {"16 degrees off, other way", 196, false, 0, 0, -1, false, kFaceOn, false},
        {"17 degrees off, other way", 197, false, 0, 0, -1, false, kMinus, false},
        {"enemy points left", 90, false, 0, 0, -1, false, kPlus, false},
        {"enemy points right", 270, false, 0, 0, -1, false, kMinus, false},
        {"enemy points away", 0, false, 0, 0, -1, false, kPlus, false},
        {"ally beside the enemy on +x", 180, true, 1100, 1200, -1, false, kMinus, false},
        {"ally beside the enemy on -x", 180, true, 900, 1200, -1, false, kPlus, false},
        {"ally far from the enemy", 180, true, 300, 1000, -1, false, kNone, false},
        {"outnumbered by attackers, alone", 90, false, 0, 0, -1, true, kPlus, true},
        {"outnumbered, ally engaging too", 90, true, 1100, 1200, 0, true, kMinus, false},
    };
    for (const Case& c : cases) {
        GameState g;
        std::vector<UnitEntry> others = {{1, 0, 1000, 1200, c.enemyAttacks ? 40 : 10, c.enemyHeading}};
        if (c.ally) others.push_back({0, 3, c.allyX, c.allyY, 10, 0});
        commanded(g, others, 20);
        UnitRecord& enemy = g.unit(1, 0);
        enemy.attackAllowed() = c.enemyAttacks ? 1 : 0;
        enemy.target() = static_cast<std::int16_t>(c.enemyAttacks ? 1 : -1);
        if (c.ally) g.unit(0, 3).target() = static_cast<std::int16_t>(c.allyTarget);
        UnitRecord& u = g.unit(0, 1);

        Random r = g.random;
        r.next(100);  // attackAllowed
        ASSERT_LT(r.next(100), 50) << c.what;
        double standOff = r.next(70) + 112;
        if (c.enemyAttacks) standOff *= 1.3;  // stronger and attacking
        const double a = radiansOf(r.next(20) + 20);
        const double flank = a;  // dead ahead: the full angle
        double phi = 0;
        switch (c.flank) {
            case kFaceOn:
                if (r.next(100) < 66) phi = r.next(100) < 50 ? flank : -flank;
                break;
            case kPlus:
                phi = flank;
                break;
            case kMinus:
                phi = -flank;
                break;
            case kNone:
                break;
        }
        if (c.redraw) standOff = r.next(140) + 280;
        const double dir = 0 + phi - 3 * kPi / 2;

        commandFleets(g);
        EXPECT_EQ(u.target(), 0) << c.what;
        EXPECT_EQ(u.destX(), 1000 - roundToInt(standOff * std::cos(dir))) << c.what;
        EXPECT_EQ(u.destY(), 1200 - roundToInt(standOff * std::sin(dir))) << c.what;
        EXPECT_EQ(u.orderedHeading(), 0) << c.what;  // toward the one threat
        EXPECT_EQ(u.formation(), 2) << c.what;       // engaged and not outnumbered: spread
        EXPECT_EQ(g.random.seed, r.seed) << c.what << ": a different number of draws";
    }
}
