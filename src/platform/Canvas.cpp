/*
 * Implements the game's pixel-exact drawing surface over a QImage. Rectangles, fills, lines,
 * single pixels and same-format copies are written straight into the image's 32-bit pixels, while
 * ellipses, polygons, text and raster-op copies go through a QPainter kept active on the same
 * image for the Canvas's life. Pen, brush and text colour are held as fields so that both paths
 * draw with the same state, and applyPen restores the painter's pen after textOut borrows it.
 */
#include "platform/Canvas.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstdlib>
#include <map>

namespace qel::platform {

Canvas::Canvas(QImage& image) : image_(image) {
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
    // The painter starts with the same pen and brush as the field defaults, so painter drawing and
    // direct writes agree from the first call.
    applyPen();
    painter_.setBrush(QColor::fromRgb(brush_));
}

Canvas::~Canvas() {
    if (painter_.isActive()) painter_.end();
}

void Canvas::applyPen() {
    if (penNull_) {
        painter_.setPen(Qt::NoPen);
    } else {
        QPen pen(QColor::fromRgb(pen_), 0);  // width 0: cosmetic, one pixel
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter_.setPen(pen);
    }
}

void Canvas::setPen(QRgb colour) {
    // Alpha is forced to opaque, so a colour given as 0xRRGGBB is drawn fully visible.
    pen_ = colour | 0xFF000000u;
    penNull_ = false;
    applyPen();
}

void Canvas::setNullPen() {
    penNull_ = true;
    applyPen();
}

void Canvas::setBrush(QRgb colour) {
    brush_ = colour | 0xFF000000u;
    brushSolid_ = true;
    painter_.setBrush(QColor::fromRgb(brush_));
}

void Canvas::clearBrush() {
    brushSolid_ = false;
    painter_.setBrush(Qt::NoBrush);
}

void Canvas::setFont(const QFont& font) {
    painter_.setFont(font);
}

// Rectangles are the bulk of the drawing (map cells, boxes): they are written
// straight into the image, with the same pixels QPainter's drawRect gives for
// a one-pixel pen (outline on l..r-1, t..b-1) and the brush inside.
void Canvas::rectangle(int l, int t, int r, int b) {
    if (r - l < 1 || b - t < 1) return;
    if (penNull_) {
        // With no pen the brush covers one pixel less on the right and bottom: l..r-2 and t..b-2.
        if (brushSolid_) fillPixels(l, t, r - 1, b - 1, brush_);
        return;
    }
    // The inside is filled only when something lies within the outline. A 4 by 3 rectangle at 0,0
    // gets its outline on rows 0 and 2 and columns 0 and 3, and its inside at pixels 1..2 of row
    // 1.
    if (brushSolid_ && r - l > 2 && b - t > 2) fillPixels(l + 1, t + 1, r - 1, b - 1, brush_);
    fillPixels(l, t, r, t + 1, pen_);
    fillPixels(l, b - 1, r, b, pen_);
    fillPixels(l, t + 1, l + 1, b - 1, pen_);
    fillPixels(r - 1, t + 1, r, b - 1, pen_);
}

void Canvas::fillPixels(int l, int t, int r, int b, QRgb colour) {
    if (l < 0) l = 0;
    if (t < 0) t = 0;
    if (r > image_.width()) r = image_.width();
    if (b > image_.height()) b = image_.height();
    if (l >= r || t >= b) return;
    auto* base = reinterpret_cast<QRgb*>(image_.bits());
    const qsizetype stride = image_.bytesPerLine() / 4;
    for (int y = t; y < b; ++y) std::fill(base + y * stride + l, base + y * stride + r, colour);
}

void Canvas::ellipse(int l, int t, int r, int b) {
    if (r - l < 1 || b - t < 1) return;
    // The QRect's width and height are one less than the span, so the outline's right and bottom
    // land on r-1 and b-1.
    painter_.drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
}

void Canvas::fillRect(int l, int t, int r, int b, QRgb colour) {
    if (r <= l || b <= t) return;
    painter_.fillRect(QRect(l, t, r - l, b - t), QColor::fromRgb(colour | 0xFF000000u));
}

void Canvas::polygon(const QPoint* points, int count) {
    painter_.drawPolygon(points, count);
}

void Canvas::moveTo(int x, int y) {
    current_ = QPoint(x, y);
}

void Canvas::lineTo(int x, int y) {
    const QPoint from = current_;
    // The current point moves even with a null pen, so a later lineTo starts from here.
    current_ = QPoint(x, y);
    if (penNull_) return;
    const QRgb c = pen_;
    // The end point is left out, so a polyline made of lineTo calls plots each joint once.
    forEachLinePoint(from.x(), from.y(), x, y, [&](int px, int py) { setPixel(px, py, c); });
}

void Canvas::setPixel(int x, int y, QRgb colour) {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
    // Direct write: the painter holds no pending state for raster images.
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = colour | 0xFF000000u;
}

const QFontMetrics& Canvas::metrics() {
    // Built once from the painter's font at the first call, and kept after that.
    if (!metrics_) metrics_.emplace(painter_.font());
    return *metrics_;
}

int Canvas::textWidth(const QString& text) {
    return metrics().horizontalAdvance(text);
}

void Canvas::textOut(int x, int y, const QString& text) {
    const QFontMetrics& fm = metrics();
    if (brushSolid_) fillPixels(x, y, x + fm.horizontalAdvance(text), y + fm.height(), brush_);
    painter_.setPen(QColor::fromRgb(textColour_ | 0xFF000000u));
    // drawText takes the baseline, so the ascent is added to put the text's top at y; afterwards
    // the painter gets back the shape pen.
    painter_.drawText(x, y + fm.ascent(), text);
    applyPen();
}

void Canvas::copyFrom(const QImage& source, const QRect& srcRect, QPoint dst, RasterOp op) {
    if (op == RasterOp::Copy && source.format() == image_.format() &&
        image_.format() == QImage::Format_RGB32) {
        // A plain copy between two images of the game: rows copied directly.
        QRect from = srcRect.intersected(source.rect());
        QPoint to = dst + (from.topLeft() - srcRect.topLeft());
        QRect target = QRect(to, from.size()).intersected(image_.rect());
        // The source rect is shifted by however much the target was clipped: in a large enough
        // image, copying srcRect 0,0 8x4 to dst -3,5 gives target 0,5 5x4 and source 3,0 5x4.
        from = QRect(from.topLeft() + (target.topLeft() - to), target.size());
        for (int y = 0; y < target.height(); ++y) {
            const auto* in =
                reinterpret_cast<const QRgb*>(source.constScanLine(from.top() + y)) + from.left();
            auto* out = reinterpret_cast<QRgb*>(image_.bits() + (target.top() + y) * image_.bytesPerLine()) +
                        target.left();
            std::copy(in, in + target.width(), out);
        }
        return;
    }
    switch (op) {
        case RasterOp::Copy:
            painter_.setCompositionMode(QPainter::CompositionMode_Source);
            break;
        case RasterOp::And:
            painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            break;
        case RasterOp::Or:
            painter_.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
            break;
    }
    painter_.drawImage(dst, source, srcRect);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QFont gameFont(int pixelSize, bool bold) {
    // Fonts are asked for many times per picture: each size and weight is made once.
    static std::map<std::pair<int, bool>, QFont> made;
    auto it = made.find({pixelSize, bold});
    if (it != made.end()) return it->second;
    QFont f(QStringLiteral("標準ゴシック"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias);
    made.emplace(std::make_pair(pixelSize, bold), f);
    return f;
}

}  // namespace qel::platform
