#include "platform/Canvas.h"

#include <QFontMetrics>
#include <cstdlib>

namespace qel::platform {

Canvas::Canvas(QImage& image) : image_(image) {
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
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

void Canvas::rectangle(int l, int t, int r, int b) {
    if (r - l < 1 || b - t < 1) return;
    if (penNull_) {
        if (brushSolid_) painter_.fillRect(QRect(l, t, r - l - 1, b - t - 1), QColor::fromRgb(brush_));
        return;
    }
    painter_.drawRect(QRect(l, t, r - l - 1, b - t - 1));
}

void Canvas::ellipse(int l, int t, int r, int b) {
    if (r - l < 1 || b - t < 1) return;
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
    // Bresenham from the current point, end point left out as GDI does.
    int x0 = current_.x(), y0 = current_.y();
    current_ = QPoint(x, y);
    if (penNull_) return;
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    const QRgb c = pen_;
    while (!(x0 == x && y0 == y)) {
        setPixel(x0, y0, c);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Canvas::setPixel(int x, int y, QRgb colour) {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
    // Direct write: the painter holds no pending state for raster images.
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = colour | 0xFF000000u;
}

int Canvas::textWidth(const QString& text) {
    return QFontMetrics(painter_.font()).horizontalAdvance(text);
}

void Canvas::textOut(int x, int y, const QString& text) {
    QFontMetrics fm(painter_.font());
    if (brushSolid_) {
        painter_.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), QColor::fromRgb(brush_));
    }
    painter_.save();
    painter_.setPen(QColor::fromRgb(textColour_ | 0xFF000000u));
    painter_.drawText(x, y + fm.ascent(), text);
    painter_.restore();
}

void Canvas::copyFrom(const QImage& source, const QRect& srcRect, QPoint dst, RasterOp op) {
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
    QFont f(QStringLiteral("標準ゴシック"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

}  // namespace qel::platform
