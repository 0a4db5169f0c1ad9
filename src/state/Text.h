#pragma once
// Texts as the game stores them: a length byte followed by up to 255 bytes of
// Shift-JIS (code page 932), always 256 bytes in records and files. Texts are
// compared as bytes; they are converted to UTF-8 only for display and from
// UTF-8 only where the player or an author types.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel {

struct Text {
    std::array<std::uint8_t, 256> bytes{};  // bytes[0] is the length

    int length() const { return bytes[0]; }
    bool empty() const { return bytes[0] == 0; }
    // The Shift-JIS bytes behind the length byte.
    std::string_view sjis() const { return {reinterpret_cast<const char*>(bytes.data() + 1), bytes[0]}; }
    // Replaces the content with raw Shift-JIS bytes (cut to 255 bytes, never
    // in the middle of a double-byte character).
    void setSjis(std::string_view raw);
    // UTF-8 for display; bytes CP932 cannot decode become U+FFFD.
    std::string toUtf8() const;
    // Sets the text from UTF-8. Returns false (and leaves the text unchanged)
    // when a character has no CP932 form or the result exceeds 255 bytes.
    bool setUtf8(std::string_view utf8);
    static Text fromUtf8(std::string_view utf8);  // throws std::invalid_argument

    // Compares length and content only; the bytes behind the length are
    // undefined and carried as they stand.
    bool sameText(const Text& o) const { return sjis() == o.sjis(); }
};

// CP932 <-> UTF-8. encode returns nullopt when a character cannot be held.
// Both throw std::runtime_error when the C library cannot convert at all (no
// CP932 converter), which no text of the game could survive.
std::optional<std::string> utf8ToSjis(std::string_view utf8);
std::string sjisToUtf8(std::string_view sjis);
// Whether a byte starts a two-byte Shift-JIS (CP932) character: 81..9F or E0..FC.
bool isSjisLeadByte(unsigned char c);

}  // namespace qel
