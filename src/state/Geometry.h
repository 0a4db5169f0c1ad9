#pragma once
// The arithmetic of the battlefield in one place: pi, half-even rounding,
// angle wrapping, degrees and radians, distance, the terrain cell of a map
// point, the view origin kept on the field and the map view's size. Every
// layer uses these, so the game, the tools and the headless runs compute the
// same values bit for bit.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace qel {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// The battlefield is kFieldSize map units on each side; positions lie in
// 0..kFieldSize (fleet centres may touch the far edge).
constexpr int kFieldSize = 2000;
// The terrain map has one cell per kTerrainCellSize units, plus one row and
// one column for points on the far edge.
constexpr int kTerrainCellSize = 100;
constexpr int kMapCells = kFieldSize / kTerrainCellSize + 1;  // 21

// ---- rounding ----

// Round to the nearest integer, halves to the even neighbour (the default
// floating-point rounding mode).
inline double roundHalfEven(double v) {
    return std::nearbyint(v);
}
// Rounded to an int, halves to even, as static_cast<int>(std::nearbyint(v))
// but without a library call (it sits in the simulation's inner loops).
// Adding 1.5 * 2^52 puts any |v| < 2^51 into [2^52, 2^53), where doubles are
// exactly the integers: the sum is rounded to the integer nearest v (plus the
// even constant) in the current rounding mode, halves to the even one, and
// taking the constant away again is exact. Every v whose rounded value fits
// an int lies far inside |v| < 2^51, so the two agree wherever the cast is
// defined (the tests check it over halves, their neighbours and both ends).
inline int roundToInt(double v) {
    constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
    return static_cast<int>((v + kShift) - kShift);
}

// ---- angles ----

inline double radiansOf(double degrees) {
    return degrees * kPi / 180.0;
}
inline double degreesOf(double radians) {
    return radians * 180.0 / kPi;
}
// Radians to whole degrees, rounded halves to even (may give 360).
inline int degreesRounded(double radians) {
    return roundToInt(degreesOf(radians));
}

// Adds or subtracts one full turn when the angle lies below 0 or at or above
// fullTurn. An angle within one turn of [0, fullTurn) ends up inside it; the
// simulation's angles never stray further, and wrapping only once keeps
// every result as the game has always computed it.
inline double wrapOnce(double a, double fullTurn) {
    if (a < 0) {
        a += fullTurn;
    } else if (a >= fullTurn) {
        a -= fullTurn;
    }
    return a;
}
inline double wrapRadians(double a) {
    return wrapOnce(a, kTwoPi);
}
inline double wrapDegrees(double a) {
    return wrapOnce(a, 360.0);
}
// Whole degrees, one turn at most (a heading after one turn step).
inline int wrapDegreesOnce(int h) {
    if (h >= 360) {
        h -= 360;
    } else if (h < 0) {
        h += 360;
    }
    return h;
}
// Any whole number of degrees into 0..359 (headings read from outside
// files, which may be anything).
inline int wrapDegreesAny(int h) {
    return ((h % 360) + 360) % 360;
}

// ---- distance ----

inline double distanceOf(double dx, double dy) {
    return std::sqrt(dx * dx + dy * dy);
}

// ---- terrain ----

// Index into the terrain map (column-major, kMapCells x kMapCells) of the
// cell holding map point (x, y); points outside 0..kFieldSize are taken at
// the nearest edge.
inline std::size_t terrainCellIndex(int x, int y) {
    const int i = std::clamp(x, 0, kFieldSize) / kTerrainCellSize;
    const int j = std::clamp(y, 0, kFieldSize) / kTerrainCellSize;
    return static_cast<std::size_t>(i * kMapCells + j);
}

// ---- the map view ----

// The view origin on one axis kept on the field: not below 0, and the view
// (viewSize units) not past the far edge. The far edge wins when the view is
// larger than the field.
inline std::int16_t clampViewOrigin(std::int64_t origin, std::int64_t viewSize) {
    if (origin < 0) origin = 0;
    if (origin > kFieldSize - viewSize) origin = kFieldSize - viewSize;
    return static_cast<std::int16_t>(origin);
}
// The view origin on one axis that centres the view on `centre`.
inline std::int16_t viewOriginCentredOn(int centre, std::int32_t viewSize) {
    return clampViewOrigin(static_cast<std::int64_t>(centre - viewSize / 2), viewSize);
}

// The map view's size in the panel that holds it: a frame of 5 units across
// and 8 down, at least 10 and at most the whole field.
inline int mapViewWidth(int panelWidth) {
    return std::clamp(panelWidth - 5, 10, kFieldSize);
}
inline int mapViewHeight(int panelHeight) {
    return std::clamp(panelHeight - 8, 10, kFieldSize);
}

}  // namespace qel
