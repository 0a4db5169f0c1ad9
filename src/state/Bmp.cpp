/*
 * Checks bytes in memory or on disk against the 8-bit strip layout and fills the caller's Strip8
 * only after every check passes. readStrip8File checks the path and size before reading anything,
 * then hands the bytes to readStrip8, which does all the format checks.
 */
#include "state/Bmp.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "state/FilesIo.h"

namespace qel::bmp {

namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened to 32 bits before the shift, since shifting a promoted int left by
    // 24 could reach its sign bit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

bool fail(Problem* why, const std::string& reason) {
    return report(why, Problem{{}, {}, 0, 0, reason});
}

}  // namespace

bool readStrip8(std::vector<std::uint8_t> b, Strip8& out, Problem* why) {
    // This check guarantees that every header field and the whole colour table, up to byte 1078,
    // lie inside b before they are read.
    if (b.size() < kPixelOffset8) return fail(why, "short");
    if (b[0] != 'B' || b[1] != 'M') return fail(why, "not a bitmap");
    const std::uint32_t bfSize = le32(b, 2), bfOffBits = le32(b, 10);
    if (le32(b, 14) != kInfoHeaderBytes) return fail(why, "information header");
    if (le16(b, 28) != 8 || le32(b, 30) != 0) return fail(why, "not 8-bit uncompressed");
    if (bfOffBits != kPixelOffset8 || bfSize < bfOffBits) return fail(why, "pixel offset");
    // bfSize was just checked to be no smaller than bfOffBits, so this subtraction cannot wrap.
    if (bfSize - bfOffBits > kMaxPixelBytes) return fail(why, "too many pixel bytes");
    if (b.size() < bfSize) return fail(why, "truncated");
    for (std::size_t i = 0; i < 256; ++i) {
        const std::size_t at = kHeaderBytes + 4 * i;
        // Colour table entries are stored blue, green, red, reserved; this reorders them into
        // 0x00RRGGBB.
        out.table[i] = (static_cast<std::uint32_t>(b[at + 2]) << 16) |
                       (static_cast<std::uint32_t>(b[at + 1]) << 8) | b[at];
    }
    out.pixelBytes = bfSize - bfOffBits;
    out.bytes = std::move(b);
    return true;
}

bool readStrip8File(const std::filesystem::path& path, Strip8& out, Problem* why) {
    const PathInfo info = inspectPath(path);
    if (info.absent()) return fail(why, "absent");
    if (!info.file()) return report(why, Problem{path.string(), {}, 0, 0, info.problem});
    const auto size = info.size;
    if (size < kPixelOffset8 || size > kMaxFileBytes) return fail(why, "size");
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return readStrip8(std::move(b), out, why);
}

}  // namespace qel::bmp
