// The tactical map: terrain cells, ship dots, shots, batteries, unit boxes
// and the tracking coordinates, drawn into bitmap 1 at one map unit per pixel.
// Every drawing takes an optional Overdraw: the places it wrote, so that the
// map painter can put the terrain back under exactly those pixels.
#include "view/MapView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/Canvas.h"
#include "sim/Fire.h"
#include "sim/Values.h"
#include "state/Geometry.h"

namespace qel::view {

using platform::Canvas;

// What a frame drew over the terrain: 2 x 2 dots and 4 x 4 marks wholly
// inside the picture by their top-left pixel, each as y << 16 | x, shot lines
// by their end points (walked again to put the terrain back under the same
// pixels: four numbers a line instead of one a pixel), and other rectangles
// clipped to the picture. covered counts the pixels.
struct MapPainter::Overdraw {
    // Packs a pixel position into one word, x in the low 16 bits and y in the high.
    // restoreOverdrawn unpacks it with & 0xFFFF and >> 16, so both coordinates must be
    // non-negative and below 65536.
    static std::uint32_t at(int x, int y) {
        return static_cast<std::uint32_t>(y) << 16 | static_cast<std::uint32_t>(x);
    }
    std::vector<std::uint32_t> dots;
    std::vector<std::uint32_t> marks;
    struct Line {
        int fromX, fromY, toX, toY;
    };
    std::vector<Line> lines;
    std::vector<QRect> areas;
    // Counts only the pixels of areas and lines. restoreOverdrawn adds 4 per dot and 16 per mark
    // from the list sizes.
    long covered = 0;
    // The picture's size, set by MapPainter::begin before each drawing and used by area to clip.
    int width = 0, height = 0;
    // width and height are kept, since they follow the image and not the frame.
    void clear() {
        dots.clear();
        marks.clear();
        lines.clear();
        areas.clear();
        covered = 0;
    }
    // Clips (l, t, w, h) to the picture and drops the rectangle when nothing is left. For example,
    // l = -3 with w = 10 on a 100-wide picture keeps columns 0..6 and adds 7 per row to covered.
    void area(int l, int t, int w, int h) {
        int r = l + w, b = t + h;
        if (l < 0) l = 0;
        if (t < 0) t = 0;
        if (r > width) r = width;
        if (b > height) b = height;
        if (l >= r || t >= b) return;
        areas.push_back(QRect(l, t, r - l, b - t));
        covered += static_cast<long>(r - l) * (b - t);
    }
    void area(const QRect& q) { area(q.x(), q.y(), q.width(), q.height()); }
};

namespace {

using Overdraw = MapPainter::Overdraw;

// Direct pixel access for the hot drawing (thousands of dots per tick).
struct Pixels {
    // Assumes 32 bits per pixel. The stride is counted in pixels, not bytes.
    explicit Pixels(QImage& img)
        : base(reinterpret_cast<QRgb*>(img.bits())),
          stride(static_cast<int>(img.bytesPerLine() / 4)),
          w(img.width()),
          h(img.height()) {}
    Pixels(QRgb* b, int s, int width, int height) : base(b), stride(s), w(width), h(height) {}
    // The unsigned comparison also rejects negative x or y, which wrap to large values.
    bool inside(int x, int y) const {
        return static_cast<unsigned>(x) < static_cast<unsigned>(w) &&
               static_cast<unsigned>(y) < static_cast<unsigned>(h);
    }
    void set(int x, int y, QRgb c) {
        if (inside(x, y)) base[y * stride + x] = c;
    }
    // l..r-1, t..b-1, clipped.
    void fill(int l, int t, int r, int b, QRgb c) {
        if (l < 0) l = 0;
        if (t < 0) t = 0;
        if (r > w) r = w;
        if (b > h) b = h;
        // An empty range after clipping writes nothing, because the loops do not run.
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) base[y * stride + x] = c;
    }
    QRgb* base;
    int stride, w, h;
};

// Enemy units always take the enemy colour. Only the selected own fleet changes colour, taking the
// selected colour while blinkPhase is 1 or more.
QRgb sideUnitColour(const GameState& g, const BitmapStore& pal, int side, int slot) {
    if (side == 1) return pal.colour(kEnemyUnit);
    if (slot == g.selectedSlot && g.blinkPhase >= 1) return pal.colour(kOwnSelected);
    return pal.colour(kOwnUnit);
}

// Slot 0 shows F, slots 1..4 their number, and slots from 5 on show B1, B2 and so on. For example,
// slot 7 gives " B3 ".
QString unitLabel(int slot) {
    if (slot == 0) return QStringLiteral(" F ");
    if (slot <= 4) return QStringLiteral(" %1 ").arg(slot);
    return QStringLiteral(" B%1 ").arg(slot - 4);
}

// ---- where the painter drawings go (recorded generously: restoring a
// terrain pixel that was never covered costs a copy, never a wrong pixel)

// Text put by Canvas::textOut at (x, y) in font: its background box and every
// glyph's ink.
void recordText(Overdraw* rec, const QFont& font, int x, int y, const QString& text) {
    // The box is the text's advance by its height, joined with the ink's bounding box placed on
    // the baseline. It is then widened by 3 pixels on every side to take glyphs that reach past
    // both.
    if (!rec) return;
    const QFontMetrics fm(font);
    QRect r(x, y, std::max(fm.horizontalAdvance(text), 1), std::max(fm.height(), 1));
    r = r.united(fm.boundingRect(text).translated(x, y + fm.ascent()));
    rec->area(r.adjusted(-3, -3, 3, 3));
}

// An outline rectangle (l, t, r, b): its four edges.
void recordFrame(Overdraw* rec, int l, int t, int r, int b) {
    if (!rec) return;
    // Each edge is recorded as a band three pixels wide reaching one pixel outside the rectangle,
    // so the outline is covered whichever pixel it lands on.
    rec->area(l - 1, t - 1, r - l + 2, 3);
    rec->area(l - 1, b - 2, r - l + 2, 3);
    rec->area(l - 1, t - 1, 3, b - t + 2);
    rec->area(r - 2, t - 1, 3, b - t + 2);
}

// An outline ellipse (l, t, r, b) without a brush: bands of a few rows, each
// covering the outline's span on the left and on the right.
void recordEllipseOutline(Overdraw* rec, int l, int t, int r, int b) {
    if (!rec) return;
    const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
    const double rx = (r - 1 - l) / 2.0, ry = (b - 1 - t) / 2.0;
    // Ellipses with a radius under 8 are recorded as their whole box plus 2 pixels all round.
    if (rx < 8 || ry < 8) {
        rec->area(l - 2, t - 2, r - l + 4, b - t + 4);
        return;
    }
    constexpr int kBand = 8, kMargin = 3;
    auto halfWidthAt = [&](double dy) {
        const double q = 1 - (dy / ry) * (dy / ry);
        return q <= 0 ? 0.0 : rx * std::sqrt(q);
    };
    // Walks the rows in bands of 8. In each band, the outline lies between the half-width at the
    // band's row nearest the centre and the half-width at its farthest row, so only those two
    // strips are recorded, on the left and on the right.
    for (int y0 = t - kMargin; y0 < b + kMargin; y0 += kBand) {
        const int y1 = std::min(y0 + kBand, b + kMargin);  // rows y0..y1-1
        // The rows' distances from the centre, widened by the margin.
        const double d0 = y0 - cy, d1 = (y1 - 1) - cy;
        // nearest is 0 when the band straddles the centre row, where the ellipse is at its widest.
        double nearest = (d0 <= 0 && d1 >= 0) ? 0 : std::min(std::fabs(d0), std::fabs(d1));
        double farthest = std::max(std::fabs(d0), std::fabs(d1));
        nearest = std::max(nearest - kMargin, 0.0);
        farthest += kMargin;
        const double outer = halfWidthAt(nearest), inner = halfWidthAt(farthest);
        const int xo = static_cast<int>(std::ceil(outer)) + kMargin;
        const int xi = std::max(static_cast<int>(std::floor(inner)) - kMargin, 0);
        const int left = static_cast<int>(std::floor(cx)) - xo, right = static_cast<int>(std::ceil(cx)) + xo;
        const int innerLeft = static_cast<int>(std::ceil(cx)) - xi,
                  innerRight = static_cast<int>(std::floor(cx)) + xi;
        // Near the top and bottom the inner half-width shrinks to 0, so the band is recorded as
        // one rectangle.
        if (innerLeft >= innerRight) {
            rec->area(QRect(QPoint(left, y0), QPoint(right, y1 - 1)));
        } else {
            rec->area(QRect(QPoint(left, y0), QPoint(innerLeft, y1 - 1)));
            rec->area(QRect(QPoint(innerRight, y0), QPoint(right, y1 - 1)));
        }
    }
}

// Draws every cell that meets the view, plus one more column and row, shifted by the view origin
// modulo 100. For example, viewX = 250 puts the first rectangle's left edge at x = -50.
void paintTerrain(const MapTerrainView& g, const BitmapStore& pal, QImage& img) {
    Canvas c(img);
    c.setPen(pal.colour(kMapGrid));
    QRgb brush = pal.spaceTones[0];
    c.setBrush(brush);
    const int ox = g.viewX % 100, oy = g.viewY % 100;
    const int col0 = g.viewX / kTerrainCellSize, row0 = g.viewY / kTerrainCellSize;
    for (int i = 0; i <= g.viewWidth / kTerrainCellSize + 1; ++i) {
        for (int j = 0; j <= g.viewHeight / kTerrainCellSize + 1; ++j) {
            const int col = col0 + i, row = row0 + j;
            // A cell outside the 21 x 21 map, or with a tone above 4, keeps whatever brush the
            // previous cell left.
            if (col >= 0 && col <= 20 && row >= 0 && row <= 20) {
                const int t = g.cells[static_cast<size_t>(col * kMapCells + row)];
                // The brush changes only when the tone differs, so runs of equal cells reuse it.
                if (t <= 4 && pal.spaceTones[static_cast<size_t>(t)] != brush) {
                    brush = pal.spaceTones[static_cast<size_t>(t)];
                    c.setBrush(brush);
                }
            }
            // Each rectangle ends one pixel past the next cell's start, so neighbouring outlines
            // overlap on one shared line.
            c.rectangle(100 * i - ox, 100 * j - oy, 100 * (i + 1) - ox + 1, 100 * (j + 1) - oy + 1);
        }
    }
}

// Writes 2 x 2 dots straight into the pixels. Dots wholly inside take a fast path and are recorded
// as one packed word each; the others are clipped and recorded as areas.
void paintShips(const ShipDots& dots, QImage& img, Overdraw* rec) {
    Pixels px(img);
    const int stride = px.stride;
    const std::int32_t* xy = dots.xy.data();
    for (const ShipDots::Run& run : dots.runs) {
        const QRgb colour = run.colour;
        for (int k = 0; k < run.count; ++k, xy += 2) {
            const int sx = xy[0], sy = xy[1];
            // The dot covers sx-1..sx, sy-1..sy.
            if (static_cast<unsigned>(sx - 1) < static_cast<unsigned>(px.w - 1) &&
                static_cast<unsigned>(sy - 1) < static_cast<unsigned>(px.h - 1)) {
                const int at = (sy - 1) * stride + (sx - 1);
                QRgb* p = px.base + at;
                p[0] = colour;
                p[1] = colour;
                p[stride] = colour;
                p[stride + 1] = colour;
                // The packed form relies on the dot's top-left pixel and its neighbours being
                // inside, which the test above ensures.
                if (rec) rec->dots.push_back(Overdraw::at(sx - 1, sy - 1));
            } else {
                px.fill(sx - 1, sy - 1, sx + 1, sy + 1, colour);
                if (rec) rec->area(sx - 1, sy - 1, 2, 2);
            }
        }
    }
}

// Pixels is taken by value, so drawShot can pass the pointers it keeps across many calls.
void paintShot(const BitmapStore& pal, Pixels px, int fromX, int fromY, int toX, int toY, int side,
               int targetSlot, int phase, Overdraw* rec) {
    // A line wholly beside the picture leaves no pixel in it.
    const bool outside = (fromX < 0 && toX < 0) || (fromY < 0 && toY < 0) || (fromX >= px.w && toX >= px.w) ||
                         (fromY >= px.h && toY >= px.h);
    // A zero-length shot draws no line but may still draw the hit mark.
    if ((fromX != toX || fromY != toY) && !outside) {
        const QRgb c = pal.colour(side == 0 ? kOwnShotLine : kEnemyShotLine);
        // A recorded line is walked again by restoreOverdrawn with the same point generator, so
        // exactly the pixels written here are put back.
        if (rec) {
            platform::forEachLinePoint(fromX, fromY, toX, toY, [&](int x, int y) {
                if (px.inside(x, y)) px.base[y * px.stride + x] = c;
            });
            rec->lines.push_back({fromX, fromY, toX, toY});
            // The length along the longer axis stands for the line's pixel count in the full-copy
            // test.
            rec->covered += std::max(std::abs(toX - fromX), std::abs(toY - fromY));
        } else {
            platform::forEachLinePoint(fromX, fromY, toX, toY, [&](int x, int y) { px.set(x, y, c); });
        }
    }
    // Marks appear only in phases 1 and 2 and only on fleet slots. The colour is the target's
    // side: a shot from side 0 flashes in the enemy flash colour.
    if ((phase == 1 || phase == 2) && isFleetSlot(targetSlot)) {
        // Outline and fill in one colour: a 4 x 4 mark.
        const QRgb c = pal.colour(side == 0 ? kEnemyFlash : kOwnFlash);
        // Only the recording path takes the fast route. A mark with toX - 1 in 0..w-4 and toY - 1
        // in 0..h-4 is written directly and packed; any other mark is clipped and recorded as an
        // area.
        if (rec && static_cast<unsigned>(toX - 1) < static_cast<unsigned>(px.w - 3) &&
            static_cast<unsigned>(toY - 1) < static_cast<unsigned>(px.h - 3)) {
            const int at = (toY - 1) * px.stride + (toX - 1);
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k) px.base[at + r * px.stride + k] = c;
            rec->marks.push_back(Overdraw::at(toX - 1, toY - 1));
        } else {
            px.fill(toX - 1, toY - 1, toX + 3, toY + 3, c);
            if (rec) rec->area(toX - 1, toY - 1, 4, 4);
        }
    }
}

void paintUnitInfo(const MapLabels& g, const BitmapStore& pal, QImage& img, bool detailedMapInfo,
                   Overdraw* rec) {
    if (!detailedMapInfo) return;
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
            const MapLabels::Unit& u = g.units[static_cast<size_t>(side)][static_cast<size_t>(slot)];
            if (u.inUse == 0) continue;
            const QRgb colour = pal.colour(side == 0 ? kOwnRange : kEnemyRange);
            // Unit positions are map units at one per pixel, shifted by the view origin.
            const int cx = u.x - g.viewX, cy = u.y - g.viewY;
            const int a = unitBoxHalfSize(slot, u.shipCount);
            c.setPen(colour);
            c.clearBrush();
            c.rectangle(cx - a, cy - a, cx + a + 1, cy + a + 1);
            recordFrame(rec, cx - a, cy - a, cx + a + 1, cy + a + 1);
            // The brush set for the label is cleared again before the range circle, which is drawn
            // and recorded as an outline only.
            c.setBrush(colour);
            c.setTextColour(kWhite);
            const QString label = unitLabel(slot);
            c.textOut(cx - a, cy - a + 1, label);
            recordText(rec, platform::gameFont(12, true), cx - a, cy - a + 1, label);
            c.clearBrush();
            const int r = rangeOf(slot);
            c.ellipse(cx - r, cy - r, cx + r, cy + r);
            recordEllipseOutline(rec, cx - r, cy - r, cx + r, cy + r);
        }
    }
}

void paintCoordinates(const MapLabels& g, const BitmapStore& pal, QImage& img, Overdraw* rec) {
    // The coordinates show only while tracking is 1 and the selected own unit is a valid slot that
    // is in use.
    if (g.tracking != 1 || g.selectedSlot < 0 || g.selectedSlot >= kSlots) return;
    const MapLabels::Unit& u = g.units[0][static_cast<size_t>(g.selectedSlot)];
    if (u.inUse != 1) return;
    Canvas c(img);
    c.setFont(platform::gameFont(12, false));
    c.clearBrush();
    c.setTextColour(pal.shadeRamps[3][15]);
    // The format pads each coordinate with zeros to four digits. For example, x = 57, y = 1234
    // reads "X0057 Y1234".
    const QString text = QString::asprintf("X%.4d Y%.4d", u.x, u.y);
    c.textOut(g.viewWidth - 81, g.viewHeight - 18, text);
    recordText(rec, platform::gameFont(12, false), g.viewWidth - 81, g.viewHeight - 18, text);
}

void paintBatteries(const MapLabels& g, const BitmapStore& pal, QImage& img, const BatteryFlags& hit,
                    const BatteryFlags& flash, bool detailedMapInfo, Overdraw* rec) {
    {
        Canvas c(img);
        c.setFont(platform::gameFont(12, true));
        for (int side = 0; side < kSides; ++side) {
            // Slots from 5 on are batteries, numbered b = slot - 4 to index the per-battery flags.
            for (int slot = 5; slot < kSlots; ++slot) {
                const MapLabels::Unit& u = g.units[static_cast<size_t>(side)][static_cast<size_t>(slot)];
                if (u.inUse != 1) continue;
                const int b = slot - 4;
                const bool isHit = hit[static_cast<size_t>(side)][static_cast<size_t>(b)];
                // A battery flashes only when it was also hit; a flash flag without a hit is
                // ignored.
                const bool isFlash = isHit && flash[static_cast<size_t>(side)][static_cast<size_t>(b)];
                c.setBrush(pal.colour(side == 0 ? kOwnRange : kEnemyRange));
                c.setPen(pal.colour(isFlash ? (side == 0 ? kOwnFlash : kEnemyFlash)
                                            : (side == 0 ? kOwnUnit : kEnemyUnit)));
                const int cx = u.x - g.viewX, cy = u.y - g.viewY;
                c.ellipse(cx - 8, cy - 8, cx + 7, cy + 7);
                // Recorded 2 pixels beyond the ellipse's box on each side.
                if (rec) rec->area(cx - 10, cy - 10, 19, 19);
                if (detailedMapInfo) {
                    const long d = u.durability;
                    c.clearBrush();
                    // The durability is white for a battery hit since the last drawing and grey
                    // otherwise.
                    c.setTextColour(isHit ? kWhite : kGrey);
                    const QString text = QString::number(d);
                    c.textOut(cx + 3, cy - 21, text);
                    recordText(rec, platform::gameFont(12, true), cx + 3, cy - 21, text);
                }
            }
        }
    }
    // Unit boxes and coordinates are drawn after the batteries, so they lie over them.
    paintUnitInfo(g, pal, img, detailedMapInfo, rec);
    paintCoordinates(g, pal, img, rec);
}

}  // namespace

// Copies v.cells.size() bytes of the stage map together with the view, so the terrain can be drawn
// and compared without the game state.
MapTerrainView MapTerrainView::of(const GameState& g) {
    MapTerrainView v;
    std::memcpy(v.cells.data(), g.stageMap.data(), v.cells.size());
    v.viewX = g.viewX;
    v.viewY = g.viewY;
    v.viewWidth = g.viewWidth;
    v.viewHeight = g.viewHeight;
    return v;
}

// Flattens every in-use fleet that has ships into a run of one colour and its ship positions
// relative to the view. paintShips can then write them without reading the game. Counts above
// kMaxShips are cut to kMaxShips.
void ShipDots::take(const GameState& g, const BitmapStore& pal) {
    runs.clear();
    xy.clear();
    for (int side = 0; side < kSides; ++side) {
        for (int slot = 0; slot < kFleetSlots; ++slot) {
            const UnitRecord& u = g.unit(side, slot);
            if (u.inUse() != 1) continue;
            const int n = std::min<int>(u.shipCount(), kMaxShips);
            if (n <= 0) continue;
            runs.push_back({sideUnitColour(g, pal, side, slot), n});
            const size_t at = xy.size();
            xy.resize(at + 2 * static_cast<size_t>(n));
            std::int32_t* out = xy.data() + at;
            // Ships are numbered from 1.
            for (int k = 1; k <= n; ++k, out += 2) {
                const ShipRecord& s = u.shipAt(k);
                out[0] = s.x() + s.jitterX() - g.viewX;
                out[1] = s.y() + s.jitterY() - g.viewY;
            }
        }
    }
}

// Copies position, ship count and battery durability for every slot, so labels can be painted
// without the game state. Durability is 0 for fleets and for batteries not in use.
void MapLabels::take(const GameState& g) {
    for (int side = 0; side < kSides; ++side) {
        for (int slot = 0; slot < kSlots; ++slot) {
            const UnitRecord& u = g.unit(side, slot);
            Unit& d = units[static_cast<size_t>(side)][static_cast<size_t>(slot)];
            d.inUse = u.inUse();
            d.x = u.x();
            d.y = u.y();
            d.shipCount = u.shipCount();
            d.durability = isBatterySlot(slot) && u.inUse() == 1 ? remainingDurability(u) : 0;
        }
    }
    viewX = g.viewX;
    viewY = g.viewY;
    viewWidth = g.viewWidth;
    viewHeight = g.viewHeight;
    selectedSlot = g.selectedSlot;
    tracking = g.tracking;
}

// These free functions draw straight into bitmap 1 with no record, and each returns early while
// the image is null.
void drawTerrain(const GameState& g, BitmapStore& pal) {
    QImage& img = pal.image(view::Image::Map);
    if (img.isNull()) return;
    paintTerrain(MapTerrainView::of(g), pal, img);
}

void drawShips(const GameState& g, BitmapStore& pal) {
    QImage& img = pal.image(view::Image::Map);
    if (img.isNull()) return;
    ShipDots dots;
    dots.take(g, pal);
    paintShips(dots, img, nullptr);
}

void drawShot(BitmapStore& pal, int fromX, int fromY, int toX, int toY, int side, int targetSlot, int phase) {
    QImage& img = pal.image(view::Image::Map);
    if (img.isNull()) return;
    paintShot(pal, Pixels(img), fromX, fromY, toX, toY, side, targetSlot, phase, nullptr);
}

void drawBatteries(const GameState& g, BitmapStore& pal, const BatteryFlags& hit, const BatteryFlags& flash,
                   bool detailedMapInfo) {
    QImage& img = pal.image(view::Image::Map);
    if (img.isNull()) return;
    MapLabels labels;
    labels.take(g);
    paintBatteries(labels, pal, img, hit, flash, detailedMapInfo, nullptr);
}

// Batteries use a fixed 40. A fleet grows with the square root of its ships, with a floor of 20:
// 100 ships give round(10 * 3.5) = 35, while 16 ships give 14 and so 20.
int unitBoxHalfSize(int slot, int shipCount) {
    if (isBatterySlot(slot)) return 40;
    int a = roundToInt(std::sqrt(static_cast<double>(std::max(shipCount, 0))) * 3.5);
    return a < 20 ? 20 : a;
}

void drawUnitInfo(const GameState& g, BitmapStore& pal, bool detailedMapInfo) {
    QImage& img = pal.image(view::Image::Map);
    if (img.isNull()) return;
    MapLabels labels;
    labels.take(g);
    paintUnitInfo(labels, pal, img, detailedMapInfo, nullptr);
}

void drawCoordinates(const GameState& g, BitmapStore& pal) {
    QImage& img = pal.image(view::Image::Map);
    if (img.isNull()) return;
    MapLabels labels;
    labels.take(g);
    paintCoordinates(labels, pal, img, nullptr);
}

// ---------------------------------------------------------------- MapPainter

MapPainter::MapPainter() : over_(std::make_unique<Overdraw>()) {}
MapPainter::~MapPainter() = default;

// Every recorded drawing starts here. A null image gives null and the caller draws nothing.
QImage* MapPainter::begin(BitmapStore& pal) {
    QImage& img = pal.image(view::Image::Map);
    if (img.isNull()) return nullptr;
    // Something else drew into the map since this painter: its pixels are
    // not in the record, so the next frame starts from a full copy.
    if (img.cacheKey() != mapKey_) framed_ = false;
    // Each drawing sets the record's size, so areas are clipped to the current picture.
    over_->width = img.width();
    over_->height = img.height();
    return &img;
}

// Storing the key after drawing lets the next begin tell whether anything else wrote in between.
// Clearing shotPixels_ makes drawShot take fresh pointers after any other drawing.
void MapPainter::end(const QImage& img) {
    mapKey_ = img.cacheKey();
    shotPixels_ = false;
}

void MapPainter::drawTerrain(const GameState& g, BitmapStore& pal) {
    drawTerrain(MapTerrainView::of(g), pal);
}

// Starts a frame by bringing the map back to bare terrain. terrain_ is repainted only when its
// inputs, size or row layout change. The map is then restored from the record when the last frame
// was recorded, and by one full copy otherwise.
void MapPainter::drawTerrain(const MapTerrainView& v, BitmapStore& pal) {
    QImage* img = begin(pal);
    if (!img) return;
    ++framesDrawn_;
    TerrainInputs now;
    now.cells = v.cells;
    now.tones = pal.spaceTones;
    now.grid = pal.colour(kMapGrid);
    now.viewX = v.viewX;
    now.viewY = v.viewY;
    now.viewWidth = v.viewWidth;
    now.viewHeight = v.viewHeight;
    now.width = img->width();
    now.height = img->height();
    // Any change in cells, tones, grid colour, view or image size rebuilds the terrain and its row
    // sources, and forces a full copy.
    if (!prepared_ || !(*prepared_ == now) || terrain_.size() != img->size() ||
        terrain_.bytesPerLine() != img->bytesPerLine()) {
        terrain_ = QImage(img->size(), QImage::Format_RGB32);
        paintTerrain(v, pal, terrain_);
        findRowSources();
        ++terrainDraws_;
        prepared_ = now;
        framed_ = false;
    }
    if (framed_) {
        // When restored_ is set, restoreEarly has already put the terrain back and emptied the
        // record, so nothing is restored twice.
        if (!restored_) restoreOverdrawn(*img);
    } else {
        // The single copy relies on terrain_ and the map having the same size and bytes per line,
        // which the test above ensures.
        std::memcpy(img->bits(), terrain_.constBits(), static_cast<size_t>(img->sizeInBytes()));
        ++fullCopies_;
    }
    over_->clear();
    framed_ = true;
    restored_ = false;
    end(*img);
}

// Restores the last frame's pixels now rather than in the next drawTerrain, which then sees
// restored_ and skips its own restore. This happens only when the size and row layout still match
// the prepared terrain.
void MapPainter::restoreEarly(BitmapStore& pal) {
    QImage* img = begin(pal);
    if (!img) return;
    if (framed_ && !restored_ && terrain_.size() == img->size() &&
        terrain_.bytesPerLine() == img->bytesPerLine()) {
        restoreOverdrawn(*img);
        over_->clear();
        restored_ = true;
    }
    end(*img);
}

void MapPainter::findRowSources() {
    // Rows of the terrain repeat (the cells are 100 pixels tall): every row
    // is given the first row with the same pixels, compared in full.
    const int h = terrain_.height();
    const size_t bytes = static_cast<size_t>(terrain_.width()) * sizeof(QRgb);
    rowSource_.assign(static_cast<size_t>(h), nullptr);
    std::vector<const QRgb*> distinct;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(terrain_.constScanLine(y));
        const QRgb*& source = rowSource_[static_cast<size_t>(y)];
        // The previous row's source is checked first, which catches a run of equal rows with one
        // comparison.
        if (y > 0 && std::memcmp(row, rowSource_[static_cast<size_t>(y - 1)], bytes) == 0) {
            source = rowSource_[static_cast<size_t>(y - 1)];
            continue;
        }
        for (const QRgb* d : distinct)
            if (std::memcmp(row, d, bytes) == 0) {
                source = d;
                break;
            }
        if (!source) {
            source = row;
            // At most 32 distinct rows are kept for comparison. A later row that matches none of
            // them reads from itself.
            if (distinct.size() < 32) distinct.push_back(row);
        }
    }
}

// Expects rowSource_ to have been built from a terrain_ of the same size as img; every row source
// points into terrain_.
void MapPainter::restoreOverdrawn(QImage& img) {
    const qsizetype stride = img.bytesPerLine() / 4;
    auto* dst = reinterpret_cast<QRgb*>(img.bits());
    const auto* src = reinterpret_cast<const QRgb*>(terrain_.constBits());
    // A frame that covered much of the picture is put back in one copy.
    const long covered = over_->covered + 4L * static_cast<long>(over_->dots.size()) +
                         16L * static_cast<long>(over_->marks.size());
    // When more than half the pixels are covered, one memcpy is used instead. On a 400 x 300 map
    // that means more than 60000 pixels.
    if (covered * 2 > static_cast<long>(img.width()) * img.height()) {
        std::memcpy(dst, src, static_cast<size_t>(img.sizeInBytes()));
        ++fullCopies_;
        return;
    }
    // Each row is read from the row of the prepared terrain that holds the
    // same pixels: a handful of rows, which stay in the cache.
    const QRgb* const* rows = rowSource_.data();
    for (const std::uint32_t p : over_->dots) {
        const int x = static_cast<int>(p & 0xFFFFu), y = static_cast<int>(p >> 16);
        QRgb* d = dst + y * stride + x;
        // Dots were recorded only when wholly inside, so x + 1 and y + 1 are in range.
        d[0] = rows[y][x];
        d[1] = rows[y][x + 1];
        d[stride] = rows[y + 1][x];
        d[stride + 1] = rows[y + 1][x + 1];
    }
    for (const std::uint32_t p : over_->marks) {
        const int x = static_cast<int>(p & 0xFFFFu), y = static_cast<int>(p >> 16);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) dst[(y + r) * stride + x + k] = rows[y + r][x + k];
    }
    const int w = img.width(), h = img.height();
    for (const Overdraw::Line& l : over_->lines) {
        // Lines were recorded unclipped, so each point is checked against the picture again here.
        platform::forEachLinePoint(l.fromX, l.fromY, l.toX, l.toY, [&](int x, int y) {
            if (static_cast<unsigned>(x) < static_cast<unsigned>(w) &&
                static_cast<unsigned>(y) < static_cast<unsigned>(h))
                dst[y * stride + x] = rows[y][x];
        });
    }
    for (const QRect& r : over_->areas) {
        // Areas were clipped when recorded, so each row copy stays inside both images.
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(dst + y * stride + r.left(), rows[y] + r.left(),
                        static_cast<size_t>(r.width()) * sizeof(QRgb));
    }
}

// Takes the ships into the painter's own dots_, which keeps its storage from frame to frame.
void MapPainter::drawShips(const GameState& g, BitmapStore& pal) {
    dots_.take(g, pal);
    drawShips(dots_, pal);
}

void MapPainter::drawShips(const ShipDots& dots, BitmapStore& pal) {
    QImage* img = begin(pal);
    if (!img) return;
    paintShips(dots, *img, over_.get());
    end(*img);
}

void MapPainter::drawShot(BitmapStore& pal, int fromX, int fromY, int toX, int toY, int side, int targetSlot,
                          int phase) {
    // A fire step draws hundreds of shots in a row: while bitmap 1 is as this
    // painter left it (same key, not shared), its pixels are written through
    // the pointer taken by the last drawing.
    QImage& img = pal.image(view::Image::Map);
    // The kept pointers are used only when no other drawing came in between, the key is the one
    // end stored, and the image shares its pixels with no copy. Otherwise they are taken again
    // through begin.
    if (!shotPixels_ || img.cacheKey() != mapKey_ || !img.isDetached()) {
        QImage* p = begin(pal);
        if (!p) return;
        shotBase_ = reinterpret_cast<QRgb*>(p->bits());
        shotStride_ = static_cast<int>(p->bytesPerLine() / 4);
        shotWidth_ = p->width();
        shotHeight_ = p->height();
        // end records the key before any shot is drawn. Writes through the raw pointer go past
        // QImage and leave the key unchanged, so later shots still match.
        end(*p);
        shotPixels_ = true;
    }
    Pixels px(shotBase_, shotStride_, shotWidth_, shotHeight_);
    paintShot(pal, px, fromX, fromY, toX, toY, side, targetSlot, phase, over_.get());
}

void MapPainter::drawBatteries(const GameState& g, BitmapStore& pal, const BatteryFlags& hit,
                               const BatteryFlags& flash, bool detailedMapInfo) {
    // Copies the labels first, so the painting reads no game state.
    MapLabels labels;
    labels.take(g);
    drawBatteries(labels, pal, hit, flash, detailedMapInfo);
}

void MapPainter::drawBatteries(const MapLabels& labels, BitmapStore& pal, const BatteryFlags& hit,
                               const BatteryFlags& flash, bool detailedMapInfo) {
    QImage* img = begin(pal);
    if (!img) return;
    paintBatteries(labels, pal, *img, hit, flash, detailedMapInfo, over_.get());
    end(*img);
}

}  // namespace qel::view
