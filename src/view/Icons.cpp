#include "view/Icons.h"

#include <QFileInfo>
#include <cmath>

#include "platform/Canvas.h"

namespace qel::view {

bool drawUnitIcon(int side, int kind, QImage& dst, const std::filesystem::path& dir, QRgb face) {
    const QString stripPath = QString::fromStdString((dir / "rc1_.bmp").string());
    const QString maskPath = QString::fromStdString((dir / "rc1m.bmp").string());
    if (!QFileInfo(stripPath).isFile() || !QFileInfo(maskPath).isFile()) return false;
    QImage strip(stripPath), mask(maskPath);
    const int x = 96 * side + 32 * kind;
    if (strip.isNull() || mask.isNull() || strip.width() < x + 32 || mask.width() < x + 32 ||
        strip.height() < 32 || mask.height() < 32 || dst.isNull())
        return false;
    strip = strip.convertToFormat(QImage::Format_RGB32);
    mask = mask.convertToFormat(QImage::Format_RGB32);
    QImage result(32, 32, QImage::Format_RGB32);
    {
        platform::Canvas c(result);
        c.setPen(face);
        c.setBrush(face);
        c.rectangle(0, 0, 32, 32);
        c.copyFrom(mask, QRect(x, 0, 32, 32), QPoint(0, 0), platform::RasterOp::And);
        c.copyFrom(strip, QRect(x, 0, 32, 32), QPoint(0, 0), platform::RasterOp::Or);
    }
    platform::Canvas out(dst);
    out.copyFrom(result, QRect(0, 0, 32, 32), QPoint(0, 0));
    return true;
}

void drawAbilityBar(TPal& pal, int kind, int width, int height, int length, QImage& bitmap) {
    if (bitmap.isNull() || kind < 1 || kind > 3) return;
    platform::Canvas c(bitmap);
    c.fillRect(0, 0, width, height, kBlack);
    // Columns beyond the bitmap are not visible; the loop stops at its edge.
    const int last = std::min(length, bitmap.width() - 1);
    for (int x = 0; x <= last; ++x) {
        int step = static_cast<int>(std::nearbyint(30.0 * x / width));
        if (step > 30) step = 30;
        c.setPen(pal.shadeRamps[static_cast<size_t>(kind)][static_cast<size_t>(step)]);
        c.moveTo(x, 1);
        c.lineTo(x, height - 1);
    }
}

BarLengths abilityBarLengths(const AbilityValues& v, int width) {
    auto len = [width](double value, double divisor) {
        const double l = std::nearbyint(value * width / divisor);
        return l > 100000 ? 100000 : l < -100000 ? -100000 : static_cast<int>(l);
    };
    return {len(v.attack, 95.0), len(v.defence, 100.0), len(v.mobility, 18.0)};
}

}  // namespace qel::view
