// The heading compass: the ordered heading as a line, the current heading as
// a triangle sized by the fleet's ship count, its number and three bars of
// its attack, defence and mobility.
#include "view/Compass.h"

#include <array>
#include <cmath>
#include <optional>

#include "platform/Canvas.h"
#include "state/Geometry.h"
#include "view/Icons.h"

namespace qel::view {

using platform::Canvas;

namespace {

// Everything the compass picture is drawn from, and the image it was last
// drawn into (QImage::cacheKey, which changes whenever the image is written
// to or replaced). The compass is drawn at every simulation step but seldom
// changes, so an unchanged key leaves the picture as it is.
struct CompassKey {
    qint64 image = 0;
    int width = 0, height = 0;
    QRgb line = 0, fill = 0, fleet = 0;
    int selected = 0, inUse = 0, orderedHeading = 0, heading = 0, shipCount = 0;
    std::array<double, 3> values{};
    std::array<std::array<QRgb, 31>, 4> ramps{};
    bool operator==(const CompassKey&) const = default;
};

CompassKey compassKey(const GameState& g, const BitmapStore& pal, const QImage& img,
                      const AbilityValues& values) {
    CompassKey k;
    k.image = img.cacheKey();
    k.width = img.width();
    k.height = img.height();
    k.line = pal.colour(kCompassLine);
    k.fill = pal.colour(kCompassFill);
    k.fleet = pal.colour(g.blinkPhase >= 1 ? kOwnSelected : kOwnUnit);
    k.selected = g.selectedSlot;
    if (g.selectedSlot < kSlots) {
        const UnitRecord& u = g.unit(0, g.selectedSlot);
        k.inUse = u.inUse();
        k.orderedHeading = u.orderedHeading();
        k.heading = u.heading();
        k.shipCount = u.shipCount();
    }
    k.values = {values.attack, values.defence, values.mobility};
    k.ramps = pal.shadeRamps;
    return k;
}

// The last picture drawn, per thread (the key names its image).
thread_local std::optional<CompassKey> lastCompass;

void paintCompass(const GameState& g, BitmapStore& pal, const AbilityValues& values);

}  // namespace

void drawCompass(const GameState& g, BitmapStore& pal, const AbilityValues& values) {
    QImage& img = pal.image(view::Image::Compass);
    if (img.isNull()) return;
    const CompassKey before = compassKey(g, pal, img, values);
    if (lastCompass && *lastCompass == before) return;
    paintCompass(g, pal, values);
    CompassKey after = before;
    after.image = img.cacheKey();
    lastCompass = after;
}

namespace {

void paintCompass(const GameState& g, BitmapStore& pal, const AbilityValues& values) {
    QImage& img = pal.image(view::Image::Compass);
    const int W = img.width(), H = img.height();
    const int R = H / 2 - 3;
    Canvas c(img);
    c.fillRect(0, 0, W, H, kBlack);
    c.setPen(pal.colour(kCompassLine));
    c.setBrush(pal.colour(kCompassFill));
    c.ellipse(W / 2 - R - 1, H / 2 - R, W / 2 + R + 1, H / 2 + R);
    c.moveTo(W / 2, 0);
    c.lineTo(W / 2, H);
    c.moveTo(0, H / 2);
    c.lineTo(W, H / 2);
    if (g.selectedSlot >= kSlots) return;
    const UnitRecord& u = g.unit(0, g.selectedSlot);
    if (u.inUse() != 1) return;

    const double ph = radiansOf(u.orderedHeading());
    c.moveTo(W / 2, H / 2);
    c.lineTo(roundToInt(-R * std::sin(ph)) + W / 2,
             roundToInt(R * std::cos(ph)) + H / 2);

    const int s = std::min<int>(std::max<int>(u.shipCount(), 0), 200) / 10 + 10;
    const double alpha = 0.349065850398802;
    const double local[3][2] = {{0, 2 * s * std::cos(alpha) / 3},
                                {s * std::sin(alpha), -s * std::cos(alpha) / 3},
                                {-s * std::sin(alpha), -s * std::cos(alpha) / 3}};
    const double th = radiansOf(u.heading());
    QPoint pts[3];
    for (int i = 0; i < 3; ++i) {
        const double x = local[i][0], y = local[i][1];
        pts[i] = QPoint(roundToInt(x * std::cos(th) - y * std::sin(th)) + W / 2,
                        roundToInt(x * std::sin(th) + y * std::cos(th)) + H / 2);
    }
    const QRgb fleet = pal.colour(g.blinkPhase >= 1 ? kOwnSelected : kOwnUnit);
    c.setPen(fleet);
    c.setBrush(fleet);
    c.polygon(pts, 3);

    c.setFont(platform::gameFont(12, true));
    c.setTextColour(kWhite);
    c.clearBrush();
    c.textOut(W - 11, H - 13, g.selectedSlot == 0 ? QStringLiteral("F") : QString::number(g.selectedSlot));

    c.setPen(kGrey);
    c.rectangle(3, H - 19, 24, H - 3);
    struct Bar {
        double value, divisor;
        int ramp, row;
    } bars[3] = {{values.attack, kAttackBarDivisor, 1, H - 16},
                 {values.defence, kDefenceBarDivisor, 2, H - 12},
                 {values.mobility, kMobilityBarDivisor, 3, H - 8}};
    for (const Bar& b : bars) {
        const double l = roundHalfEven(b.value * 18 / b.divisor);
        const int L = l > 1000 ? 1000 : l < -1 ? -1 : static_cast<int>(l);
        for (int x = 0; x <= L && x < 18; ++x) {
            const QRgb col = pal.shadeRamps[static_cast<size_t>(b.ramp)][static_cast<size_t>(x)];
            c.setPixel(x + 4, b.row, col);
            c.setPixel(x + 4, b.row + 1, col);
        }
    }
}

}  // namespace

}  // namespace qel::view
