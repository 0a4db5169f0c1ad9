#include "view/BitmapStore.h"

#include "state/Bmp.h"
#include "state/FilesIo.h"

namespace qel::view {

namespace {
constexpr QRgb rgb(int r, int g, int b) {
    return 0xFF000000u | (static_cast<QRgb>(r & 255) << 16) | (static_cast<QRgb>(g & 255) << 8) |
           static_cast<QRgb>(b & 255);
}
}  // namespace

// The colour slots: 20 fixed colours, seven background tones, three ramps of
// 31 steps and, from slot 123 on, the distinct colours of the icon strip.
// With "rc1.bmp" present its pixels are remapped onto those slots and written
// as "rc1_.bmp" whose colour table is the game's; otherwise the colours come
// from an earlier "rc1_.bmp" (slots 123 on) and nothing is written. A strip
// that breaks the 8-bit layout counts as absent.
std::string BitmapStore::buildPalette(const std::filesystem::path& dir) {
    colors.fill(0);
    static const int fixed[20][3] = {{92, 153, 91}, {4, 200, 10}, {222, 174, 7},   {6, 70, 29},
                                     {27, 62, 126}, {48, 63, 35}, {174, 243, 133}, {171, 73, 75},
                                     {242, 54, 28}, {134, 27, 0}, {87, 17, 0},     {255, 136, 106},
                                     {0, 0, 0},     {18, 43, 88}, {32, 77, 142},   {192, 192, 192},
                                     {13, 40, 62},  {10, 23, 44}, {255, 255, 255}, {128, 128, 128}};
    for (int i = 0; i < 20; ++i) colors[static_cast<size_t>(i)] = rgb(fixed[i][0], fixed[i][1], fixed[i][2]);
    colors[23] = rgb(0, 0, 0);
    spaceTones[0] = colors[23];
    for (int t = 1; t <= 6; ++t) {
        colors[static_cast<size_t>(23 + t)] = rgb(3 + 2 * (t - 1), 5 + 5 * (t - 1), 26 + 10 * (t - 1));
        spaceTones[static_cast<size_t>(t)] = colors[static_cast<size_t>(23 + t)];
    }
    auto cap = [](int v) { return v > 255 ? 255 : v; };
    for (int f = 1; f <= 3; ++f) {
        for (int s = 0; s <= 30; ++s) {
            const int v = 11 * (s + 3);
            QRgb c = 0;
            if (f == 1) c = rgb(cap(v + 40), cap(v / 3 + 30), cap(v / 3 + 40));
            if (f == 2) c = rgb(40, cap(v + 20), 40);
            if (f == 3) c = rgb(0, cap(7 * v / 10 + 30), cap(v + 75));
            colors[static_cast<size_t>(30 + 31 * (f - 1) + s)] = c;
            shadeRamps[static_cast<size_t>(f)][static_cast<size_t>(s)] = c;
        }
    }

    bmp::Strip8 strip;
    const bool derive = bmp::readStrip8File(dir / "rc1.bmp", strip);
    const bool haveSource = derive || bmp::readStrip8File(dir / "rc1_.bmp", strip);
    std::array<QRgb, 256> source{};
    if (haveSource) source = strip.table;
    for (auto& c : source) c |= 0xFF000000u;

    // rank[i]: the slot offset of source entry i's colour (its first occurrence's rank).
    std::array<int, 256> rank{};
    int n = 123;
    const int from = derive ? 0 : 123;
    int distinct = 0;
    for (int i = from; i < 256; ++i) {
        int first = -1;
        for (int k = from; k < i; ++k)
            if (source[static_cast<size_t>(k)] == source[static_cast<size_t>(i)]) {
                first = k;
                break;
            }
        if (first < 0) {
            rank[static_cast<size_t>(i)] = distinct++;
            if (n <= 255) colors[static_cast<size_t>(n)] = source[static_cast<size_t>(i)];
            ++n;
        } else {
            rank[static_cast<size_t>(i)] = rank[static_cast<size_t>(first)];
        }
    }
    if (n > 256) n = 256;
    colorCount = static_cast<std::int16_t>(std::min(n - 1, 235));
    if (!derive) return {};

    std::vector<std::uint8_t> out(strip.bytes.begin(), strip.bytes.begin() + bmp::kHeaderBytes);
    out.reserve(bmp::kPixelOffset8 + strip.pixelBytes);
    for (int i = 0; i < 256; ++i) {
        const QRgb c = colors[static_cast<size_t>(i)];
        out.insert(out.end(), {static_cast<std::uint8_t>(qBlue(c)), static_cast<std::uint8_t>(qGreen(c)),
                               static_cast<std::uint8_t>(qRed(c)), 0});
    }
    for (std::uint32_t k = 0; k < strip.pixelBytes; ++k) {
        const std::uint8_t p = strip.bytes[bmp::kPixelOffset8 + k];
        // In a well-formed strip the rank of a colour equals the index of its
        // first table entry, so this is "first matching entry + 123".
        out.push_back(static_cast<std::uint8_t>((rank[p] + 123) % 256));
    }
    // Written as every file of the game is (a temporary file renamed into place), so a
    // failed write leaves the old strip whole. The game draws from memory and goes on;
    // the caller tells the player.
    Problem error;
    if (!writeFileAtomically(dir / "rc1_.bmp", out, &error)) return error.text();
    return {};
}

}  // namespace qel::view
