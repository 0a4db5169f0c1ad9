#pragma once
// Byte-level rules of the two encodings the game's texts meet: UTF-8 (what
// authors and players type) and Shift-JIS in code page 932 (what the game
// stores). The conversions themselves are in Text.h.
#include <cstddef>
#include <string>
#include <string_view>

namespace qel {

// Length of the UTF-8 sequence starting at s[i], or 0 when the bytes there are not UTF-8
// (stray continuation bytes, overlong forms, surrogates, beyond U+10FFFF, cut short).
std::size_t utf8SequenceAt(std::string_view s, std::size_t i);

// Whether the bytes read as Shift-JIS (CP932) holding at least one double-byte character:
// single bytes 00..7F and A1..DF, pairs of a lead byte 81..9F or E0..FC and a trail byte
// 40..7E or 80..FC.
bool looksLikeSjis(std::string_view s);

// The first UTF-8 character of a text that CP932 cannot hold (the whole text if none is found
// on its own, which happens only with broken UTF-8).
std::string firstCharWithoutSjis(const std::string& utf8);

// "U+1F600" for one UTF-8 character.
std::string codePointOf(const std::string& ch);

// The longest prefix of at most `limit` bytes of Shift-JIS that does not split a
// double-byte character.
std::size_t sjisCut(std::string_view s, std::size_t limit);

}  // namespace qel
