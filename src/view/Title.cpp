/*
 * Draws the game's name as a shaded title caption into two bitmaps, reads numbers from text
 * fields, and builds the game's two drawn cursors. drawTitleCaption puts white letters on black
 * into the text bitmap, paints a shade ramp into the mask and ANDs it into the text, then redraws
 * the mask as black letters on white. Both drawings go through drawTitleText with one cached,
 * unantialiased font, so they cover the same pixels. Cursor pictures are built once from rows of
 * characters.
 */
#include "view/Title.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/Canvas.h"

namespace qel::view {

using platform::Canvas;

namespace {
constexpr int kCaptionFontHeight = 40;

const QFont& captionFont() {
    // Built on first use and shared by every later caption draw.
    static const QFont font = [] {
        QFont f(QStringLiteral("ＭＳ 明朝"));
        f.setPixelSize(kCaptionFontHeight);
        f.setBold(true);
        // Hard edges: the mask and the letters must cover the same pixels.
        f.setStyleStrategy(QFont::NoAntialias);
        return f;
    }();
    return font;
}
}  // namespace

void drawTitleText(QImage& image, QRgb colour) {
    // A null image has no pixels, so nothing is drawn.
    if (image.isNull()) return;
    Canvas c(image);
    c.setFont(captionFont());
    c.clearBrush();
    c.setTextColour(colour);
    // The name is centred as if it were five font heights wide.
    c.textOut((image.width() - 5 * kCaptionFontHeight) / 2, image.height() / 2 - kCaptionFontHeight / 2,
              QString::fromLatin1(kGameName));
}

void drawTitleCaption(BitmapStore& pal) {
    QImage* text = &pal.image(view::Image::TitleText);
    QImage* mask = &pal.image(view::Image::TitleMask);
    // If either bitmap is empty, neither is changed.
    if (!text || !mask || text->isNull() || mask->isNull()) return;
    const int w = text->width();
    text->fill(kBlack);
    drawTitleText(*text, kWhite);
    {
        // The ramp, two rows per step, brightest at the top.
        Canvas c(*mask);
        // i runs 0, 2, …, 38: twenty bands over rows 0..39. s falls from 18 at i = 0 to -1 at i =
        // 38, which is clamped to 0, so the last two bands both use ramp entry 0.
        for (int i = 0; i <= 38; i += 2) {
            const int s = std::max(18 - i / 2, 0);
            // The alpha byte is forced to full, so each band is opaque whatever the ramp entry
            // holds.
            c.fillRect(0, i, w, i + 2, pal.shadeRamps[3][static_cast<size_t>(s)] | 0xFF000000u);
        }
        // Below the ramp the mask is black, so the AND clears any letter pixels there.
        if (mask->height() > 40) c.fillRect(0, 40, w, mask->height(), kBlack);
    }
    {
        Canvas c(*text);
        // ANDing keeps the black background black and gives each letter row the shade of its band.
        c.copyFrom(*mask, QRect(0, 0, w, text->height()), QPoint(0, 0), platform::RasterOp::And);
    }
    // The mask becomes the letters' shape inverted: black letters on white.
    mask->fill(kWhite);
    drawTitleText(*mask, kBlack);
}

int textToNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    // Text that is not a whole decimal number after trimming, including empty text, gives 0.
    return ok ? v : 0;
}

namespace {

// Draws a cursor picture from rows of characters: '#' black, '.' white,
// anything else transparent.
QPixmap pictureOf(const char* const* rows, int count) {
    int width = 0;
    // The widest row sets the width, and shorter rows leave their right-hand pixels transparent.
    for (int i = 0; i < count; ++i) width = std::max(width, static_cast<int>(std::strlen(rows[i])));
    QImage img(width, count, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < count; ++y)
        for (int x = 0; rows[y][x]; ++x) {
            if (rows[y][x] == '#') img.setPixel(x, y, 0xFF000000u);
            if (rows[y][x] == '.') img.setPixel(x, y, 0xFFFFFFFFu);
        }
    return QPixmap::fromImage(img);
}

// 254: an arrow with a small page behind it: "click to read on".
const char* const kCursor254[] = {
    "#               ", "##              ", "#.#             ", "#..#            ", "#...#           ",
    "#....#          ", "#.....#         ", "#......#        ", "#.......#       ", "#....#####      ",
    "#.#..#  #######",  "##  #..##.....#",  "#   #..##.###.#",  "     #..#.....#",  "     #..#.###.#",
    "      ###.....#",  "        #######",
};

// 255: a target cross with an open centre.
const char* const kCursor255[] = {
    "       ###       ", "       #.#       ", "       #.#       ", "       #.#       ", "       #.#       ",
    "       #.#       ", "                 ", "######     ######", "#.....     .....#", "######     ######",
    "                 ", "       #.#       ", "       #.#       ", "       #.#       ", "       #.#       ",
    "       #.#       ", "       ###       ",
};

}  // namespace

QCursor gameCursor(int id) {
    if (id == 254) {
        static const QPixmap p = pictureOf(kCursor254, static_cast<int>(std::size(kCursor254)));
        return QCursor(p, 0, 0);
    }
    if (id == 255) {
        static const QPixmap p = pictureOf(kCursor255, static_cast<int>(std::size(kCursor255)));
        // The hotspot (8, 8) is the open centre of the 17 × 17 cross.
        return QCursor(p, 8, 8);
    }
    // Any other id gets the standard arrow.
    return QCursor(Qt::ArrowCursor);
}

}  // namespace qel::view
