// The icon strip's header checks, shared by the game's palette and the asset
// tool: each fault is refused for its own reason, and nothing of a refused
// strip reaches the caller.
#include "state/Bmp.h"

#include <gtest/gtest.h>

#include <functional>

#include "../../tools/qelvarin-assets/IconStrip.h"

namespace qel::bmp {
namespace {

// Writes v little-endian into the four bytes at 'at'.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A well-formed strip of 192 x 32 pixels; colour entry i is (r, g, b) = (i, 2i, 3i).
std::vector<std::uint8_t> goodStrip() {
    const std::uint32_t pixels = 192 * 32;
    // The buffer is zero-filled, so the fields left unset (compression, the planes' high byte, the
    // reserved bytes) read as 0.
    std::vector<std::uint8_t> b(kPixelOffset8 + pixels, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, kPixelOffset8 + pixels);
    put32(b, 10, kPixelOffset8);
    put32(b, 14, 40);
    put32(b, 18, 192);
    put32(b, 22, 32);
    b[26] = 1;
    b[28] = 8;
    // Entries are stored blue, green, red: blue 3i, green 2i, red i, all wrapping modulo 256.
    // Entry 255 thus holds red 0xFF, green 510 mod 256 = 0xFE and blue 765 mod 256 = 0xFD, which
    // reads back as 0xFFFEFD.
    for (std::size_t i = 0; i < 256; ++i) {
        b[kHeaderBytes + 4 * i] = static_cast<std::uint8_t>(3 * i);
        b[kHeaderBytes + 4 * i + 1] = static_cast<std::uint8_t>(2 * i);
        b[kHeaderBytes + 4 * i + 2] = static_cast<std::uint8_t>(i);
    }
    // Pixel byte k holds k modulo 256.
    for (std::uint32_t k = 0; k < pixels; ++k) b[kPixelOffset8 + k] = static_cast<std::uint8_t>(k);
    return b;
}

TEST(Bmp, AcceptsAWellFormedStrip) {
    Strip8 s;
    ASSERT_TRUE(readStrip8(goodStrip(), s));
    EXPECT_EQ(s.pixelBytes, 192u * 32u);
    EXPECT_EQ(s.table[0], 0u);
    EXPECT_EQ(s.table[1], 0x010203u);
    EXPECT_EQ(s.table[255], 0xFFFEFDu);
    EXPECT_EQ(s.bytes.size(), kPixelOffset8 + 192u * 32u);
}

TEST(Bmp, RefusesEachFaultForItsReason) {
    const struct {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* reason;
    } cases[] = {
        {"cut inside the colour table", [](auto& b) { b.resize(kPixelOffset8 - 1); }, "short"},
        {"no BM", [](auto& b) { b[1] = 'A'; }, "not a bitmap"},
        {"OS/2 information header", [](auto& b) { put32(b, 14, 12); }, "information header"},
        {"4 bits a pixel", [](auto& b) { b[28] = 4; }, "not 8-bit uncompressed"},
        {"run-length compressed", [](auto& b) { put32(b, 30, 1); }, "not 8-bit uncompressed"},
        {"pixels elsewhere", [](auto& b) { put32(b, 10, kPixelOffset8 + 4); }, "pixel offset"},
        {"bfSize before the pixels", [](auto& b) { put32(b, 2, kPixelOffset8 - 1); }, "pixel offset"},
        {"too many pixel bytes",
         [](auto& b) {
             // The pixel bytes exceed kMaxPixelBytes by one while bfSize still matches the buffer,
             // so only the size limit is at fault.
             b.resize(kPixelOffset8 + kMaxPixelBytes + 1);
             put32(b, 2, kPixelOffset8 + kMaxPixelBytes + 1);
         },
         "too many pixel bytes"},
        {"bfSize past the end", [](auto& b) { put32(b, 2, static_cast<std::uint32_t>(b.size()) + 1); },
         "truncated"},
        {"bfSize at 4 GiB", [](auto& b) { put32(b, 2, 0xFFFFFFFFu); }, "too many pixel bytes"},
    };
    // Each case damages a fresh strip. s is pre-filled with 7 and 42 to show that a refused read
    // leaves the caller's fields as they were and its bytes empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = goodStrip();
        c.damage(b);
        Strip8 s;
        s.pixelBytes = 7;
        s.table[3] = 42;
        Problem why;
        EXPECT_FALSE(readStrip8(b, s, &why));
        EXPECT_EQ(why.text(), c.reason);
        EXPECT_EQ(s.pixelBytes, 7u);  // untouched
        EXPECT_EQ(s.table[3], 42u);
        EXPECT_TRUE(s.bytes.empty());
    }
}

// One pixel of colour 'a' (200, 100, 50) takes table entry 1 as 0xC86432, since 200 = 0xC8, 100 =
// 0x64 and 50 = 0x32. The 1-bit mask from the same art is refused with the reason "short".
TEST(Bmp, TheStripsTheAssetToolWritesPassAndItsMaskDoesNot) {
    assets::IconArt art;
    art.rows.assign(assets::kStripHeight, std::string(assets::kStripWidth, '.'));
    art.rows[5][7] = 'a';
    art.declared[static_cast<unsigned char>('a')] = true;
    art.colourOf[static_cast<unsigned char>('a')] = {200, 100, 50};
    art.declarationOrder.push_back('a');
    Strip8 s;
    ASSERT_TRUE(readStrip8(assets::encodeIconStrip(art), s));
    EXPECT_EQ(s.table[1], 0xC86432u);
    Problem why;
    EXPECT_FALSE(readStrip8(assets::encodeIconMask(art), s, &why));
    EXPECT_EQ(why.text(), "short");
}

// A missing path is reported as "absent". The temp directory is refused with a text saying it is a
// folder.
TEST(Bmp, FilesThatAreAbsentOrTooLargeAreNotRead) {
    Strip8 s;
    Problem why;
    EXPECT_FALSE(readStrip8File("/nonexistent/rc1.bmp", s, &why));
    EXPECT_EQ(why.text(), "absent");
    EXPECT_FALSE(readStrip8File(std::filesystem::temp_directory_path(), s, &why));
    EXPECT_NE(why.text().find("a folder, not a regular file"), std::string::npos) << why;
}

}  // namespace
}  // namespace qel::bmp
