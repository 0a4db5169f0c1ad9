/*
 * Byte-level checks that sit beside the CP932 conversions: one validates a UTF-8 sequence, one
 * tells raw Shift-JIS bytes apart from other text, two name the character a conversion could not
 * hold, and sjisCut finds a byte limit that keeps double-byte characters whole.
 */
#include "state/TextEncoding.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "state/Text.h"

namespace qel {

std::size_t utf8SequenceAt(std::string_view s, std::size_t i) {
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = at(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    // The narrowed second-byte range rejects overlong forms (E0, F0), surrogates (ED) and code
    // points above U+10FFFF (F4); C0, C1 and F5..FF reach the else branch.
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    if (at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return n;
}

bool looksLikeSjis(std::string_view s) {
    bool twoByte = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;
        if (!isSjisLeadByte(c) || i + 1 >= s.size()) return false;
        auto t = static_cast<unsigned char>(s[++i]);
        if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
        twoByte = true;
    }
    // Pure ASCII yields false, since only a valid lead and trail pair sets twoByte.
    return twoByte;
}

std::string firstCharWithoutSjis(const std::string& utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        // The length comes from the lead byte alone, without validation; a stray continuation byte
        // is tried on its own.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        std::string ch = utf8.substr(i, n);
        if (!utf8ToSjis(ch)) return ch;
        i += n;
    }
    return utf8;
}

std::string codePointOf(const std::string& ch) {
    if (ch.empty()) return "?";
    auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(ch[i])); };
    std::uint32_t cp = b(0);
    // Example: é is C3 A9, giving (0x03 << 6) | 0x29 = 0xE9, so U+00E9.
    if (ch.size() == 2) cp = ((cp & 0x1F) << 6) | (b(1) & 0x3F);
    if (ch.size() == 3) cp = ((cp & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    if (ch.size() == 4)
        cp = ((cp & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

std::size_t sjisCut(std::string_view s, std::size_t limit) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = isSjisLeadByte(c) ? 2 : 1;
        if (i + n > limit) break;
        i += n;
    }
    // With limit 3 on A, 82 A0, B the result is 3; a lead byte ending s is counted as two bytes,
    // so min clips the result to s.
    return std::min(i, s.size());
}

}  // namespace qel
