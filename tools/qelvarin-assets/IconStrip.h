#pragma once
// The icon strip "rc1.bmp" and its mask "rc1m.bmp", built from text pixel art.
//
// Art source (UTF-8 text, '#' starts a comment line):
//   colour C R G B        declares the opaque colour of character C
//   icon NAME             starts an icon; the next 32 lines of 32 characters are its pixels
// '.' is transparent. Six icons are required, in strip order: own commander,
// own fleet, own battery, enemy commander, enemy fleet, enemy battery.
//
// The strip is an uncompressed 8-bit bitmap of 192 x 32 pixels whose pixel
// data starts at byte 1078 (file header, information header, 256 colour
// entries). Entry 0 is black and stands for the transparent pixels (the strip
// is black wherever the mask is white). The declared colours follow in
// declaration order without repeats, then one spare colour that no pixel
// uses: the game builds its palette from the distinct colours of the table
// but leaves out the last one, so the spare colour is what gets dropped. The
// rest of the table repeats entry 0. The mask is a 1-bit bitmap of the same
// size: black where the icon is opaque, white elsewhere.
#include <array>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "state/Bmp.h"

namespace qel::assets {

constexpr int kIconSize = 32;
constexpr int kIconCount = 6;
constexpr int kStripWidth = kIconSize * kIconCount;  // 192
constexpr int kStripHeight = kIconSize;
constexpr std::uint32_t kStripPixelOffset = bmp::kPixelOffset8;  // 1078
constexpr std::uint32_t kStripFileSize = kStripPixelOffset + kStripWidth * kStripHeight;
constexpr std::uint32_t kMaskRowBytes = ((kStripWidth + 31) / 32) * 4;  // 24
constexpr std::uint32_t kMaskPixelOffset = bmp::kHeaderBytes + 8;       // two colour entries
constexpr std::uint32_t kMaskFileSize = kMaskPixelOffset + kMaskRowBytes * kStripHeight;
// The spare last colour of the table (see above); chosen to be unlike any art colour.
constexpr std::array<std::uint8_t, 3> kSpareColour{1, 2, 3};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct IconArt {
    std::vector<std::string> names;      // one per icon, strip order
    std::vector<std::string> rows;       // kStripHeight rows of kStripWidth characters
    std::array<bool, 256> declared{};    // characters with a colour
    std::array<Rgb, 256> colourOf{};     // colour of each declared character
    std::vector<char> declarationOrder;  // characters in declaration order
};

inline IconArt parseIconArt(const std::string& text, const std::string& fileName) {
    IconArt art;
    art.rows.assign(kStripHeight, std::string());
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    int icon = -1;
    int row = kIconSize;
    auto fail = [&](const std::string& msg) {
        throw std::runtime_error(fileName + ":" + std::to_string(lineNo) + ": " + msg);
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (icon >= 0 && row < kIconSize) {
            if (static_cast<int>(line.size()) != kIconSize) {
                std::string what = "row " + std::to_string(row + 1) + " of icon '" + art.names.back() +
                                   "' has " + std::to_string(line.size()) + " characters, needs " +
                                   std::to_string(kIconSize);
                // A blank line or a keyword here means the icon above is short of rows.
                if (line.empty() || line.starts_with("icon") || line.starts_with("colour"))
                    what = "icon '" + art.names.back() + "' has only " + std::to_string(row) +
                           " rows, needs " + std::to_string(kIconSize);
                fail(what);
            }
            for (char c : line) {
                if (c != '.' && !art.declared[static_cast<std::uint8_t>(c)])
                    fail(std::string("character '") + c + "' has no colour");
            }
            art.rows[static_cast<size_t>(row)] += line;
            ++row;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "colour") {
            std::string ch;
            int r = -1, g = -1, b = -1;
            if (!(words >> ch >> r >> g >> b) || ch.size() != 1 || ch[0] == '.' || r < 0 || r > 255 ||
                g < 0 || g > 255 || b < 0 || b > 255)
                fail("expected: colour C R G B (0..255)");
            auto c = static_cast<std::uint8_t>(ch[0]);
            if (art.declared[c]) fail("colour '" + ch + "' declared twice");
            art.declared[c] = true;
            art.colourOf[c] =
                Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
            art.declarationOrder.push_back(ch[0]);
        } else if (keyword == "icon") {
            std::string name;
            words >> name;
            if (name.empty()) fail("icon needs a name");
            if (++icon >= kIconCount) fail("more than " + std::to_string(kIconCount) + " icons");
            art.names.push_back(name);
            row = 0;
        } else {
            fail("unknown keyword '" + keyword + "'");
        }
    }
    if (icon >= 0 && row < kIconSize) fail("icon '" + art.names.back() + "' has fewer than 32 rows");
    if (icon + 1 != kIconCount)
        fail("expected " + std::to_string(kIconCount) +
             " icons (own commander, fleet, battery, enemy commander, "
             "fleet, battery), found " +
             std::to_string(icon + 1));
    return art;
}

// The colour table: black, the declared colours without repeats, the spare
// colour, then repeats of black. Also gives each character its table index.
struct StripColours {
    std::array<Rgb, 256> table{};
    int distinct = 0;                       // distinct entries, spare included
    std::array<std::uint8_t, 256> index{};  // character -> entry
};

inline StripColours stripColours(const IconArt& art) {
    StripColours sc;
    std::vector<Rgb> list{Rgb{0, 0, 0}};
    for (char c : art.declarationOrder) {
        Rgb col = art.colourOf[static_cast<std::uint8_t>(c)];
        size_t k = 0;
        while (k < list.size() && !(list[k] == col)) ++k;
        if (k == list.size()) list.push_back(col);
        sc.index[static_cast<std::uint8_t>(c)] = static_cast<std::uint8_t>(k);
    }
    Rgb spare{kSpareColour[0], kSpareColour[1], kSpareColour[2]};
    for (const Rgb& c : list)
        if (c == spare) throw std::runtime_error("the art uses the reserved spare colour 1 2 3");
    list.push_back(spare);
    if (list.size() > 100) throw std::runtime_error("too many colours for the game palette (at most 98)");
    sc.distinct = static_cast<int>(list.size());
    for (size_t i = 0; i < list.size(); ++i) sc.table[i] = list[i];
    return sc;  // entries past the list stay black: repeats of entry 0
}

namespace detail {
inline void put16(std::vector<std::uint8_t>& o, std::uint32_t v) {
    o.push_back(static_cast<std::uint8_t>(v & 0xFF));
    o.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
inline void put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}
inline void bitmapHeaders(std::vector<std::uint8_t>& o, std::uint32_t fileSize, std::uint32_t offset,
                          int bitCount, std::uint32_t imageSize, std::uint32_t coloursUsed) {
    o.push_back('B');
    o.push_back('M');
    put32(o, fileSize);
    put32(o, 0);  // two reserved words
    put32(o, offset);
    put32(o, bmp::kInfoHeaderBytes);
    put32(o, kStripWidth);
    put32(o, kStripHeight);  // positive: rows stored bottom-up
    put16(o, 1);             // planes
    put16(o, static_cast<std::uint32_t>(bitCount));
    put32(o, 0);  // no compression
    put32(o, imageSize);
    put32(o, 2835);  // 72 dpi
    put32(o, 2835);
    put32(o, coloursUsed);
    put32(o, 0);  // all colours important
}
}  // namespace detail

inline std::vector<std::uint8_t> encodeIconStrip(const IconArt& art) {
    StripColours sc = stripColours(art);
    std::vector<std::uint8_t> o;
    o.reserve(kStripFileSize);
    detail::bitmapHeaders(o, kStripFileSize, kStripPixelOffset, 8, kStripWidth * kStripHeight, 256);
    for (const Rgb& c : sc.table) {
        o.push_back(c.b);
        o.push_back(c.g);
        o.push_back(c.r);
        o.push_back(0);
    }
    for (int y = kStripHeight - 1; y >= 0; --y) {
        for (char c : art.rows[static_cast<size_t>(y)])
            o.push_back(c == '.' ? 0 : sc.index[static_cast<std::uint8_t>(c)]);
    }
    return o;
}

inline std::vector<std::uint8_t> encodeIconMask(const IconArt& art) {
    std::vector<std::uint8_t> o;
    o.reserve(kMaskFileSize);
    detail::bitmapHeaders(o, kMaskFileSize, kMaskPixelOffset, 1, kMaskRowBytes * kStripHeight, 2);
    const std::uint8_t table[8] = {0, 0, 0, 0, 255, 255, 255, 0};  // 0 black, 1 white
    o.insert(o.end(), table, table + 8);
    for (int y = kStripHeight - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(kMaskRowBytes, 0);
        const std::string& r = art.rows[static_cast<size_t>(y)];
        for (int x = 0; x < kStripWidth; ++x)
            if (r[static_cast<size_t>(x)] == '.') row[static_cast<size_t>(x / 8)] = static_cast<std::uint8_t>(row[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
        o.insert(o.end(), row.begin(), row.end());
    }
    return o;
}

}  // namespace qel::assets
