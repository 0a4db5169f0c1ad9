// The generated icon strip, mask and music of the bundled campaign: byte
// layout of the bitmaps and validity of the MIDI files, built from the real
// sources in campaign/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "../../tools/qelvarin-assets/IconStrip.h"
#include "../../tools/qelvarin-assets/Midi.h"

namespace fs = std::filesystem;
using namespace qel::assets;

namespace {

// QEL_TEST_DATA_DIR is <source>/tests/data; the campaign sources lie in <source>/campaign.
const fs::path kCampaignDir = fs::path(QEL_TEST_DATA_DIR).parent_path().parent_path() / "campaign";

// Reads the whole file in binary mode so its bytes arrive unchanged. A file that cannot be opened
// throws a runtime_error naming the path, so the test fails with that message rather than parsing
// an empty string.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Little-endian 16-bit field: the byte at o is the low byte. For example, bytes 0x36 0x04 give
// 0x0436 = 1078. Indices are not checked, so o + 1 must lie inside the vector.
std::uint32_t le16(const std::vector<std::uint8_t>& b, size_t o) {
    return b[o] | (b[o + 1] << 8);
}
// Little-endian 32-bit field built from two 16-bit halves, the lower half first. For example, 7222
// = 0x1C36 is stored as 36 1C 00 00.
std::uint32_t le32(const std::vector<std::uint8_t>& b, size_t o) {
    return le16(b, o) | (le16(b, o + 2) << 16);
}
// Big-endian 32-bit field, as MIDI chunk lengths are stored. The first byte is widened to uint32_t
// before the shift by 24, so a byte of 0x80 or more cannot overflow a signed int. For example, the
// MThd length 00 00 00 06 reads as 6.
std::uint32_t be32(const std::vector<std::uint8_t>& b, size_t o) {
    return (std::uint32_t{b[o]} << 24) | (b[o + 1] << 16) | (b[o + 2] << 8) | b[o + 3];
}
// Big-endian 16-bit field. For example, 01 E0 reads as 480, the division the music test expects.
std::uint32_t be16(const std::vector<std::uint8_t>& b, size_t o) {
    return (b[o] << 8) | b[o + 1];
}

// Parses the real campaign icon art on every call. The name "icons.txt" is the one parse errors
// quote, as the art error test shows with "art.txt:3".
IconArt bundledArt() {
    return parseIconArt(readText(kCampaignDir / "art" / "icons.txt"), "icons.txt");
}

// One row of the strip in top-down order (the file stores rows bottom-up).
const std::uint8_t* stripRow(const std::vector<std::uint8_t>& bmp, int y) {
    // Row y = 0 is the last row in the file. Each row is kStripWidth bytes with no padding at 8
    // bits a pixel, which matches the 6144 = 192 * 32 pixel bytes the header test expects.
    return bmp.data() + kStripPixelOffset + static_cast<size_t>(kStripHeight - 1 - y) * kStripWidth;
}
// Reads one pixel of the 1-bit mask, where 1 is colour entry 1 (white). Rows are kMaskRowBytes
// long and stored bottom-up like the strip.
bool maskWhite(const std::vector<std::uint8_t>& mask, int x, int y) {
    const std::uint8_t* row =
        mask.data() + kMaskPixelOffset + static_cast<size_t>(kStripHeight - 1 - y) * kMaskRowBytes;
    // The leftmost pixel sits in the high bit. For example, x = 9 reads byte 1 and shifts by 7 - 1
    // = 6.
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

}  // namespace

// The sizes add up as 7222 = 1078 + 6144. The offset is 1078 = 14 file-header bytes + 40
// information-header bytes + 256 colour entries * 4. The pixel bytes are 6144 = 192 * 32 at one
// byte a pixel.
TEST(IconStrip, HeaderFieldsAndSize) {
    auto bmp = encodeIconStrip(bundledArt());
    ASSERT_EQ(bmp.size(), 7222u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(le32(bmp, 2), 7222u);   // file size
    EXPECT_EQ(le32(bmp, 10), 1078u);  // pixel data offset
    EXPECT_EQ(le32(bmp, 14), 40u);    // information header
    EXPECT_EQ(le32(bmp, 18), 192u);   // six 32-pixel icons in a row
    EXPECT_EQ(le32(bmp, 22), 32u);
    EXPECT_EQ(le16(bmp, 26), 1u);  // planes
    EXPECT_EQ(le16(bmp, 28), 8u);  // bits per pixel
    EXPECT_EQ(le32(bmp, 30), 0u);  // uncompressed
    EXPECT_EQ(le32(bmp, 34), 6144u);
    // The span from the pixel offset to the file's end must stay at most 32767 bytes.
    EXPECT_LE(le32(bmp, 2) - le32(bmp, 10), 32767u);
}

// The colour table starts at byte 54 as 256 entries of blue, green, red and a zero byte. Every
// distinct colour must appear before the first repeated one, and repeats fill the rest of the 256
// entries.
TEST(IconStrip, ColourTableListsEveryColourBeforeAnyRepeat) {
    IconArt art = bundledArt();
    auto bmp = encodeIconStrip(art);
    std::set<std::tuple<int, int, int>> seen;
    bool repeating = false;
    int distinct = 0;
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* e = bmp.data() + 54 + 4 * i;
        EXPECT_EQ(e[3], 0) << "entry " << i;
        // The key is stored as red, green, blue, the same order in which kSpareColour is compared
        // below.
        bool isNew = seen.insert({e[2], e[1], e[0]}).second;
        if (isNew) {
            EXPECT_FALSE(repeating) << "entry " << i << " is new after a repeat";
            ++distinct;
        } else {
            repeating = true;
        }
    }
    // Entry 0 is black (the transparent pixels); the last distinct entry is
    // the spare colour that no pixel uses.
    EXPECT_EQ(bmp[54] | bmp[55] | bmp[56], 0);
    // The spare entry is the last distinct one, at index distinct - 1.
    const std::uint8_t* spare = bmp.data() + 54 + 4 * (distinct - 1);
    EXPECT_EQ(spare[2], kSpareColour[0]);
    EXPECT_EQ(spare[1], kSpareColour[1]);
    EXPECT_EQ(spare[0], kSpareColour[2]);
    // Every pixel byte must be below distinct - 1, so no pixel uses the spare entry or any
    // repeated entry.
    for (size_t p = kStripPixelOffset; p < bmp.size(); ++p) {
        ASSERT_LT(bmp[p], distinct - 1) << "pixel byte " << p;
    }
    // Enough room in the game palette (123 fixed slots, at most 235 entries).
    EXPECT_LE(distinct, 112);
}

// The mask is 830 = 62 + 24 * 32 bytes. The 62 bytes are the 54-byte headers plus two 4-byte
// colours. A row is 192 / 8 = 24 bytes, already a multiple of 4.
TEST(IconStrip, MaskMatchesTheStripAndEachIconIsDrawn) {
    IconArt art = bundledArt();
    auto bmp = encodeIconStrip(art);
    auto mask = encodeIconMask(art);
    ASSERT_EQ(mask.size(), 830u);
    EXPECT_EQ(le32(mask, 2), 830u);
    EXPECT_EQ(le32(mask, 10), 62u);
    EXPECT_EQ(le16(mask, 28), 1u);
    EXPECT_EQ(le32(mask, 18), 192u);
    EXPECT_EQ(le32(mask, 22), 32u);
    // Colour 0 black, colour 1 white.
    EXPECT_EQ(mask[54] | mask[55] | mask[56], 0);
    // ANDing entry 1's bytes gives 255 only when all three are 255, that is, white.
    EXPECT_EQ(mask[58] & mask[59] & mask[60], 255);

    // Icon n covers columns n * 32 to n * 32 + 31. The art rows are indexed [y][x] top-down, while
    // maskWhite handles the bottom-up order of the file.
    for (int icon = 0; icon < kIconCount; ++icon) {
        int opaque = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = icon * 32; x < icon * 32 + 32; ++x) {
                bool white = maskWhite(mask, x, y);
                bool transparentInArt = art.rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '.';
                ASSERT_EQ(white, transparentInArt) << x << "," << y;
                if (white)
                    ASSERT_EQ(stripRow(bmp, y)[x], 0) << "strip must be black under white mask";
                else
                    ++opaque;
            }
        }
        // More than 100 of an icon's 1024 pixels must be opaque.
        EXPECT_GT(opaque, 100) << "icon " << icon << " is nearly empty";
    }
}

TEST(IconStrip, ArtErrorsNameTheLine) {
    const std::string good_colour = "colour A 1 1 1\n";
    std::string shortRow = good_colour + "icon x\nAAA\n";
    try {
        parseIconArt(shortRow, "art.txt");
        FAIL() << "a short row must be refused";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("art.txt:3"), std::string::npos) << e.what();
    }
    // The letter Z is used without a colour declaration, so parsing is refused.
    EXPECT_THROW(parseIconArt("icon x\n" + std::string(32, 'Z') + "\n", "a"), std::runtime_error);
    // A colour declared with no icon at all is refused.
    EXPECT_THROW(parseIconArt(good_colour, "a"), std::runtime_error);  // no icons
}

// ---- music ----

namespace {

// Summary of one track as walkTrack reads it: endTick is the sum of all delta times up to the
// end-of-track event.
struct TrackInfo {
    std::uint32_t endTick = 0;
    int hanging = 0;  // notes still sounding at the end of the track
    bool endsWithEndOfTrack = false;
};

// Walks one MTrk chunk and checks it against its declared length.
TrackInfo walkTrack(const std::vector<std::uint8_t>& f, size_t start, size_t len) {
    TrackInfo info;
    // The loop stops at end. f.at throws std::out_of_range if a read runs past the vector itself.
    size_t p = start, end = start + len;
    std::uint32_t tick = 0;
    std::uint8_t status = 0;
    // Per channel and note: a note-on with velocity above 0 adds one; a note-off, or a note-on
    // with velocity 0, takes one away.
    int sounding[16][128] = {};
    // MIDI variable-length number: 7 bits per byte, with the high bit marking that another byte
    // follows, read for at most 4 bytes. For example, 0x83 0x60 gives (3 << 7) | 0x60 = 480.
    auto varLen = [&]() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = f.at(p++);
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) break;
        }
        return v;
    };
    while (p < end) {
        tick += varLen();
        std::uint8_t b = f.at(p);
        // A byte without its top bit reuses the previous status (running status). The byte is then
        // left in place as the first data byte.
        if (b & 0x80) {
            status = b;
            ++p;
        }
        // Meta event: a type byte and a variable-length size, after which the data is skipped.
        if (status == 0xFF) {
            std::uint8_t type = f.at(p++);
            std::uint32_t n = varLen();
            p += n;
            // End of track (0x2F) counts only if its data ends exactly at the chunk's declared
            // end.
            if (type == 0x2F) {
                info.endsWithEndOfTrack = (p == end);
                break;
            }
        } else {
            int kind = status & 0xF0, ch = status & 0x0F;
            // Program change and channel pressure carry one data byte; every other channel message
            // carries two.
            if (kind == 0xC0 || kind == 0xD0) {
                p += 1;
            } else {
                std::uint8_t d1 = f.at(p), d2 = f.at(p + 1);
                p += 2;
                if (kind == 0x90 && d2 > 0)
                    ++sounding[ch][d1];
                else if (kind == 0x80 || kind == 0x90)
                    --sounding[ch][d1];
            }
        }
    }
    // Any nonzero total means notes left on, or more note-offs than note-ons.
    for (auto& ch : sounding)
        for (int v : ch) info.hanging += v;
    info.endTick = tick;
    return info;
}

}  // namespace

// Each .txt song in campaign/music is encoded and checked: MThd length 6, format 1, one more track
// than the song has parts, and 480 ticks a quarter note.
TEST(Music, EveryBundledSongIsAValidLoopingSmf) {
    int songs = 0;
    for (const auto& e : fs::directory_iterator(kCampaignDir / "music")) {
        if (e.path().extension() != ".txt") continue;
        ++songs;
        SCOPED_TRACE(e.path().filename().string());
        MidiSong song = parseSong(readText(e.path()), e.path().string());
        auto f = encodeSong(song);
        ASSERT_GE(f.size(), 14u);
        EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "MThd");
        EXPECT_EQ(be32(f, 4), 6u);
        EXPECT_EQ(be16(f, 8), 1u);
        const std::uint32_t tracks = be16(f, 10);
        EXPECT_EQ(tracks, song.parts.size() + 1);
        EXPECT_EQ(be16(f, 12), 480u);
        size_t p = 14;
        // A bar unit is 120 ticks, a quarter of 480. For example, "bar 16" gives 1920 ticks.
        const std::uint32_t barTicks = static_cast<std::uint32_t>(song.bar) * 120;
        for (std::uint32_t t = 0; t < tracks; ++t) {
            ASSERT_LE(p + 8, f.size());
            EXPECT_EQ(std::string(f.begin() + static_cast<long>(p), f.begin() + static_cast<long>(p) + 4),
                      "MTrk");
            std::uint32_t len = be32(f, p + 4);
            // Each chunk must fit inside the file before walkTrack reads it.
            ASSERT_LE(p + 8 + len, f.size()) << "track " << t << " runs past the file";
            TrackInfo info = walkTrack(f, p + 8, len);
            EXPECT_TRUE(info.endsWithEndOfTrack) << "track " << t;
            EXPECT_EQ(info.hanging, 0) << "track " << t;
            // Every track must end exactly at the song's length and on a bar line.
            EXPECT_EQ(info.endTick, song.length) << "track " << t;
            EXPECT_EQ(info.endTick % barTicks, 0u) << "track " << t << " does not end on a bar line";
            p += 8 + len;
        }
        // The chunks must fill the file exactly, with nothing left over after the last one.
        EXPECT_EQ(p, f.size());
    }
    EXPECT_GE(songs, 6);  // title, briefing, two battles, victory, defeat
}

TEST(Music, NotationErrors) {
    const std::string head = "tempo 100\nbar 16\ntrack a channel 0 program 1\n";
    struct Case {
        const char* notes;
        const char* why;
    } cases[] = {
        {"C4:4 C4:4 C4:4\n", "a part must end on a bar line"},
        {"C4:4 | C4:12\n", "bar line in the middle of a bar"},
        {"H4:16\n", "unknown pitch"},
        {"C4:16\ntrack b channel 1 program 1\nC4:16 C4:16\n", "parts of different lengths"},
        {"C:16\n", "pitch without octave"},
    };
    // Each malformed part after the shared header must throw.
    for (const Case& c : cases) EXPECT_THROW(parseSong(head + c.notes, "t"), std::runtime_error) << c.why;
    // The chord C#4+E4 of 8, a rest of 4 and Bb3 of 4 fill one 16-unit bar. The text after # is a
    // comment, so the length is 16 * 120 = 1920 ticks.
    MidiSong ok = parseSong(head + "C#4+E4:8 r:4 Bb3:4 | # comment\n", "t");
    EXPECT_EQ(ok.length, 16u * 120);
}
