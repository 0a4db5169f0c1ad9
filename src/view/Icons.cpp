/*
 * Draws unit icons and ability bars into images. drawUnitIcon cuts a 32 x 32 cell from the icon
 * strip and its mask, composes it over a face colour and copies it to the destination. The decoded
 * strip and mask sit in a function-static cache that loadIconFiles refreshes only when a file's
 * path, size or modification time changes. drawAbilityBar paints a bar in one of the three shade
 * ramps, and abilityBarLengths turns ability values into bar lengths in pixels.
 */
#include "view/Icons.h"

#include <QDateTime>
#include <QFileInfo>
#include <cmath>

#include "platform/Canvas.h"

namespace qel::view {

namespace {

// The strip and mask as last decoded. They are decoded again only when a
// file's path, size or modification time changes, so redrawing the strength
// page costs two file look-ups instead of two bitmap decodes.
struct IconFiles {
    QString stripPath, maskPath;
    qint64 stripSize = -1, maskSize = -1;
    QDateTime stripTime, maskTime;
    QImage strip, mask;  // Format_RGB32
};

// Returns false when either file is not a regular file, or when the decoded strip or mask is null.
// A failed decode stays cached, so it keeps returning false until one of the files changes on
// disk.
bool loadIconFiles(const std::filesystem::path& dir, IconFiles& cache) {
    const QFileInfo stripInfo(QString::fromStdString((dir / "rc1_.bmp").string()));
    const QFileInfo maskInfo(QString::fromStdString((dir / "rc1m.bmp").string()));
    if (!stripInfo.isFile() || !maskInfo.isFile()) return false;
    const bool fresh = cache.stripPath == stripInfo.filePath() && cache.maskPath == maskInfo.filePath() &&
                       cache.stripSize == stripInfo.size() && cache.maskSize == maskInfo.size() &&
                       cache.stripTime == stripInfo.lastModified() &&
                       cache.maskTime == maskInfo.lastModified();
    if (!fresh) {
        cache.stripPath = stripInfo.filePath();
        cache.maskPath = maskInfo.filePath();
        cache.stripSize = stripInfo.size();
        cache.maskSize = maskInfo.size();
        cache.stripTime = stripInfo.lastModified();
        cache.maskTime = maskInfo.lastModified();
        cache.strip = QImage(cache.stripPath).convertToFormat(QImage::Format_RGB32);
        cache.mask = QImage(cache.maskPath).convertToFormat(QImage::Format_RGB32);
    }
    return !cache.strip.isNull() && !cache.mask.isNull();
}

}  // namespace

bool drawUnitIcon(int side, int kind, QImage& dst, const std::filesystem::path& dir, QRgb face) {
    static IconFiles cache;
    if (!loadIconFiles(dir, cache)) return false;
    const QImage& strip = cache.strip;
    const QImage& mask = cache.mask;
    // Cells are 32 pixels wide, three kinds per side. For example, side 1, kind 2 starts at 96 +
    // 64 = 160, so the strip and mask need at least 192 columns.
    const int x = 96 * side + 32 * kind;
    if (strip.isNull() || mask.isNull() || strip.width() < x + 32 || mask.width() < x + 32 ||
        strip.height() < 32 || mask.height() < 32 || dst.isNull())
        return false;
    // The icon is composed in a separate image, so dst receives only the finished 32 x 32 copy.
    QImage result(32, 32, QImage::Format_RGB32);
    {
        platform::Canvas c(result);
        c.setPen(face);
        c.setBrush(face);
        c.rectangle(0, 0, 32, 32);
        // The face colour fills the cell first. AND with the mask keeps the face where the mask is
        // white and clears it where it is black; OR with the strip then adds the icon's pixels
        // into the cleared part.
        c.copyFrom(mask, QRect(x, 0, 32, 32), QPoint(0, 0), platform::RasterOp::And);
        c.copyFrom(strip, QRect(x, 0, 32, 32), QPoint(0, 0), platform::RasterOp::Or);
    }
    platform::Canvas out(dst);
    out.copyFrom(result, QRect(0, 0, 32, 32), QPoint(0, 0));
    return true;
}

void drawAbilityBar(BitmapStore& pal, int kind, int width, int height, int length, QImage& bitmap) {
    if (bitmap.isNull() || kind < 1 || kind > 3) return;
    platform::Canvas c(bitmap);
    c.fillRect(0, 0, width, height, kBlack);
    // Columns beyond the bitmap are not visible; the loop stops at its edge.
    const int last = std::min(length, bitmap.width() - 1);
    for (int x = 0; x <= last; ++x) {
        // step maps column x onto the 31 ramp steps. For example, with width 71, x = 35 gives
        // round(1050 / 71) = round(14.79) = 15. Columns at or past width are held at step 30.
        int step = roundToInt(30.0 * x / width);
        if (step > 30) step = 30;
        c.setPen(pal.shadeRamps[static_cast<size_t>(kind)][static_cast<size_t>(step)]);
        c.moveTo(x, 1);
        c.lineTo(x, height - 1);
    }
}

BarLengths abilityBarLengths(const AbilityValues& v, int width) {
    auto len = [width](double value, double divisor) {
        const double l = roundHalfEven(value * width / divisor);
        // The result is clamped to ±100000 so the conversion to int stays in range. For example,
        // attack 190 at width 71 gives 190 * 71 / 95 = 142 pixels.
        return l > 100000 ? 100000 : l < -100000 ? -100000 : static_cast<int>(l);
    };
    return {len(v.attack, kAttackBarDivisor), len(v.defence, kDefenceBarDivisor),
            len(v.mobility, kMobilityBarDivisor)};
}

}  // namespace qel::view
