// The radar: the whole 2000 x 2000 field at one pixel to ten map units, with
// the map view's rectangle, every fleet as a triangle along its heading and
// every battery as a small circle.
#include <cmath>

#include "platform/Canvas.h"
#include "view/Drawing.h"

namespace qel::view {

using platform::Canvas;

void drawRadarBackground(GameState& g, TPal& pal) {
    QImage& img = *pal.Bitmap(5);
    if (img.isNull()) return;
    Canvas c(img);
    c.setPen(pal.colour(kRadarGrid));
    // The radar shows each non-empty cell one tone brighter than the map.
    static const int tone[5] = {0, 2, 3, 4, 5};
    QRgb brush = pal.spaceTones[0];
    c.setBrush(brush);
    for (int i = 0; i <= 20; ++i) {
        for (int j = 0; j <= 20; ++j) {
            const int t = g.stageMap[static_cast<size_t>(i * kMapCells + j)];
            if (t <= 4) {
                brush = pal.spaceTones[static_cast<size_t>(tone[t])];
                c.setBrush(brush);
            }
            c.rectangle(200 * i / 20, 200 * j / 20, 200 * (i + 1) / 20 + 1, 200 * (j + 1) / 20 + 1);
        }
    }
}

Triangle fleetTriangle(const GameState& g, int side, int slot) {
    const UnitRecord& u = g.unit(side, slot);
    Triangle t;
    t.cx = toRadar(u.x());
    t.cy = toRadar(u.y());
    const double th = u.heading() * M_PI / 180.0;
    const int n = u.shipCount() / 100;
    const double local[3][2] = {{0, 5.0 + n}, {2.0 + n, -2.0 - n}, {-2.0 - n, -2.0 - n}};
    const double cs = std::cos(th), sn = std::sin(th);
    for (int i = 0; i < 3; ++i) {
        const double px = local[i][0], py = local[i][1];
        t.points[static_cast<size_t>(i)] = QPoint(static_cast<int>(std::nearbyint(px * cs - py * sn)) + t.cx,
                                                  static_cast<int>(std::nearbyint(px * sn + py * cs)) + t.cy);
    }
    return t;
}

void drawRadar(GameState& g, TPal& pal, bool detailedMapInfo) {
    QImage& img = *pal.Bitmap(2);
    QImage* bg = pal.Bitmap(5);
    if (img.isNull()) return;
    Canvas c(img);
    if (bg && !bg->isNull()) c.copyFrom(*bg, QRect(0, 0, 200, 200), QPoint(0, 0));
    if (detailedMapInfo) {
        c.clearBrush();
        for (int side = 0; side < kSides; ++side)
            for (int slot = 0; slot < kSlots; ++slot) {
                const UnitRecord& u = g.unit(side, slot);
                if (u.inUse() != 1) continue;
                c.setPen(pal.colour(side == 0 ? kOwnRange : kEnemyRange));
                const int r = isFleetSlot(slot) ? kFleetRange : kBatteryRange;
                c.ellipse(toRadar(u.x() - r), toRadar(u.y() - r), toRadar(u.x() + r), toRadar(u.y() + r));
            }
    }
    const int w = g.viewWidth * 200 / 2000, h = g.viewHeight * 200 / 2000;
    const int rx = toRadar(g.viewX), ry = toRadar(g.viewY);
    c.setPen(kSilver);
    c.clearBrush();
    c.rectangle(rx, ry, rx + w + 1, ry + h + 1);

    g.blinkPhase = static_cast<std::uint8_t>(g.blinkPhase + 1);
    if (g.blinkPhase > 1) g.blinkPhase = 0;
    if (g.paused == 1) g.blinkPhase = 1;

    c.setFont(platform::gameFont(12, true));
    drawRadarUnits(c, g, pal, {QPoint(0, 0), true, kWhite});
}

void drawRadarUnits(Canvas& c, const GameState& g, const TPal& pal, const RadarUnitsStyle& style) {
    const int ox = style.offset.x(), oy = style.offset.y();
    c.setTextColour(style.textColour);
    for (int side = 0; side < kSides; ++side) {
        for (int slot = 0; slot < kFleetSlots; ++slot) {
            const UnitRecord& u = g.unit(side, slot);
            if (u.inUse() != 1) continue;
            const bool lit = style.blinkSelected && slot == g.selectedSlot && g.blinkPhase >= 1;
            QRgb colour = pal.colour(side == 1 ? kEnemyUnit : lit ? kOwnSelected : kOwnUnit);
            c.setPen(colour);
            c.setBrush(colour);
            Triangle t = fleetTriangle(g, side, slot);
            for (QPoint& p : t.points) p += style.offset;
            t.cx += ox;
            t.cy += oy;
            c.polygon(t.points.data(), 3);
            const int n = u.shipCount() / 101;
            c.clearBrush();
            c.setPen(kGrey);
            c.rectangle(t.cx - (n + 5) - 1, t.cy - (n + 5) - 1, t.cx + (n + 5) + 1, t.cy + (n + 5) + 1);
            c.textOut(t.cx + n + 3, t.cy + n + 3, slot == 0 ? QStringLiteral("F") : QString::number(slot));
        }
    }
    for (int side = 0; side < kSides; ++side) {
        for (int slot = 5; slot < kSlots; ++slot) {
            const UnitRecord& u = g.unit(side, slot);
            if (u.inUse() != 1) continue;
            c.setPen(pal.colour(side == 0 ? kOwnUnit : kEnemyUnit));
            c.setBrush(pal.colour(side == 0 ? kOwnRange : kEnemyRange));
            const int bx = toRadar(u.x()) + ox, by = toRadar(u.y()) + oy;
            c.ellipse(bx - 4, by - 4, bx + 5, by + 5);
            c.clearBrush();
            c.setPen(kGrey);
            c.rectangle(bx - 7, by - 7, bx + 7, by + 7);
            c.textOut(bx - 3, by + 5, QStringLiteral("B%1").arg(slot - 4));
        }
    }
}

QPoint radarDragOrigin(const GameState& g, int rx, int ry) {
    const int w = g.viewWidth * 200 / 2000, h = g.viewHeight * 200 / 2000;
    int x = (rx - w / 2) * 10, y = (ry - h / 2) * 10;
    if (x < 0) x = 0;
    if (x > 2000 - g.viewWidth) x = 2000 - g.viewWidth;
    if (y < 0) y = 0;
    if (y > 2000 - g.viewHeight) y = 2000 - g.viewHeight;
    return {x, y};
}

}  // namespace qel::view
