// The radar: the whole 2000 x 2000 field at one pixel to ten map units, with
// the map view's rectangle, every fleet as a triangle along its heading and
// every battery as a small circle.
#include "view/Radar.h"

#include <cmath>
#include <cstring>

#include "platform/Canvas.h"
#include "sim/Fire.h"
#include "state/Geometry.h"

namespace qel::view {

using platform::Canvas;

namespace {

// The labels' font: RadarStamps makes its label stamps in it.
QFont radarFont() {
    return platform::gameFont(12, true);
}

// A drawing made on a transparent image of w x h with its origin at
// (ox, oy), kept as its pixels; unusable when a pixel is partly transparent.
template <typename Draw>
RadarStamps::Stamp makeStamp(int w, int h, int ox, int oy, Draw draw) {
    // Draws on a fully transparent premultiplied image, so only the drawing's own pixels have any
    // alpha. A single partly transparent pixel, or any pixel on the image's border, leaves the
    // stamp unusable with no pixels, and callers then draw through the Canvas instead.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        Canvas c(img);
        draw(c, ox, oy);
    }
    RadarStamps::Stamp s;
    s.usable = true;
    // Keeps each opaque pixel as its offset from the origin. With the origin at (16, 16), a pixel
    // at (20, 18) is stored as (4, 2).
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = qAlpha(row[x]);
            if (a == 0) continue;
            // A drawing touching the edge may have been cut: never stamped.
            if (a != 255 || x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                s.usable = false;
                s.pixels.clear();
                return s;
            }
            s.pixels.push_back(
                {static_cast<std::int16_t>(x - ox), static_cast<std::int16_t>(y - oy), row[x]});
        }
    }
    return s;
}

void drawBackground(const GameState& g, const BitmapStore& pal, QImage& img) {
    Canvas c(img);
    c.setPen(pal.colour(kRadarGrid));
    // The radar shows each non-empty cell one tone brighter than the map.
    static const int tone[5] = {0, 2, 3, 4, 5};
    QRgb brush = pal.spaceTones[0];
    c.setBrush(brush);
    // Runs 21 x 21 cells with i as the x cell and j as the y cell. Each cell starts 10 pixels
    // after the last: i = 3 gives x from 30 to 41.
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

// Bitmap 5 copied into img, then the range circles (with detailedMapInfo),
// the view's rectangle and the units.
void drawOverBackground(const GameState& g, const BitmapStore& pal, QImage& img, const QImage* bg,
                        bool detailedMapInfo, RadarStamps* stamps) {
    Canvas c(img);
    // Without a background image, img keeps whatever it held before the overlays are drawn on it.
    if (bg && !bg->isNull()) c.copyFrom(*bg, QRect(0, 0, 200, 200), QPoint(0, 0));
    // Circles are drawn only for units whose inUse() is exactly 1. The radius rangeOf(slot) is in
    // map units, and each edge is converted to radar pixels separately.
    if (detailedMapInfo) {
        c.clearBrush();
        for (int side = 0; side < kSides; ++side)
            for (int slot = 0; slot < kSlots; ++slot) {
                const UnitRecord& u = g.unit(side, slot);
                if (u.inUse() != 1) continue;
                c.setPen(pal.colour(side == 0 ? kOwnRange : kEnemyRange));
                const int r = rangeOf(slot);
                c.ellipse(toRadar(u.x() - r), toRadar(u.y() - r), toRadar(u.x() + r), toRadar(u.y() + r));
            }
    }
    const int w = toRadar(g.viewWidth), h = toRadar(g.viewHeight);
    const int rx = toRadar(g.viewX), ry = toRadar(g.viewY);
    c.setPen(kSilver);
    c.clearBrush();
    c.rectangle(rx, ry, rx + w + 1, ry + h + 1);

    // Sets the font the label stamps are made in, so labels drawn through the Canvas match the
    // stamped ones.
    c.setFont(radarFont());
    drawRadarUnits(c, g, pal, {QPoint(0, 0), true, kWhite}, stamps);
}

}  // namespace

void drawRadarBackground(const GameState& g, BitmapStore& pal) {
    QImage& img = pal.image(view::Image::RadarBackground);
    // A null image means the bitmap does not exist, and nothing is drawn.
    if (img.isNull()) return;
    drawBackground(g, pal, img);
}

void drawRadar(const GameState& g, BitmapStore& pal, bool detailedMapInfo) {
    QImage& img = pal.image(view::Image::Radar);
    if (img.isNull()) return;
    // Copies the background on every call and passes no stamps, so every unit is drawn through the
    // Canvas.
    drawOverBackground(g, pal, img, &pal.image(view::Image::RadarBackground), detailedMapInfo, nullptr);
}

void RadarPainter::draw(const GameState& g, BitmapStore& pal, bool detailedMapInfo) {
    QImage& img = pal.image(view::Image::Radar);
    if (img.isNull()) return;
    QImage* bg = &pal.image(view::Image::RadarBackground);
    if (bg && !bg->isNull()) {
        // The background is redrawn only when something it depends on differs from its last
        // drawing: the cells, the tones, the grid colour, the image size or the image's cache key.
        BackgroundInputs now;
        std::memcpy(now.cells.data(), g.stageMap.data(), now.cells.size());
        now.tones = pal.spaceTones;
        now.grid = pal.colour(kRadarGrid);
        now.width = bg->width();
        now.height = bg->height();
        // The cache key taken before drawing shows whether anything else wrote into the background
        // since this painter last drew it.
        now.imageKey = bg->cacheKey();
        if (!drawn_ || !(*drawn_ == now)) {
            drawBackground(g, pal, *bg);
            ++backgroundDraws_;
            // Taken again after drawing, because the painter's own drawing changes the key. The
            // next call then compares against the image as this painter left it.
            now.imageKey = bg->cacheKey();
            drawn_ = now;
        }
    }
    drawOverBackground(g, pal, img, bg, detailedMapInfo, &stamps_);
}

Triangle fleetTriangle(const GameState& g, int side, int slot) {
    const UnitRecord& u = g.unit(side, slot);
    Triangle t;
    t.cx = toRadar(u.x());
    t.cy = toRadar(u.y());
    const double th = radiansOf(u.heading());
    // With 250 ships n is 2: the tip sits at (0, 7) and the base corners at (4, -4) and (-4, -4).
    // These are rotated by the heading, rounded, and moved to the centre.
    const int n = u.shipCount() / 100;
    const double local[3][2] = {{0, 5.0 + n}, {2.0 + n, -2.0 - n}, {-2.0 - n, -2.0 - n}};
    const double cs = std::cos(th), sn = std::sin(th);
    for (int i = 0; i < 3; ++i) {
        const double px = local[i][0], py = local[i][1];
        t.points[static_cast<size_t>(i)] = QPoint(roundToInt(px * cs - py * sn) + t.cx,
                                                  roundToInt(px * sn + py * cs) + t.cy);
    }
    return t;
}

const RadarStamps::Stamp& RadarStamps::label(const QString& text, QRgb colour) {
    // Labels are cached by text and colour, so each pair is drawn only once.
    auto it = labels_.find({text, colour});
    if (it != labels_.end()) return it->second;
    // Room for every glyph's overhang around the text's box.
    constexpr int kMargin = 16;
    // The image is 16 pixels per character plus a 16-pixel margin on every side, with the text
    // placed at the margin. "B3" gets a 64 x 48 image.
    Stamp s = makeStamp(16 * static_cast<int>(text.size()) + 2 * kMargin, 16 + 2 * kMargin, kMargin, kMargin,
                        [&](Canvas& c, int x, int y) {
                            c.setFont(radarFont());
                            c.clearBrush();
                            c.setTextColour(colour);
                            c.textOut(x, y, text);
                        });
    return labels_.emplace(std::make_pair(text, colour), std::move(s)).first->second;
}

const RadarStamps::Stamp& RadarStamps::disc(QRgb pen, QRgb brush) {
    auto it = discs_.find({pen, brush});
    if (it != discs_.end()) return it->second;
    // Uses the same ellipse box, -4 to +5 around the centre, as the Canvas fallback for batteries,
    // so stamped and drawn discs match.
    Stamp s = makeStamp(16, 16, 8, 8, [&](Canvas& c, int x, int y) {
        c.setPen(pen);
        c.setBrush(brush);
        c.ellipse(x - 4, y - 4, x + 5, y + 5);
    });
    return discs_.emplace(std::make_pair(pen, brush), std::move(s)).first->second;
}

const RadarStamps::Stamp& RadarStamps::triangle(const std::array<QPoint, 3>& corners, QRgb colour) {
    // The key holds the corners relative to the fleet's centre plus the colour. The same shape and
    // colour at another place reuses one stamp.
    const std::array<std::int64_t, 7> key{corners[0].x(), corners[0].y(), corners[1].x(), corners[1].y(),
                                          corners[2].x(), corners[2].y(), colour};
    auto it = triangles_.find(key);
    if (it != triangles_.end()) return it->second;
    // Room for the largest fleet's triangle (corners within 12 of the centre).
    constexpr int kHalf = 24;
    Stamp s = makeStamp(2 * kHalf, 2 * kHalf, kHalf, kHalf, [&](Canvas& c, int x, int y) {
        c.setPen(colour);
        c.setBrush(colour);
        std::array<QPoint, 3> at = corners;
        for (QPoint& p : at) p += QPoint(x, y);
        c.polygon(at.data(), 3);
    });
    return triangles_.emplace(key, std::move(s)).first->second;
}

void RadarStamps::stamp(QImage& img, const Stamp& s, int x, int y) {
    const int w = img.width(), h = img.height();
    auto* base = reinterpret_cast<QRgb*>(img.bits());
    const qsizetype stride = img.bytesPerLine() / 4;
    for (const Pixel& p : s.pixels) {
        // Copies each pixel over the image without blending. Casting to unsigned turns a negative
        // coordinate into a huge value, so one compare per axis drops pixels off either edge.
        const int px = x + p.dx, py = y + p.dy;
        if (static_cast<unsigned>(px) < static_cast<unsigned>(w) &&
            static_cast<unsigned>(py) < static_cast<unsigned>(h))
            base[py * stride + px] = p.colour;
    }
}

void RadarStamps::clear() {
    // Drops every cached stamp; later requests draw them afresh.
    labels_.clear();
    discs_.clear();
    triangles_.clear();
}

void drawRadarUnits(Canvas& c, const GameState& g, const BitmapStore& pal, const RadarUnitsStyle& style,
                    RadarStamps* stamps) {
    const int ox = style.offset.x(), oy = style.offset.y();
    // The colour for labels that fall back to textOut.
    c.setTextColour(style.textColour);
    // Text at (x, y), stamped when it can be.
    auto text = [&](int x, int y, const QString& s) {
        if (stamps) {
            const RadarStamps::Stamp& st = stamps->label(s, style.textColour);
            if (st.usable) {
                RadarStamps::stamp(c.image(), st, x, y);
                return;
            }
        }
        c.textOut(x, y, s);
    };
    // Fleets of both sides are drawn first, then batteries, so battery marks lie over fleet marks
    // where they overlap.
    for (int side = 0; side < kSides; ++side) {
        for (int slot = 0; slot < kFleetSlots; ++slot) {
            const UnitRecord& u = g.unit(side, slot);
            if (u.inUse() != 1) continue;
            // Only the selected slot blinks, and only while blinkPhase is at least 1. An enemy
            // fleet keeps the enemy colour even when lit.
            const bool lit = style.blinkSelected && slot == g.selectedSlot && g.blinkPhase >= 1;
            QRgb colour = pal.colour(side == 1 ? kEnemyUnit : lit ? kOwnSelected : kOwnUnit);
            Triangle t = fleetTriangle(g, side, slot);
            const RadarStamps::Stamp* shape = nullptr;
            if (stamps) {
                std::array<QPoint, 3> corners = t.points;
                // The corners are made relative to the centre before the stamp lookup, so the
                // stamp key depends on the shape only. The style offset is added after the lookup.
                for (QPoint& p : corners) p -= QPoint(t.cx, t.cy);
                shape = &stamps->triangle(corners, colour);
            }
            for (QPoint& p : t.points) p += style.offset;
            t.cx += ox;
            t.cy += oy;
            if (shape && shape->usable) {
                RadarStamps::stamp(c.image(), *shape, t.cx, t.cy);
            } else {
                c.setPen(colour);
                c.setBrush(colour);
                c.polygon(t.points.data(), 3);
            }
            // With 250 ships n is 2: the grey box spans 8 pixels each side of the centre and the
            // label sits at (cx + 5, cy + 5). Slot 0 is labelled F.
            const int n = u.shipCount() / 101;
            c.clearBrush();
            c.setPen(kGrey);
            c.rectangle(t.cx - (n + 5) - 1, t.cy - (n + 5) - 1, t.cx + (n + 5) + 1, t.cy + (n + 5) + 1);
            text(t.cx + n + 3, t.cy + n + 3, slot == 0 ? QStringLiteral("F") : QString::number(slot));
        }
    }
    for (int side = 0; side < kSides; ++side) {
        // Battery slots start at 5 and are labelled from B1: slot 5 gives B1.
        for (int slot = 5; slot < kSlots; ++slot) {
            const UnitRecord& u = g.unit(side, slot);
            if (u.inUse() != 1) continue;
            const QRgb pen = pal.colour(side == 0 ? kOwnUnit : kEnemyUnit);
            const QRgb brush = pal.colour(side == 0 ? kOwnRange : kEnemyRange);
            const int bx = toRadar(u.x()) + ox, by = toRadar(u.y()) + oy;
            const RadarStamps::Stamp* disc = stamps ? &stamps->disc(pen, brush) : nullptr;
            if (disc && disc->usable) {
                RadarStamps::stamp(c.image(), *disc, bx, by);
            } else {
                c.setPen(pen);
                c.setBrush(brush);
                c.ellipse(bx - 4, by - 4, bx + 5, by + 5);
            }
            c.clearBrush();
            c.setPen(kGrey);
            c.rectangle(bx - 7, by - 7, bx + 7, by + 7);
            text(bx - 3, by + 5, QStringLiteral("B%1").arg(slot - 4));
        }
    }
}

QPoint radarDragOrigin(const GameState& g, int rx, int ry) {
    const int w = toRadar(g.viewWidth), h = toRadar(g.viewHeight);
    // The pressed radar point becomes the view's centre: half the view's radar size is subtracted,
    // then the result is scaled by 10 to map units and clamped. With w = 64, a press at rx = 100
    // gives 680 before clamping.
    return {clampViewOrigin((rx - w / 2) * 10, g.viewWidth), clampViewOrigin((ry - h / 2) * 10, g.viewHeight)};
}

}  // namespace qel::view
