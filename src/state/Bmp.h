#pragma once
// The icon strip's file layout: an uncompressed 8-bit bitmap whose pixel
// data follows the file header, the 40-byte information header and a full
// 256-entry colour table. The game reads it to build its palette, the asset
// tool writes it, and both go through these checks so that a strip the tool
// makes is always one the game accepts.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "state/Problem.h"

namespace qel::bmp {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;  // 54
constexpr std::uint32_t kColourTableBytes = 256 * 4;
// Where an 8-bit bitmap's pixels start: right after the colour table.
constexpr std::uint32_t kPixelOffset8 = kHeaderBytes + kColourTableBytes;  // 1078
// The most pixel bytes the game takes from a strip.
constexpr std::uint32_t kMaxPixelBytes = 32767;
// Larger files are not read at all.
constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

// A checked 8-bit strip.
struct Strip8 {
    std::vector<std::uint8_t> bytes;         // the whole file
    std::array<std::uint32_t, 256> table{};  // colour table as 0x00RRGGBB
    std::uint32_t pixelBytes = 0;            // bfSize - bfOffBits; they start at kPixelOffset8
};

// Checks the bytes of a strip: "BM", a 40-byte information header, 8 bits
// per pixel, no compression, pixels at kPixelOffset8, bfSize no smaller than
// that and within the bytes, at most kMaxPixelBytes pixel bytes. On success
// takes the bytes into `out` and returns true; otherwise returns false with
// `out` untouched and, when `why` is given, a short reason.
bool readStrip8(std::vector<std::uint8_t> bytes, Strip8& out, Problem* why = nullptr);

// The same for a file: false ("absent") when nothing is there, the reason
// (a folder, a symbolic link loop, ...) when it cannot be read as a file, and
// ("size") when it is shorter than the headers or larger than kMaxFileBytes.
bool readStrip8File(const std::filesystem::path& path, Strip8& out, Problem* why = nullptr);

}  // namespace qel::bmp
