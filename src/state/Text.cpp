#include "state/Text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace qel {
namespace {

// One conversion through iconv. Returns false when the input holds a
// sequence the target code page cannot represent. A C library without the
// CP932 converter cannot show or store any text of the game: that is thrown
// (std::runtime_error), never taken for a text that has no CP932 form.
bool convert(const char* to, const char* from, std::string_view in, std::string& out, bool replaceInvalid) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("the C library cannot convert from ") + from + " to " + to +
                                 " (iconv: " + std::strerror(errno) + "); the game's texts need CP932");
    out.clear();
    std::vector<char> buf(in.size() * 4 + 16);
    char* inp = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    bool ok = true;
    while (inLeft > 0) {
        char* outp = buf.data();
        size_t outLeft = buf.size();
        size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        out.append(buf.data(), static_cast<size_t>(outp - buf.data()));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ (a sequence the other side has no form for) and EINVAL (cut
            // short at the end) are what the input can cause; anything else is a
            // failing converter, not a text without a form.
            if (errno != EILSEQ && errno != EINVAL) {
                const int failed = errno;
                (void)iconv_close(cd);
                throw std::runtime_error(std::string("iconv failed converting ") + from + " to " + to + ": " +
                                         std::strerror(failed));
            }
            if (!replaceInvalid) {
                ok = false;
                break;
            }
            // Skip one undecodable byte and mark it.
            out += "\xEF\xBF\xBD";
            ++inp;
            --inLeft;
            // Back to the initial shift state; it cannot fail for an open descriptor.
            (void)iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // Closing fails only for a descriptor that was never opened.
    (void)iconv_close(cd);
    return ok;
}

}  // namespace

bool isSjisLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

std::optional<std::string> utf8ToSjis(std::string_view utf8) {
    std::string out;
    if (!convert("CP932", "UTF-8", utf8, out, false)) return std::nullopt;
    return out;
}

std::string sjisToUtf8(std::string_view sjis) {
    std::string out;
    // With undecodable bytes replaced, every input converts.
    (void)convert("UTF-8", "CP932", sjis, out, true);
    return out;
}

void Text::setSjis(std::string_view raw) {
    size_t n = 0;
    // Cut at 255 bytes without splitting a double-byte character.
    while (n < raw.size()) {
        size_t step = isSjisLeadByte(static_cast<unsigned char>(raw[n])) ? 2 : 1;
        if (n + step > 255 || n + step > raw.size()) break;
        n += step;
    }
    bytes[0] = static_cast<std::uint8_t>(n);
    for (size_t i = 0; i < n; ++i) bytes[1 + i] = static_cast<std::uint8_t>(raw[i]);
}

std::string Text::toUtf8() const {
    return sjisToUtf8(sjis());
}

bool Text::setUtf8(std::string_view utf8) {
    auto s = utf8ToSjis(utf8);
    if (!s || s->size() > 255) return false;
    setSjis(*s);
    return true;
}

Text Text::fromUtf8(std::string_view utf8) {
    Text t;
    if (!t.setUtf8(utf8))
        throw std::invalid_argument("text cannot be stored in Shift-JIS within 255 bytes: " +
                                    std::string(utf8));
    return t;
}

}  // namespace qel
