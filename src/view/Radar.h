#pragma once
// The radar: the whole 2000 x 2000 field at one pixel to ten map units, drawn
// into bitmap 2 over its background in bitmap 5 (the terrain cells and their
// grid), with the map view's rectangle, every fleet as a triangle along its
// heading and every battery as a small circle.
#include <QImage>
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "state/GameState.h"
#include "view/BitmapStore.h"

namespace qel::platform {
class Canvas;
}

namespace qel::view {

inline int toRadar(int v) {
    return v * 200 / kFieldSize;
}

// The terrain cells one tone brighter than the map, with the grid, into
// bitmap 5. Depends only on the cells, the palette and the bitmap's size.
void drawRadarBackground(const GameState& g, BitmapStore& pal);
// Bitmap 5 copied into bitmap 2 and the moving parts drawn over it, every
// call from scratch (the reference for RadarPainter).
void drawRadar(const GameState& g, BitmapStore& pal, bool detailedMapInfo);

struct Triangle {
    std::array<QPoint, 3> points;  // tip, right, left
    int cx = 0, cy = 0;
};
Triangle fleetTriangle(const GameState& g, int side, int slot);

// Drawings that look the same wherever they are put (the unit labels, the
// battery discs and the fleet triangles), made once as lists of pixels and
// then stamped. A drawing
// with a pixel that is not wholly opaque is never stamped: it is drawn again
// each time, so the stamped picture is always the drawn one.
class RadarStamps {
public:
    struct Pixel {
        std::int16_t dx, dy;
        QRgb colour;
    };
    struct Stamp {
        bool usable = false;
        std::vector<Pixel> pixels;
    };
    // The label text at its top-left (x, y) in the font the canvas holds.
    const Stamp& label(const QString& text, QRgb colour);
    // The battery disc around (0, 0): ellipse (-4, -4)..(5, 5).
    const Stamp& disc(QRgb pen, QRgb brush);
    // A fleet triangle with these corners around (0, 0), outline and inside
    // in one colour.
    const Stamp& triangle(const std::array<QPoint, 3>& corners, QRgb colour);
    static void stamp(QImage& img, const Stamp& s, int x, int y);
    void clear();

private:
    std::map<std::pair<QString, QRgb>, Stamp> labels_;
    std::map<std::pair<QRgb, QRgb>, Stamp> discs_;
    std::map<std::array<std::int64_t, 7>, Stamp> triangles_;
};

// The units as the radar shows them, shifted by offset: fleets as triangles
// along their heading with a grey box and a label ("F" or the slot number),
// batteries as small circles with a box and "B1".."B5". The selected own
// fleet blinks only when blinkSelected is set. The caller sets the font
// (gameFont(12, true) when stamps are given).
struct RadarUnitsStyle {
    QPoint offset;
    bool blinkSelected = true;
    QRgb textColour = kWhite;
};
void drawRadarUnits(platform::Canvas& c, const GameState& g, const BitmapStore& pal, const RadarUnitsStyle& style,
                    RadarStamps* stamps = nullptr);

// The radar as the window draws it each tick: the background is drawn into
// bitmap 5 only when what it shows changed (the terrain cells, the space
// tones, the grid colour, the bitmap's size, or another drawing into bitmap
// 5), then copied into bitmap 2 with the moving parts over it. The pixels are
// those of drawRadarBackground followed by drawRadar.
class RadarPainter {
public:
    void draw(const GameState& g, BitmapStore& pal, bool detailedMapInfo);
    // How many times the background was drawn (for tests).
    int backgroundDraws() const { return backgroundDraws_; }

private:
    struct BackgroundInputs {
        std::array<std::uint8_t, kMapCells * kMapCells> cells{};
        std::array<QRgb, 7> tones{};
        QRgb grid = 0;
        int width = 0, height = 0;
        qint64 imageKey = 0;  // bitmap 5 as this painter left it
        bool operator==(const BackgroundInputs&) const = default;
    };
    std::optional<BackgroundInputs> drawn_;
    RadarStamps stamps_;
    int backgroundDraws_ = 0;
};

// The view origin for a radar point under the cursor (drag arithmetic).
QPoint radarDragOrigin(const GameState& g, int rx, int ry);

}  // namespace qel::view
