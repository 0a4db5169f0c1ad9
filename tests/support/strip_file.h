#pragma once
// Files for the window tests of the icon strip: an 8-bit strip built in
// memory, and whole files written and read back.
#include <QColor>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace qel::testsupport {

// An uncompressed 8-bit strip: 1078 bytes of headers and colour table (the
// table starting with `colours`), then `pixels`, laid out as width x height
// (width 0: one row of all the pixels). bitCount other than 8 makes a strip
// the game must refuse.
inline std::vector<std::uint8_t> makeStrip(const std::vector<QRgb>& colours, const std::vector<std::uint8_t>& pixels,
                                           int bitCount = 8, std::uint32_t width = 0, std::uint32_t height = 1) {
    std::vector<std::uint8_t> b(1078, 0);
    auto put32 = [&](size_t at, std::uint32_t v) {
        for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(1078 + pixels.size()));
    put32(10, 1078);
    put32(14, 40);
    put32(18, width ? width : static_cast<std::uint32_t>(pixels.size()));
    put32(22, height);
    b[26] = 1;
    b[28] = static_cast<std::uint8_t>(bitCount);
    for (size_t i = 0; i < colours.size(); ++i) {
        b[54 + 4 * i] = static_cast<std::uint8_t>(qBlue(colours[i]));
        b[54 + 4 * i + 1] = static_cast<std::uint8_t>(qGreen(colours[i]));
        b[54 + 4 * i + 2] = static_cast<std::uint8_t>(qRed(colours[i]));
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

inline void writeFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream o(p, std::ios::binary);
    o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace qel::testsupport
