#pragma once
// The GDI-like drawing surface of the game: the old platform's canvas calls
// mapped onto QPainter over a QImage (Format_RGB32), antialiasing off.
// Rectangle and Ellipse take GDI corner pairs, right and bottom exclusive;
// a pen is always one pixel wide; lines leave out their end point.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QString>
#include <optional>

namespace qel::platform {

enum class RasterOp { Copy, And, Or };

// The points of a Bresenham line from (x0, y0) towards (x1, y1), in order,
// the end point left out as GDI leaves it out: plot(x, y) for each.
template <typename Plot>
void forEachLinePoint(int x0, int y0, int x1, int y1, Plot&& plot) {
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1, sx = x0 < x1 ? 1 : -1;
    const int dy = -(y1 > y0 ? y1 - y0 : y0 - y1), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (!(x0 == x1 && y0 == y1)) {
        plot(x0, y0);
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

class Canvas {
public:
    explicit Canvas(QImage& image);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    QImage& image() { return image_; }

    void setPen(QRgb colour);
    void setNullPen();
    void setBrush(QRgb colour);
    void clearBrush();
    bool brushSolid() const { return brushSolid_; }
    void setFont(const QFont& font);
    void setTextColour(QRgb colour) { textColour_ = colour; }

    // Outline in the pen, inside in the brush: pixels l..r-1, t..b-1.
    void rectangle(int l, int t, int r, int b);
    void ellipse(int l, int t, int r, int b);
    // Fills l..r-1, t..b-1 with a colour, no outline.
    void fillRect(int l, int t, int r, int b, QRgb colour);
    void polygon(const QPoint* points, int count);
    void moveTo(int x, int y);
    void lineTo(int x, int y);
    void setPixel(int x, int y, QRgb colour);
    // Text with its top-left at (x, y): on the brush colour when the brush
    // is solid, transparent otherwise.
    void textOut(int x, int y, const QString& text);
    int textWidth(const QString& text);
    // Copies srcRect of source to dst with the raster operation.
    void copyFrom(const QImage& source, const QRect& srcRect, QPoint dst, RasterOp op = RasterOp::Copy);

private:
    void applyPen();
    // l..r-1, t..b-1 clipped to the image, written directly.
    void fillPixels(int l, int t, int r, int b, QRgb colour);
    const QFontMetrics& metrics();
    QImage& image_;
    QPainter painter_;
    QRgb pen_ = 0xFF000000u;
    bool penNull_ = false;
    QRgb brush_ = 0xFFFFFFFFu;
    bool brushSolid_ = true;
    QRgb textColour_ = 0xFF000000u;
    QPoint current_{0, 0};
    std::optional<QFontMetrics> metrics_;
};

// Fonts of the game mapped to installed faces (see main): the UI face and the
// caption face.
QFont gameFont(int pixelSize, bool bold);

}  // namespace qel::platform
