#pragma once
// The camera of the 3D star map: the scenes the game flow and the event
// scripts select, the per-step movement with the keypad, the rotation and
// the projection onto the 220 x 220 picture. Plain arithmetic on the
// GameState's camera, no drawing.
#include <array>

#include "sim/Values.h"  // kTwoPi
#include "state/GameState.h"

namespace qel {

// What a scene asks of the window besides the camera values.
struct SceneEffect {
    bool showTitleScreen = false;  // the scene panel is shown (showScreen(Screen::Scene))
    bool startTimer = false;       // sceneTimer runs at 40 ms
};

// Sets the camera to scene n:
//   0    blank view standing at 80; 1 approach the operations' markers (to 80);
//   2    fly into the battlefield (to 50); 3 move back out (to 160);
//   4/5  view mode 0/1; 254 blank view standing at 160;
//   any other: back to the title state, moving in to 160.
SceneEffect setScene(Camera& camera, int n);

// True when the camera stands still: the text box of the scene panel is
// shown only then.
inline bool cameraStill(const Camera& c) {
    return c.speed == 0.0;
}

// The keys the camera listens to, as held at the moment of a step:
// keypad[d] for the numeric keypad's digit d (1..9), and Shift.
struct CameraKeys {
    std::array<bool, 10> keypad{};
    bool shift = false;
};

// The view's angle steps: 2 degrees, 4 with Shift.
inline constexpr double kTurnStep = 0.0349065850398915;
inline constexpr double kFastTurnStep = 0.0698131700797831;

// One step of the camera: keypad 9/6/3 turn right, 7/4/1 turn left, 7/8/9
// tilt up, 1/2/3 tilt down (a diagonal does both); with no key held the view
// turns by itself. Angles wrap into [0, 2pi). Then the distance moves by
// speed and stops at the target.
void advanceCamera(Camera& camera, const CameraKeys& keys);

// Rotates (x, y, z) by the angles a (y-z plane), b (x-z plane), c (x-y plane).
void rotate3(double& x, double& y, double& z, double a, double b, double c);

struct ScreenPoint {
    bool visible = false;
    int x = 0, y = 0;
};

// Where a rotated point lands on a w x h picture seen from distance d: only
// points with z < d - 50 are visible. Positions round halves to even.
ScreenPoint project(double x, double y, double z, double d, int w, int h);

// The centre of the battlefield grid at distance d (50 <= d < 80), blending
// from the operation's point (px, py) at 80 to the view centre at 50.
struct GridCentre {
    double x = 0, y = 0;
};
GridCentre gridCentre(double d, double px, double py, int w, int h);

// The point the grid flies toward: the current operation's point when
// 1 <= operation <= operationCount (within the table), else the view centre.
// Projected with the camera fixed at 80, its depth held below 30.
GridCentre gridTarget(const GameState& g, int w, int h);

}  // namespace qel
