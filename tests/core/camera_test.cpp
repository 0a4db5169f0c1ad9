// The star map's camera: scenes, the step with the keypad, the rotation, the
// projection and the grid's centre.
#include "flow/Camera.h"
#include "flow/Campaign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qel;

namespace {

// Steps the camera with no keys held until its speed is 0, recording the distance after each step.
// maxSteps ends the loop for a camera that never stops, and the comparison then fails.
std::vector<double> distancesUntilStill(Camera& c, int maxSteps = 50) {
    std::vector<double> out;
    const CameraKeys none;
    for (int i = 0; i < maxSteps && c.speed != 0.0; ++i) {
        advanceCamera(c, none);
        out.push_back(c.distance);
    }
    return out;
}

// Marks each given keypad digit as held, with Shift as given.
CameraKeys held(std::initializer_list<int> digits, bool shift = false) {
    CameraKeys k;
    for (int d : digits) k.keypad[static_cast<size_t>(d)] = true;
    k.shift = shift;
    return k;
}

}  // namespace

// Scene 3 backs out by 8 a step from 80 to 160. Scene 2 flies in by 7 and stops at 50, so 52 goes
// to 50, not 45. Scene 1 closes in by 8 from 160 to 80. Any other number returns to 160 in one
// step.
TEST(Camera, ScenesMoveTheCameraToTheirTargetsAndStop) {
    struct Case {
        const char* name;
        int scene;
        double from;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"scene 3 moves back out", 3, 80.0, {88, 96, 104, 112, 120, 128, 136, 144, 152, 160}},
        {"scene 2 flies in and stops at 50", 2, 80.0, {73, 66, 59, 52, 50}},
        {"scene 1 approaches the markers", 1, 160.0, {152, 144, 136, 128, 120, 112, 104, 96, 88, 80}},
        {"any other scene returns to the title", 255, 10.0, {160}},
    };
    for (const Case& t : cases) {
        Camera c;
        c.distance = t.from;
        const SceneEffect e = setScene(c, t.scene);
        EXPECT_TRUE(e.startTimer) << t.name;
        EXPECT_EQ(distancesUntilStill(c), t.expected) << t.name;
        EXPECT_TRUE(cameraStill(c)) << t.name;
    }
}

// 200 to 160 by 8 takes five steps and must land on 160 exactly.
TEST(Camera, StartUpApproachReachesTheTitleStateInFiveSteps) {
    Camera c;
    c.distance = 200.0;
    c.speed = 8.0;
    c.targetDistance = 160.0;
    EXPECT_EQ(distancesUntilStill(c), (std::vector<double>{192, 184, 176, 168, 160}));
    EXPECT_EQ(c.distance, 160.0);  // exactly: the title state compares with ==
}

// Scenes 4 and 5 only set viewMode to 0 or 1, leaving the distance and the timer alone. Scene 254
// sets viewMode 255, the blank view, sets the distance to 160, stops the camera and asks for the
// title screen.
TEST(Camera, StandingScenesAndModesOnlySetTheirValues) {
    Camera c;
    c.distance = 123.0;
    EXPECT_FALSE(setScene(c, 4).startTimer);
    EXPECT_EQ(c.viewMode, 0);
    EXPECT_FALSE(setScene(c, 5).startTimer);
    EXPECT_EQ(c.viewMode, 1);
    EXPECT_EQ(c.distance, 123.0);
    const SceneEffect blank = setScene(c, 254);
    EXPECT_TRUE(blank.showTitleScreen && blank.startTimer);
    EXPECT_EQ(c.viewMode, 255);
    EXPECT_EQ(c.distance, 160.0);
    EXPECT_TRUE(cameraStill(c));
}

// Both angles start at 1.0, and each case takes one step. Shift doubles the step. Keys that cancel
// each other also stop the self turn, while keypad 5 leaves the self turn running.
TEST(Camera, KeypadTurnsAndTiltsTheView) {
    struct Case {
        const char* name;
        CameraKeys keys;
        double turn, tilt;  // change in steps of 2 degrees
    };
    const Case cases[] = {
        {"no key: turns by itself", held({}), +1, 0},
        {"keypad 7: both angles", held({7}), +1, -1},
        {"keypad 7 with Shift: 4 degrees", held({7}, true), +2, -2},
        {"keypad 3", held({3}), -1, +1},
        {"keypad 8: tilt only", held({8}), 0, -1},
        {"keypad 6: turn only", held({6}), -1, 0},
        {"each group once: 7 and 4", held({7, 4}), +1, -1},
        {"opposite keys cancel, no self turn", held({4, 6}), 0, 0},
        {"keypad 5 is no camera key", held({5}), +1, 0},
    };
    for (const Case& t : cases) {
        Camera c;
        c.tilt = c.turn = 1.0;
        advanceCamera(c, t.keys);
        EXPECT_NEAR(c.turn, 1.0 + t.turn * kTurnStep, 1e-12) << t.name;
        EXPECT_NEAR(c.tilt, 1.0 + t.tilt * kTurnStep, 1e-12) << t.name;
    }
}

TEST(Camera, AnglesWrapIntoOneTurn) {
    Camera c;
    c.turn = kTwoPi - 0.01;  // the 2 degree self turn crosses 2 pi
    c.tilt = 0.0;            // keypad 8 takes it below 0
    advanceCamera(c, held({}));
    // (2π - 0.01) + kTurnStep - 2π = kTurnStep - 0.01.
    EXPECT_NEAR(c.turn, kTurnStep - 0.01, 1e-12);
    advanceCamera(c, held({8}));
    // 0 - kTurnStep wraps to 2π - kTurnStep.
    EXPECT_NEAR(c.tilt, kTwoPi - kTurnStep, 1e-12);
    c.turn = 0.01;
    // Keypad 9 with Shift turns by -kFastTurnStep, so 0.01 - kFastTurnStep wraps up by 2π.
    advanceCamera(c, held({9}, true));
    EXPECT_NEAR(c.turn, kTwoPi + 0.01 - kFastTurnStep, 1e-12);
    EXPECT_GE(c.turn, 0.0);
    EXPECT_LT(c.turn, kTwoPi);
}

// In the last case the rotation by b is applied before the rotation by a.
TEST(Camera, Rotate3TurnsInEachPlane) {
    const double q = M_PI / 2;
    struct Case {
        double a, b, c;
        Vec3 in, out;
    };
    const Case cases[] = {
        {0, 0, 0, {1, 2, 3}, {1, 2, 3}},  {0, q, 0, {1, 0, 0}, {0, 0, 1}},  // x-z plane
        {q, 0, 0, {0, 1, 0}, {0, 0, -1}},                                   // y-z plane
        {0, 0, q, {1, 0, 0}, {0, -1, 0}},                                   // x-y plane
        {q, q, 0, {1, 0, 0}, {0, 1, 0}},                                    // x to z, then z to y
    };
    for (const Case& t : cases) {
        double x = t.in.x, y = t.in.y, z = t.in.z;
        rotate3(x, y, z, t.a, t.b, t.c);
        EXPECT_NEAR(x, t.out.x, 1e-12);
        EXPECT_NEAR(y, t.out.y, 1e-12);
        EXPECT_NEAR(z, t.out.z, 1e-12);
    }
}

// The halves round to even: x = 110.5 gives 110, y = 111.5 gives 112, and -2.5 gives 107.5, then
// 108. Screen y grows with y, and x grows with x.
TEST(Camera, ProjectionShowsOnlyPointsInFrontAndRoundsHalvesToEven) {
    // Seen from 160 with z = 50 the factor 50 / 110 * 2.2 is exactly 1.
    EXPECT_EQ(project(0.5, 1.5, 50, 160, 220, 220).x, 110);
    EXPECT_EQ(project(0.5, 1.5, 50, 160, 220, 220).y, 112);
    EXPECT_EQ(project(-2.5, 3.5, 50, 160, 220, 220).x, 108);
    const ScreenPoint far = project(-100, 100, -100, 160, 220, 220);
    EXPECT_TRUE(far.visible);
    EXPECT_EQ(far.x, 110 - 42);  // 50 * 100 / 260 * 2.2 = 42.3
    EXPECT_EQ(far.y, 110 + 42);
    // Only z < D - 50 is drawn: at 160 the whole sphere of radius 100.
    EXPECT_TRUE(project(0, 0, 100, 160, 220, 220).visible);
    EXPECT_FALSE(project(0, 0, 110, 160, 220, 220).visible);
    EXPECT_FALSE(project(0, 0, 30, 80, 220, 220).visible);
    // At distance 80 the cut-off is z < 30.
    EXPECT_TRUE(project(0, 0, 29.9, 80, 220, 220).visible);
}

// The centre moves linearly with distance: at 80 it is the target, at 50 the view's middle. At 65,
// halfway, it is (40 + 110) / 2 = 75 and (170 + 110) / 2 = 140.
TEST(Camera, GridSlidesFromTheOperationToTheViewCentre) {
    const GridCentre at80 = gridCentre(80, 40, 170, 220, 220);
    EXPECT_DOUBLE_EQ(at80.x, 40);
    EXPECT_DOUBLE_EQ(at80.y, 170);
    const GridCentre at50 = gridCentre(50, 40, 170, 220, 220);
    EXPECT_DOUBLE_EQ(at50.x, 110);
    EXPECT_DOUBLE_EQ(at50.y, 110);
    const GridCentre at65 = gridCentre(65, 40, 170, 220, 220);
    EXPECT_DOUBLE_EQ(at65.x, 75);
    EXPECT_DOUBLE_EQ(at65.y, 140);
}

TEST(Camera, GridTargetReadsOnlyTheOperationsInTheTable) {
    GameState g;
    for (size_t i = 0; i < g.operationPoints.size(); ++i) g.operationPoints[i] = {10.0, -5.0, 60.0};
    g.operationCount = 3;
    // A valid operation: its point, depth held at 29 (50 * 10 / 51 * 2.2 = 21.57).
    g.operation = 2;
    const GridCentre p = gridTarget(g, 220, 220);
    EXPECT_NEAR(p.x, 110 + 50.0 * 10 / 51 * 2.2, 1e-9);
    EXPECT_NEAR(p.y, 110 - 50.0 * 5 / 51 * 2.2, 1e-9);
    // Out of range, or a count beyond the table from damaged data: the view centre.
    for (auto [op, count] : {std::pair{0, 3}, {4, 3}, {21, 25}, {255, 255}}) {
        // Operation 0, an operation above the count, and counts of 25 or 255 must all fall back to
        // (110, 110).
        g.operation = static_cast<std::uint8_t>(op);
        g.operationCount = static_cast<std::uint8_t>(count);
        const GridCentre c = gridTarget(g, 220, 220);
        EXPECT_DOUBLE_EQ(c.x, 110) << op;
        EXPECT_DOUBLE_EQ(c.y, 110) << op;
    }
}

// Every star lies 100 from the origin, and two calls of makeStars give identical fields.
TEST(Camera, StarsLieOnTheSphereAndRepeatFromTheUnseededGenerator) {
    GameState a, b;
    makeStars(a);
    makeStars(b);
    for (size_t i = 0; i < a.starField.size(); ++i) {
        const Vec3& s = a.starField[i];
        EXPECT_NEAR(std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z), 100.0, 1e-9);
        EXPECT_EQ(s.x, b.starField[i].x);
        EXPECT_EQ(s.z, b.starField[i].z);
    }
    // Two draws per star, from seed 0.
    Random r;
    // 602 draws stand for two draws per star over 301 stars; the seed must then match.
    for (int i = 0; i < 2 * 301; ++i) r.next(2);
    EXPECT_EQ(a.random.seed, r.seed);
    // The first star from the generator's first two draws.
    Random first;
    // The draws are tenths of a degree turned into radians. The star is then z = 100 sin a and y =
    // 100 cos a sin b.
    const double fa = first.next(3600) * M_PI / 1800, fb = first.next(1800) * M_PI / 1800;
    EXPECT_DOUBLE_EQ(a.starField[0].z, 100 * std::sin(fa));
    EXPECT_DOUBLE_EQ(a.starField[0].y, 100 * std::cos(fa) * std::sin(fb));
}
