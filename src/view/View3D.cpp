// The 3D star map. Everything is projected with the camera's rotation onto
// the 220 x 220 bitmap 4; the layers are drawn far to near: stars, the
// battlefield grid, the units, the operations' points, the title caption.
#include "view/View3D.h"

#include <cmath>

#include "flow/Camera.h"
#include "platform/Canvas.h"
#include "state/Geometry.h"
#include "view/Radar.h"

namespace qel::view {

using platform::Canvas;

namespace {

void drawStars(const GameState& g, QImage& img) {
    const Camera& cam = g.camera;
    const int w = img.width(), h = img.height();
    auto* bits = reinterpret_cast<QRgb*>(img.bits());
    const int stride = static_cast<int>(img.bytesPerLine() / sizeof(QRgb));
    for (const Vec3& s : g.starField) {
        double x = s.x, y = s.y, z = s.z;
        rotate3(x, y, z, cam.tilt, cam.turn, cam.roll);
        const ScreenPoint p = project(x, y, z, cam.distance, w, h);
        if (!p.visible || p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) continue;
        bits[p.y * stride + p.x] = z < 0 ? kGrey : kWhite;
    }
}

// The battlefield's 20 x 20 cells, growing as the camera comes nearer and
// sliding from the operation's point to the middle of the view.
void drawGrid(const GameState& g, BitmapStore& pal, Canvas& c, int w, int h) {
    const double d = g.camera.distance;
    const double k = 50.0 / d;
    const GridCentre target = gridTarget(g, w, h);
    const GridCentre centre = gridCentre(d, target.x, target.y, w, h);
    c.setPen(pal.colour(kRadarGrid));
    c.clearBrush();
    for (int i = 0; i <= 20; ++i) {
        const int x = roundToInt(k * (10 * i - 100) + centre.x);
        c.moveTo(x, roundToInt(-100 * k + centre.y));
        c.lineTo(x, roundToInt(100 * k + centre.y));
    }
    for (int j = 0; j <= 20; ++j) {
        const int y = roundToInt(k * (10 * j - 100) + centre.y);
        c.moveTo(roundToInt(-100 * k + centre.x), y);
        c.lineTo(roundToInt(100 * k + centre.x), y);
    }
}

void drawUnits(const GameState& g, const BitmapStore& pal, Canvas& c, int w, int h) {
    c.setFont(platform::gameFont(12, true));
    drawRadarUnits(c, g, pal, {QPoint(w / 2 - 100, h / 2 - 100), false, kSilver});
}

// The scenario's operations as small points; the current one blinks red in
// the title state when the camera stands at the markers.
void drawMarkers(const GameState& g, BitmapStore& pal, Canvas& c, int w, int h) {
    const Camera& cam = g.camera;
    const int count = std::min<int>(g.operationCount, static_cast<int>(g.operationPoints.size()) - 1);
    for (int op = 1; op <= count; ++op) {
        const Vec3& pt = g.operationPoints[static_cast<size_t>(op)];
        double x = pt.x, y = pt.y, z = pt.z;
        rotate3(x, y, z, cam.tilt, cam.turn, cam.roll);
        const ScreenPoint p = project(x, y, z, cam.distance, w, h);
        if (!p.visible) continue;
        int r = 0;
        if (op == g.operation && g.blinkPhase <= 6 && cam.distance == 80.0 && cam.viewMode == 0) {
            r = 1;
            c.setPen(pal.colour(kEnemyUnit));
            c.setBrush(pal.colour(kEnemyUnit));
        } else {
            c.setPen(kSilver);
            c.setBrush(kWhite);
        }
        c.ellipse(p.x - r, p.y - r, p.x + 2 + r, p.y + 2 + r);
    }
}

}  // namespace

View3DMenu draw3DView(const GameState& g, BitmapStore& pal) {
    QImage* bitmap = &pal.image(view::Image::Scene);
    if (!bitmap || bitmap->isNull()) return View3DMenu::Unchanged;
    QImage& img = *bitmap;
    img.fill(kBlack);
    const Camera& cam = g.camera;
    if (cam.viewMode == 255) return View3DMenu::Unchanged;
    const int w = img.width(), h = img.height();
    const double d = cam.distance;

    if (d >= 50) drawStars(g, img);
    View3DMenu menu = View3DMenu::Hidden;
    {
        Canvas c(img);
        if (d < 80) drawGrid(g, pal, c, w, h);
        if (d <= 50) drawUnits(g, pal, c, w, h);
        if (d >= 80 && d < 140) drawMarkers(g, pal, c, w, h);
        if (cam.viewMode == 0 && d == 160.0) {
            menu = View3DMenu::Title;
            const QImage* text = &pal.image(view::Image::TitleText);
            const QImage* mask = &pal.image(view::Image::TitleMask);
            if (mask && !mask->isNull())
                c.copyFrom(*mask, mask->rect(), QPoint(0, (h - mask->height()) / 2), platform::RasterOp::And);
            if (text && !text->isNull())
                c.copyFrom(*text, text->rect(), QPoint(0, (h - text->height()) / 2), platform::RasterOp::Or);
        }
    }
    return menu;
}

}  // namespace qel::view
