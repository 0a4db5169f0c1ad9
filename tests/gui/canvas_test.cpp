// The GDI-like canvas, pixel by pixel: every shape of the game is drawn
// through it, so its edges must match the old platform's rules exactly.
#include "platform/Canvas.h"

#include <gtest/gtest.h>

using qel::platform::Canvas;
using qel::platform::RasterOp;

namespace {

constexpr QRgb kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

// Every pixel the canvas leaves untouched stays opaque black, which rows() prints as '.', so the
// expected pictures show only what was drawn.
QImage blank(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kBlack);
    return img;
}

// The image as rows of characters: '.' black, 'R' red (pen), 'B' blue (brush), 'G' green.
std::vector<std::string> rows(const QImage& img) {
    std::vector<std::string> out;
    for (int y = 0; y < img.height(); ++y) {
        std::string r;
        for (int x = 0; x < img.width(); ++x) {
            // The alpha byte is forced on so that a pixel is compared by its colour alone. Any
            // colour other than the four constants prints as '?', so a blended or antialiased edge
            // fails the comparison instead of passing unnoticed.
            QRgb c = img.pixel(x, y) | 0xFF000000u;
            r += c == kBlack ? '.' : c == kRed ? 'R' : c == kBlue ? 'B' : c == kGreen ? 'G' : '?';
        }
        out.push_back(r);
    }
    return out;
}

}  // namespace

TEST(Canvas, RectangleCoversLeftTopToRightBottomExclusive) {
    QImage img = blank(7, 6);
    {
        Canvas c(img);
        c.setPen(kRed);
        c.setBrush(kBlue);
        // The right and bottom coordinates are exclusive, so rectangle(1, 1, 6, 5) puts the pen on
        // columns 1..5 and rows 1..4. The brush fills only the inside, columns 2..4 and rows 2..3,
        // which matches the expected rows.
        c.rectangle(1, 1, 6, 5);
    }
    std::vector<std::string> want = {".......", ".RRRRR.", ".RBBBR.", ".RBBBR.", ".RRRRR.", "......."};
    EXPECT_EQ(rows(img), want);
}

TEST(Canvas, RectangleWithClearBrushDrawsOnlyTheOutline) {
    QImage img = blank(5, 5);
    {
        Canvas c(img);
        c.setPen(kRed);
        c.clearBrush();
        // With the brush cleared, the inside stays black. The outline runs over columns and rows
        // 0..3, so column 4 and row 4 are untouched.
        c.rectangle(0, 0, 4, 4);
    }
    std::vector<std::string> want = {"RRRR.", "R..R.", "R..R.", "RRRR.", "....."};
    EXPECT_EQ(rows(img), want);
}

TEST(Canvas, TwoByTwoDotAndFillRect) {
    QImage img = blank(6, 4);
    {
        Canvas c(img);
        c.setPen(kRed);
        c.setBrush(kRed);
        c.rectangle(0, 0, 2, 2);         // a ship dot: exactly 2 x 2
        c.fillRect(3, 1, 5, 4, kGreen);  // 2 wide, 3 high
    }
    std::vector<std::string> want = {"RR....", "RR.GG.", "...GG.", "...GG."};
    EXPECT_EQ(rows(img), want);
}

TEST(Canvas, EllipseStaysInsideItsBox) {
    QImage img = blank(20, 20);
    {
        Canvas c(img);
        c.setPen(kRed);
        c.setBrush(kBlue);
        c.ellipse(2, 3, 17, 18);  // a battery circle: box 15 x 15
    }
    // The sentinels lie outside the 20 x 20 image, so the first lit pixel sets all four bounds.
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if ((img.pixel(x, y) | 0xFF000000u) != kBlack) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    // The box is 2..17 by 3..18 with an exclusive right and bottom, so the lit pixels must stop at
    // x 16 and y 17.
    EXPECT_EQ(minX, 2);
    EXPECT_EQ(maxX, 16);
    EXPECT_EQ(minY, 3);
    EXPECT_EQ(maxY, 17);
    EXPECT_EQ(img.pixel(9, 10) | 0xFF000000u, kBlue);  // centre filled
    EXPECT_EQ(img.pixel(2, 3) | 0xFF000000u, kBlack);  // corner outside
}

TEST(Canvas, LinesLeaveOutTheirEndPoint) {
    QImage img = blank(6, 6);
    {
        Canvas c(img);
        c.setPen(kRed);
        c.moveTo(0, 0);
        c.lineTo(5, 0);  // horizontal: x 0..4
        c.moveTo(0, 1);
        c.lineTo(4, 5);  // diagonal: (0,1)..(3,4)
        c.moveTo(5, 5);
        // Going from a point to the same point draws nothing, so (5, 5) stays black in the last
        // expected row.
        c.lineTo(5, 5);  // empty
    }
    std::vector<std::string> want = {"RRRRR.", "R.....", ".R....", "..R...", "...R..", "......"};
    EXPECT_EQ(rows(img), want);
}

TEST(Canvas, PixelsOutsideTheImageAreIgnored) {
    QImage img = blank(2, 2);
    {
        Canvas c(img);
        // Both (-1, 0) and (2, 1) fall outside the 2 x 2 image and are dropped; only the in-range
        // (1, 1) write shows.
        c.setPixel(-1, 0, kRed);
        c.setPixel(2, 1, kRed);
        c.setPixel(1, 1, kGreen);
    }
    std::vector<std::string> want = {"..", ".G"};
    EXPECT_EQ(rows(img), want);
}

TEST(Canvas, PolygonFillsATriangle) {
    QImage img = blank(9, 9);
    {
        Canvas c(img);
        c.setPen(kRed);
        c.setBrush(kRed);
        // The apex is at the bottom, (4, 8), and the base lies on row 0. The checks take the apex
        // pixel itself, an inside point (4, 3), and the corner (0, 8), which lies outside both
        // slanted edges.
        QPoint pts[3] = {{4, 8}, {8, 0}, {0, 0}};
        c.polygon(pts, 3);
    }
    EXPECT_EQ(img.pixel(4, 8) | 0xFF000000u, kRed);
    EXPECT_EQ(img.pixel(4, 3) | 0xFF000000u, kRed);
    EXPECT_EQ(img.pixel(0, 8) | 0xFF000000u, kBlack);
}

TEST(Canvas, AndThenOrCopyMasksAnIcon) {
    // Mask: black where the icon is opaque, white elsewhere; icon black where transparent.
    QImage mask(2, 1, QImage::Format_RGB32), icon(2, 1, QImage::Format_RGB32), dst = blank(2, 1);
    // Pixel 0: And with black clears the green to 0, then Or with red gives red. Pixel 1: And with
    // white keeps the green, then Or with black leaves it green.
    mask.setPixel(0, 0, kBlack);
    mask.setPixel(1, 0, 0xFFFFFFFFu);
    icon.setPixel(0, 0, kRed);
    icon.setPixel(1, 0, kBlack);
    dst.fill(kGreen);
    {
        Canvas c(dst);
        c.copyFrom(mask, QRect(0, 0, 2, 1), QPoint(0, 0), RasterOp::And);
        c.copyFrom(icon, QRect(0, 0, 2, 1), QPoint(0, 0), RasterOp::Or);
    }
    EXPECT_EQ(dst.pixel(0, 0) | 0xFF000000u, kRed);
    EXPECT_EQ(dst.pixel(1, 0) | 0xFF000000u, kGreen);
}

TEST(Canvas, OpaqueTextFillsItsBackgroundTransparentDoesNot) {
    QImage a = blank(60, 20), b = blank(60, 20);
    {
        Canvas c(a);
        c.setFont(qel::platform::gameFont(12, true));
        c.setBrush(kBlue);
        c.setTextColour(0xFFFFFFFFu);
        // The leading space makes (2, 2) part of the text cell, so an opaque background turns it
        // blue, while (1, 2), left of the origin, stays black.
        c.textOut(2, 2, QStringLiteral(" F "));
    }
    {
        Canvas c(b);
        c.setFont(qel::platform::gameFont(12, true));
        c.clearBrush();
        c.setTextColour(0xFFFFFFFFu);
        c.textOut(2, 2, QStringLiteral("砲台"));
    }
    EXPECT_EQ(a.pixel(2, 2) | 0xFF000000u, kBlue);
    EXPECT_EQ(a.pixel(1, 2) | 0xFF000000u, kBlack);
    // Glyph pixels in b count as white. Any other non-black colour would mean blended edges or a
    // filled background.
    int white = 0, other = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            QRgb p = b.pixel(x, y) | 0xFF000000u;
            white += p == 0xFFFFFFFFu;
            other += p != 0xFFFFFFFFu && p != kBlack;
        }
    EXPECT_GT(white, 20);  // the glyphs are drawn (a Japanese face is installed)
    EXPECT_EQ(other, 0);   // no antialiasing, no background
}

TEST(Canvas, CopyIsClippedAtBothImages) {
    QImage src = blank(4, 4), dst = blank(5, 3);
    src.fill(kGreen);
    src.setPixel(0, 0, kRed);
    src.setPixel(3, 3, kBlue);
    {
        Canvas c(dst);
        // The source rectangle's corner (-1, -1) lands on (2, 0): source (0, 0) on (3, 1).
        c.copyFrom(src, QRect(-1, -1, 6, 6), QPoint(2, 0));
    }
    // Source row -1 has nothing, so destination row 0 stays black. Source (0, 0) red lands on (3,
    // 1) and source (1, 0) green on (4, 1). The destination is only 5 wide, so later source
    // columns are cut off.
    std::vector<std::string> want = {".....", "...RG", "...GG"};
    EXPECT_EQ(rows(dst), want);
    {
        Canvas c(dst);
        c.copyFrom(src, QRect(0, 0, 4, 4), QPoint(-2, -2));  // source (2, 2) on (0, 0)
    }
    // The second copy puts source (2, 2)..(3, 3) on (0, 0)..(1, 1), giving G G over G B. Pixels
    // outside that square keep what the first copy drew.
    std::vector<std::string> want2 = {"GG...", "GB.RG", "...GG"};
    EXPECT_EQ(rows(dst), want2);
}
