/*
 * Camera arithmetic for the star map, with no drawing. setScene gives the camera a speed and a
 * target distance and tells the caller what to show. advanceCamera then moves the camera one step
 * per timer tick until it reaches that target. rotate3 and project turn a point into picture
 * pixels, and gridCentre and gridTarget place the battlefield grid during the fly-in.
 */
#include "flow/Camera.h"

#include <algorithm>
#include <cmath>

namespace qel {

SceneEffect setScene(Camera& c, int n) {
    SceneEffect e;
    switch (n) {
        case 0:
            c.distance = c.targetDistance = 80.0;
            c.speed = 0.0;
            c.viewMode = 255;
            e.showTitleScreen = true;
            e.startTimer = true;
            break;
        case 1:
            c.speed = 8.0;
            c.targetDistance = 80.0;
            c.viewMode = 1;
            e.startTimer = true;  // a moving camera always arrives
            break;
        case 2:
            c.speed = 7.0;
            c.targetDistance = 50.0;
            e.startTimer = true;  // a moving camera always arrives
            break;
        case 3:
            c.speed = -8.0;
            c.targetDistance = 160.0;
            c.viewMode = 1;
            e.startTimer = true;  // a moving camera always arrives
            break;
        case 4:
            c.viewMode = 0;
            break;
        case 5:
            c.viewMode = 1;
            break;
        case 254:
            c.distance = c.targetDistance = 160.0;
            c.speed = 0.0;
            c.viewMode = 255;
            e.showTitleScreen = true;
            e.startTimer = true;
            break;
        default:
            c.tilt = c.turn = c.roll = 0.0;
            // Distance is set to 160 with speed 20, so the first advanceCamera step takes it to
            // 140. That is past the target, so it snaps back to 160 and stops.
            c.distance = c.targetDistance = 160.0;
            c.speed = 20.0;
            c.viewMode = 0;
            e.startTimer = true;
            break;
    }
    return e;
}

}  // namespace qel

namespace qel {

void advanceCamera(Camera& c, const CameraKeys& keys) {
    const double step = keys.shift ? kFastTurnStep : kTurnStep;
    const auto& k = keys.keypad;
    const bool right = k[9] || k[6] || k[3];
    const bool left = k[7] || k[4] || k[1];
    const bool up = k[7] || k[8] || k[9];
    const bool down = k[1] || k[2] || k[3];
    if (right) c.turn -= step;
    if (left) c.turn += step;
    if (up) c.tilt -= step;
    if (down) c.tilt += step;
    // With no key held, the view turns as if a left key were held. Up with down, or left with
    // right, cancel each other.
    if (!right && !left && !up && !down) c.turn += step;
    c.tilt = wrapRadians(c.tilt);
    c.turn = wrapRadians(c.turn);

    // Positive speed moves in and negative speed moves out, and passing the target snaps to it.
    // Scene 2 from 80 at speed 7 goes 73, 66, 59, 52, 45 and stops at 50 on the fifth step.
    c.distance -= c.speed;
    if ((c.speed >= 0 && c.distance <= c.targetDistance) || (c.speed < 0 && c.distance >= c.targetDistance)) {
        c.speed = 0.0;
        c.distance = c.targetDistance;
    }
}

void rotate3(double& x, double& y, double& z, double a, double b, double c) {
    const double x1 = x * std::cos(c) + y * std::sin(c);
    const double y1 = -x * std::sin(c) + y * std::cos(c);
    const double x2 = x1 * std::cos(b) - z * std::sin(b);
    const double z2 = x1 * std::sin(b) + z * std::cos(b);
    const double y3 = y1 * std::cos(a) + z2 * std::sin(a);
    const double z3 = -y1 * std::sin(a) + z2 * std::cos(a);
    x = x2;
    y = y3;
    z = z3;
}

namespace {
// Screen coordinates far outside any picture are clamped before the
// conversion to int, so that a point next to the eye cannot overflow.
int toPixel(double v) {
    return roundToInt(std::clamp(v, -1.0e6, 1.0e6));
}
}  // namespace

ScreenPoint project(double x, double y, double z, double d, int w, int h) {
    ScreenPoint p;
    // The negated comparison also rejects a NaN depth. A visible point has z < d - 50, so d - z is
    // always above 50.
    if (!(z < d - 50.0) || z == d) return p;
    p.visible = true;
    // For example, x = 10, z = 0, d = 80 on a 220-wide picture gives 50 * 10 / 80 * 2.2 = 13.75,
    // plus 110 = 123.75, rounded to 124.
    p.x = toPixel(50.0 * x / (d - z) * 2.2 + w / 2);
    p.y = toPixel(50.0 * y / (d - z) * 2.2 + h / 2);
    return p;
}

GridCentre gridCentre(double d, double px, double py, int w, int h) {
    // At d = 80 this yields (px, py), and at d = 50 it yields the view centre (w/2, h/2), blending
    // linearly between them.
    return {(w / 2) * (80.0 - d) / 30.0 + px * (d - 50.0) / 30.0,
            (h / 2) * (80.0 - d) / 30.0 + py * (d - 50.0) / 30.0};
}

GridCentre gridTarget(const GameState& g, int w, int h) {
    if (g.operation < 1 || g.operation > g.operationCount || g.operation >= g.operationPoints.size())
        return {static_cast<double>(w / 2), static_cast<double>(h / 2)};
    const Vec3& p = g.operationPoints[g.operation];
    double x = p.x, y = p.y, z = p.z;
    rotate3(x, y, z, g.camera.tilt, g.camera.turn, g.camera.roll);
    // Holding the depth at 29 or less keeps 80 - z at 51 or more, so the division never nears
    // zero.
    if (z >= 30.0) z = 29.0;
    return {50.0 * x / (80.0 - z) * 2.2 + w / 2, 50.0 * y / (80.0 - z) * 2.2 + h / 2};
}

}  // namespace qel
