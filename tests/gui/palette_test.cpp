// Colour slots, the icon-strip derivation and the store's lists.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "strip_file.h"
#include "view/BitmapStore.h"

using namespace qel::view;
namespace fs = std::filesystem;

namespace {

QRgb rgb(int r, int g, int b) {
    return qRgb(r, g, b);
}

// An 8-bit uncompressed strip: colour table from `colours` (rest black), pixels as given.
using qel::testsupport::makeStrip;
using qel::testsupport::readFile;
using qel::testsupport::writeFile;

std::vector<QRgb> distinctColours(int n) {
    std::vector<QRgb> c;
    for (int i = 0; i < n; ++i) c.push_back(rgb(i, 255 - i, (i * 7) & 255));
    return c;
}

struct Folder {
    QTemporaryDir tmp;
    fs::path path() const { return fs::path(tmp.path().toStdString()); }
};

}  // namespace

TEST(Palette, FixedSlotsTonesAndRampsWithoutIconStrip) {
    Folder f;
    BitmapStore pal;
    pal.buildPalette(f.path());
    EXPECT_EQ(pal.colorCount, 123);
    EXPECT_EQ(pal.colour(1), rgb(4, 200, 10));
    EXPECT_EQ(pal.colour(8), rgb(242, 54, 28));
    EXPECT_EQ(pal.colour(19), rgb(128, 128, 128));
    EXPECT_EQ(pal.colour(20), rgb(0, 0, 0));
    EXPECT_EQ(pal.colour(123), rgb(0, 0, 0));  // the all-zero table's first colour
    EXPECT_EQ(pal.spaceTones[0], rgb(0, 0, 0));
    EXPECT_EQ(pal.spaceTones[1], rgb(3, 5, 26));
    EXPECT_EQ(pal.spaceTones[6], rgb(13, 30, 76));
    EXPECT_EQ(pal.colour(29), rgb(13, 30, 76));
    struct Row {
        int ramp, step;
        QRgb want;
    } rows[] = {{1, 0, rgb(73, 41, 51)},   {1, 15, rgb(238, 96, 106)}, {1, 30, rgb(255, 151, 161)},
                {2, 0, rgb(40, 53, 40)},   {2, 15, rgb(40, 218, 40)},  {3, 0, rgb(0, 53, 108)},
                {3, 15, rgb(0, 168, 255)}, {3, 30, rgb(0, 255, 255)}};
    for (const Row& r : rows) {
        EXPECT_EQ(pal.shadeRamps[r.ramp][r.step], r.want) << r.ramp << "/" << r.step;
        EXPECT_EQ(pal.colour(30 + 31 * (r.ramp - 1) + r.step), r.want);
    }
    EXPECT_FALSE(fs::exists(f.path() / "rc1_.bmp"));
}

TEST(Palette, ColourCountFollowsTheStripsDistinctColours) {
    struct Case {
        int colours, wantCount;
    } cases[] = {{30, 152}, {113, 235}, {200, 235}};
    for (const Case& c : cases) {
        Folder f;
        writeFile(f.path() / "rc1.bmp", makeStrip(distinctColours(c.colours), {0, 1, 2}));
        BitmapStore pal;
        pal.buildPalette(f.path());
        // The zero entries after the listed colours add black once, if it is new.
        int extra = c.colours < 256 ? 1 : 0;
        EXPECT_EQ(pal.colorCount, std::min(c.colours + extra + 122, 235)) << c.colours;
        EXPECT_EQ(pal.colour(123), distinctColours(c.colours)[0]);
    }
}

TEST(Palette, DerivedStripRemapsPixelsAndCarriesTheGameColours) {
    Folder f;
    std::vector<QRgb> colours = {rgb(10, 20, 30), rgb(40, 50, 60), rgb(10, 20, 30), rgb(70, 80, 90)};
    // Entry 2 repeats entry 0; entry 3 is a new colour after the repeat.
    std::vector<std::uint8_t> pixels = {0, 1, 2, 3, 4};
    const auto source = makeStrip(colours, pixels);
    writeFile(f.path() / "rc1.bmp", source);
    BitmapStore pal;
    pal.buildPalette(f.path());
    const auto out = readFile(f.path() / "rc1_.bmp");
    ASSERT_EQ(out.size(), source.size());
    EXPECT_TRUE(std::equal(source.begin(), source.begin() + 54, out.begin()));  // headers unchanged
    // Colour table entry 123 holds the first colour, 124 the second.
    EXPECT_EQ(out[54 + 4 * 123 + 2], 10);
    EXPECT_EQ(out[54 + 4 * 123 + 1], 20);
    EXPECT_EQ(out[54 + 4 * 123 + 0], 30);
    EXPECT_EQ(out[54 + 4 * 1 + 1], 200);  // slot 1 (own units) green
    // Pixels: first colour -> 123, second -> 124, the repeat -> 123 (its first
    // entry), the colour after the repeat -> its own slot 125, black -> 126.
    EXPECT_EQ(out[1078 + 0], 123);
    EXPECT_EQ(out[1078 + 1], 124);
    EXPECT_EQ(out[1078 + 2], 123);
    EXPECT_EQ(out[1078 + 3], 125);
    EXPECT_EQ(out[1078 + 4], 126);
    EXPECT_EQ(pal.colour(125), rgb(70, 80, 90));
    // Every remapped pixel shows the colour it had.
    for (size_t k = 0; k < pixels.size(); ++k) {
        const int slot = out[1078 + k];
        const QRgb was = pixels[k] < colours.size() ? colours[pixels[k]] : rgb(0, 0, 0);
        EXPECT_EQ(rgb(out[54 + 4 * slot + 2], out[54 + 4 * slot + 1], out[54 + 4 * slot]), was) << k;
    }
}

TEST(Palette, DerivedStripAloneIsTheSourceAndIsNotRewritten) {
    Folder f;
    std::vector<QRgb> table(256, rgb(0, 0, 0));
    table[123] = rgb(1, 2, 3);
    table[124] = rgb(4, 5, 6);
    table[125] = rgb(1, 2, 3);
    writeFile(f.path() / "rc1_.bmp", makeStrip(table, {123, 124}));
    const auto before = readFile(f.path() / "rc1_.bmp");
    const auto stamp = fs::last_write_time(f.path() / "rc1_.bmp");
    BitmapStore pal;
    pal.buildPalette(f.path());
    EXPECT_EQ(pal.colour(123), rgb(1, 2, 3));
    EXPECT_EQ(pal.colour(124), rgb(4, 5, 6));
    EXPECT_EQ(pal.colour(125), rgb(0, 0, 0));
    EXPECT_EQ(pal.colorCount, 125);
    EXPECT_EQ(readFile(f.path() / "rc1_.bmp"), before);
    EXPECT_EQ(fs::last_write_time(f.path() / "rc1_.bmp"), stamp);
}

TEST(Palette, MalformedStripsCountAsAbsent) {
    const auto good = makeStrip(distinctColours(30), {0, 1});
    std::vector<std::vector<std::uint8_t>> bad;
    bad.push_back(std::vector<std::uint8_t>(good.begin(), good.begin() + 500));  // truncated table
    bad.push_back(makeStrip(distinctColours(30), {0, 1}, 4));                    // 4-bit
    auto big = good;
    big[2] = 0xFF;
    big[3] = 0xFF;  // bfSize claims more pixel bytes than the file holds
    bad.push_back(big);
    auto huge = makeStrip(distinctColours(3), std::vector<std::uint8_t>(40000, 1));  // > 32767 pixel bytes
    bad.push_back(huge);
    auto notBmp = good;
    notBmp[0] = 'X';
    bad.push_back(notBmp);
    for (size_t i = 0; i < bad.size(); ++i) {
        Folder f;
        writeFile(f.path() / "rc1.bmp", bad[i]);
        BitmapStore pal;
        pal.buildPalette(f.path());
        EXPECT_EQ(pal.colorCount, 123) << i;
        EXPECT_FALSE(fs::exists(f.path() / "rc1_.bmp")) << i;
    }
}
