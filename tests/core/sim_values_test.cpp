/*
 * Tests the numeric helpers of sim/Values.h: bearing and angle conventions with their ranges,
 * half-to-even rounding, and the factors that formation and disorder apply to attack, defence and
 * speed.
 */
#include <gtest/gtest.h>

#include "sim/Values.h"
#include "sim_fixture.h"

using namespace qel;
using namespace qel::testing;

// bearingTo gives 0 for a vector along +y and grows as the vector turns towards -x, always within
// [0, 2π). The zero vector gives 0.
TEST(SimValues, BearingsTable) {
    struct Case {
        double dx, dy, bearing;
    };
    for (Case c : {Case{0, 10, 0}, Case{-10, 0, kPi / 2}, Case{0, -10, kPi}, Case{10, 0, 3 * kPi / 2},
                   Case{0, 0, 0}, Case{1, 1, 7 * kPi / 4}, Case{-1, 1, kPi / 4}, Case{-1, -1, 3 * kPi / 4},
                   Case{1, -1, 5 * kPi / 4}}) {
        EXPECT_NEAR(bearingTo(c.dx, c.dy), c.bearing, 1e-12) << c.dx << "," << c.dy;
        EXPECT_GE(bearingTo(c.dx, c.dy), 0.0);
        EXPECT_LT(bearingTo(c.dx, c.dy), kTwoPi);
    }
    EXPECT_EQ(degreesRounded(bearingTo(1, 1)), 315);
    EXPECT_EQ(degreesRounded(bearingTo(-1, 1)), 45);
    // A vector a hair to the right of straight down rounds to 360, kept as is.
    EXPECT_EQ(degreesRounded(bearingTo(1, 1000)), 360);
}

// angleOf uses the mirror convention: +x is π/2 and -x is 3π/2.
TEST(SimValues, AngleOfQuadrants) {
    EXPECT_DOUBLE_EQ(angleOf(5, 0), kPi / 2);
    EXPECT_DOUBLE_EQ(angleOf(-5, 0), 3 * kPi / 2);
    EXPECT_NEAR(angleOf(1, 1), kPi / 4, 1e-12);
    EXPECT_NEAR(angleOf(1, -1), 3 * kPi / 4, 1e-12);
    EXPECT_NEAR(angleOf(-1, -1), 5 * kPi / 4, 1e-12);
    EXPECT_NEAR(angleOf(-1, 1), 7 * kPi / 4, 1e-12);
    EXPECT_DOUBLE_EQ(angleOf(0, -3), kPi);
}

// A .5 fraction goes to the even neighbour, for negative values too.
TEST(SimValues, RoundingIsHalfToEven) {
    EXPECT_EQ(roundToInt(2.5), 2);
    EXPECT_EQ(roundToInt(3.5), 4);
    EXPECT_EQ(roundToInt(-2.5), -2);
    EXPECT_EQ(roundToInt(0.49), 0);
}

// Disorder 40 multiplies by 0.6 on top of the formation factor. Defence in formation 2 is
// therefore defence × 0.7 × 0.6. Full speed is speed divided by 1.0, 1.6 or 2.0, and reduced speed
// is halfSpeed divided by 1.3, 1.5 or 1.8.
TEST(SimValues, FormationAndDisorderScaleAttackDefenceSpeed) {
    GameState g;
    setUpBattle(g, {{0, 1, 500, 500, 10, 0}, {1, 0, 1500, 1500, 10, 0}}, 1u);
    UnitRecord& u = g.unit(0, 1);
    const int attack = u.shipAt(1).attack();
    const int defence = u.shipAt(1).defence();
    u.formation() = 2;
    u.disorder() = 0;
    EXPECT_DOUBLE_EQ(attackValue(g, 0, 1, 1), attack);
    u.disorder() = 40;
    EXPECT_NEAR(attackValue(g, 0, 1, 1), attack * 0.6, 1e-12);
    EXPECT_NEAR(defenceValue(g, 0, 1, u.order[1]), defence * 0.7 * 0.6, 1e-12);
    u.disorder() = 0;
    u.speed() = 8;
    u.halfSpeed() = 4;
    struct Case {
        int formation;
        double attack, defence, full, reduced;
    };
    for (Case c : {Case{0, 0.6, 0.4, 8 / 1.0, 4 / 1.3}, Case{1, 0.7, 1.0, 8 / 1.6, 4 / 1.5},
                   Case{2, 1.0, 0.7, 8 / 2.0, 4 / 1.8}}) {
        u.formation() = static_cast<std::int16_t>(c.formation);
        EXPECT_NEAR(attackValue(g, 0, 1, 1), attack * c.attack, 1e-12);
        EXPECT_NEAR(defenceValue(g, 0, 1, u.order[1]), defence * c.defence, 1e-12);
        EXPECT_NEAR(speedValue(g, 0, 1, true), c.full, 1e-12);
        EXPECT_NEAR(speedValue(g, 0, 1, false), c.reduced, 1e-12);
    }
    // The defence of a ship no longer in the live list is still read.
    u.ships[200].defence() = 30;
    u.formation() = 1;
    EXPECT_DOUBLE_EQ(defenceValue(g, 0, 1, 200), 30.0);
}

// Kind 1 lifts disorder to at least 40, so 52 stays 52. Kind 2 adds 2 up to a cap of 60, so 59
// becomes 60.
TEST(SimValues, RaiseDisorder) {
    GameState g;
    struct Case {
        int kind, before, after;
    };
    for (Case c : {Case{1, 10, 40}, Case{1, 52, 52}, Case{1, 0, 40}, Case{2, 59, 60}, Case{2, 60, 60},
                   Case{2, 10, 12}}) {
        g.unit(0, 2).disorder() = static_cast<std::int16_t>(c.before);
        raiseDisorder(g, 0, 2, c.kind);
        EXPECT_EQ(g.unit(0, 2).disorder(), c.after) << c.kind << " " << c.before;
    }
}
