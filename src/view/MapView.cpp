// The tactical map: terrain cells, ship dots, shots, batteries, unit boxes
// and the tracking coordinates, drawn into bitmap 1 at one map unit per pixel.
#include "view/MapView.h"

#include <cmath>

#include "platform/Canvas.h"
#include "sim/Fire.h"
#include "sim/Values.h"
#include "state/Geometry.h"

namespace qel::view {

using platform::Canvas;

namespace {

// Direct pixel access for the hot drawing (thousands of dots per tick).
struct Pixels {
    explicit Pixels(QImage& img)
        : base(reinterpret_cast<QRgb*>(img.bits())),
          stride(static_cast<int>(img.bytesPerLine() / 4)),
          w(img.width()),
          h(img.height()) {}
    void set(int x, int y, QRgb c) {
        if (static_cast<unsigned>(x) < static_cast<unsigned>(w) &&
            static_cast<unsigned>(y) < static_cast<unsigned>(h))
            base[y * stride + x] = c;
    }
    // l..r-1, t..b-1, clipped.
    void fill(int l, int t, int r, int b, QRgb c) {
        if (l < 0) l = 0;
        if (t < 0) t = 0;
        if (r > w) r = w;
        if (b > h) b = h;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) base[y * stride + x] = c;
    }
    QRgb* base;
    int stride, w, h;
};

QRgb sideUnitColour(const GameState& g, const BitmapStore& pal, int side, int slot) {
    if (side == 1) return pal.colour(kEnemyUnit);
    if (slot == g.selectedSlot && g.blinkPhase >= 1) return pal.colour(kOwnSelected);
    return pal.colour(kOwnUnit);
}

QString unitLabel(int slot) {
    if (slot == 0) return QStringLiteral(" F ");
    if (slot <= 4) return QStringLiteral(" %1 ").arg(slot);
    return QStringLiteral(" B%1 ").arg(slot - 4);
}

}  // namespace

void drawTerrain(const GameState& g, BitmapStore& pal) {
    QImage& img = pal.image(view::Image::Map);
    if (img.isNull()) return;
    Canvas c(img);
    c.setPen(pal.colour(kMapGrid));
    QRgb brush = pal.spaceTones[0];
    c.setBrush(brush);
    const int ox = g.viewX % 100, oy = g.viewY % 100;
    const int col0 = g.viewX / kTerrainCellSize, row0 = g.viewY / kTerrainCellSize;
    for (int i = 0; i <= g.viewWidth / kTerrainCellSize + 1; ++i) {
        for (int j = 0; j <= g.viewHeight / kTerrainCellSize + 1; ++j) {
            const int col = col0 + i, row = row0 + j;
            if (col >= 0 && col <= 20 && row >= 0 && row <= 20) {
                const int t = g.stageMap[static_cast<size_t>(col * kMapCells + row)];
                if (t <= 4 && pal.spaceTones[static_cast<size_t>(t)] != brush) {
                    brush = pal.spaceTones[static_cast<size_t>(t)];
                    c.setBrush(brush);
                }
            }
            c.rectangle(100 * i - ox, 100 * j - oy, 100 * (i + 1) - ox + 1, 100 * (j + 1) - oy + 1);
        }
    }
}

void drawShips(const GameState& g, BitmapStore& pal) {
    QImage& img = pal.image(view::Image::Map);
    if (img.isNull()) return;
    Pixels px(img);
    for (int side = 0; side < kSides; ++side) {
        for (int slot = 0; slot < kFleetSlots; ++slot) {
            const UnitRecord& u = g.unit(side, slot);
            if (u.inUse() != 1) continue;
            const QRgb colour = sideUnitColour(g, pal, side, slot);
            const int n = std::min<int>(u.shipCount(), kMaxShips);
            for (int k = 1; k <= n; ++k) {
                const ShipRecord& s = u.shipAt(k);
                const int sx = s.x() + s.jitterX() - g.viewX, sy = s.y() + s.jitterY() - g.viewY;
                px.fill(sx - 1, sy - 1, sx + 1, sy + 1, colour);
            }
        }
    }
}

void drawShot(BitmapStore& pal, int fromX, int fromY, int toX, int toY, int side, int targetSlot, int phase) {
    QImage* img = &pal.image(view::Image::Map);
    if (!img || img->isNull()) return;
    Pixels px(*img);
    // A line wholly beside the picture leaves no pixel in it.
    const bool outside = (fromX < 0 && toX < 0) || (fromY < 0 && toY < 0) || (fromX >= px.w && toX >= px.w) ||
                         (fromY >= px.h && toY >= px.h);
    if ((fromX != toX || fromY != toY) && !outside) {
        const QRgb c = pal.colour(side == 0 ? kOwnShotLine : kEnemyShotLine);
        platform::forEachLinePoint(fromX, fromY, toX, toY, [&](int x, int y) { px.set(x, y, c); });
    }
    if ((phase == 1 || phase == 2) && isFleetSlot(targetSlot)) {
        // Outline and fill in one colour: a 4 x 4 mark.
        px.fill(toX - 1, toY - 1, toX + 3, toY + 3, pal.colour(side == 0 ? kEnemyFlash : kOwnFlash));
    }
}

void drawBatteries(const GameState& g, BitmapStore& pal, const BatteryFlags& hit, const BatteryFlags& flash,
                   bool detailedMapInfo) {
    QImage& img = pal.image(view::Image::Map);
    if (img.isNull()) return;
    {
        Canvas c(img);
        c.setFont(platform::gameFont(12, true));
        for (int side = 0; side < kSides; ++side) {
            for (int slot = 5; slot < kSlots; ++slot) {
                const UnitRecord& u = g.unit(side, slot);
                if (u.inUse() != 1) continue;
                const int b = slot - 4;
                const bool isHit = hit[static_cast<size_t>(side)][static_cast<size_t>(b)];
                const bool isFlash = isHit && flash[static_cast<size_t>(side)][static_cast<size_t>(b)];
                c.setBrush(pal.colour(side == 0 ? kOwnRange : kEnemyRange));
                c.setPen(pal.colour(isFlash ? (side == 0 ? kOwnFlash : kEnemyFlash)
                                            : (side == 0 ? kOwnUnit : kEnemyUnit)));
                const int cx = u.x() - g.viewX, cy = u.y() - g.viewY;
                c.ellipse(cx - 8, cy - 8, cx + 7, cy + 7);
                if (detailedMapInfo) {
                    const long d = remainingDurability(u);
                    c.clearBrush();
                    c.setTextColour(isHit ? kWhite : kGrey);
                    c.textOut(cx + 3, cy - 21, QString::number(d));
                }
            }
        }
    }
    drawUnitInfo(g, pal, detailedMapInfo);
    drawCoordinates(g, pal);
}

int unitBoxHalfSize(int slot, int shipCount) {
    if (isBatterySlot(slot)) return 40;
    int a = roundToInt(std::sqrt(static_cast<double>(std::max(shipCount, 0))) * 3.5);
    return a < 20 ? 20 : a;
}

void drawUnitInfo(const GameState& g, BitmapStore& pal, bool detailedMapInfo) {
    if (!detailedMapInfo) return;
    QImage& img = pal.image(view::Image::Map);
    if (img.isNull()) return;
    Canvas c(img);
    c.setFont(platform::gameFont(12, true));
    for (int side = 0; side < kSides; ++side) {
        for (int k = 0; k < kSlots; ++k) {
            int slot = k;
            // The selected own fleet is drawn last: its entry swaps with slot 9's.
            if (side == 0 && g.selectedSlot < kSlots) {
                if (k == g.selectedSlot)
                    slot = 9;
                else if (k == 9)
                    slot = g.selectedSlot;
            }
            const UnitRecord& u = g.unit(side, slot);
            if (u.inUse() == 0) continue;
            const QRgb colour = pal.colour(side == 0 ? kOwnRange : kEnemyRange);
            const int cx = u.x() - g.viewX, cy = u.y() - g.viewY;
            const int a = unitBoxHalfSize(slot, u.shipCount());
            c.setPen(colour);
            c.clearBrush();
            c.rectangle(cx - a, cy - a, cx + a + 1, cy + a + 1);
            c.setBrush(colour);
            c.setTextColour(kWhite);
            c.textOut(cx - a, cy - a + 1, unitLabel(slot));
            c.clearBrush();
            const int r = rangeOf(slot);
            c.ellipse(cx - r, cy - r, cx + r, cy + r);
        }
    }
}

void drawCoordinates(const GameState& g, BitmapStore& pal) {
    if (g.tracking != 1 || g.selectedSlot >= kSlots) return;
    const UnitRecord& u = g.unit(0, g.selectedSlot);
    if (u.inUse() != 1) return;
    QImage& img = pal.image(view::Image::Map);
    if (img.isNull()) return;
    Canvas c(img);
    c.setFont(platform::gameFont(12, false));
    c.clearBrush();
    c.setTextColour(pal.shadeRamps[3][15]);
    c.textOut(g.viewWidth - 81, g.viewHeight - 18, QString::asprintf("X%.4d Y%.4d", u.x(), u.y()));
}

}  // namespace qel::view
