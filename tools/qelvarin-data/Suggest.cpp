/*
 * Finds the closest known name to a word someone typed, for use in error messages. halfWidth folds
 * full-width ASCII forms and the ideographic space to plain ASCII. closestName lowercases the
 * folded word and each candidate, then keeps the one with the smallest Levenshtein distance that
 * passes a size-relative cutoff. didYouMean wraps the result in message text and singles out a
 * word that was only a full-width spelling of the name.
 */
#include "Suggest.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace qel::campaign {

std::string halfWidth(std::string_view s, bool* changed) {
    std::string out;
    bool any = false;
    for (std::size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        // U+FF01..U+FF5E are EF BC 81..EF BC BF and EF BD 80..EF BD 9E; U+3000 is E3 80 80.
        if (b0 == 0xEF && i + 2 < s.size()) {
            const auto b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
            // Decodes the three bytes as a code point, and the range test rejects other EF
            // sequences. Example: EF BC A1 gives U+FF21, which is written as 0x21 + 0x20, the
            // letter 'A'.
            const unsigned cp = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
            if (cp >= 0xFF01 && cp <= 0xFF5E) {
                out += static_cast<char>(cp - 0xFF01 + 0x21);
                any = true;
                i += 3;
                continue;
            }
        }
        if (b0 == 0xE3 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
            static_cast<unsigned char>(s[i + 2]) == 0x80) {
            out += ' ';
            any = true;
            i += 3;
            continue;
        }
        out += s[i++];
    }
    if (changed) *changed = any;
    return out;
}

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // row holds the distances for the previous prefix of a. diagonal keeps the old row[j-1],
        // which the substitution cost needs, before that cell is overwritten. Example: "cat" to
        // "cut" ends at 1.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string closestName(std::string_view word, const std::vector<std::string>& names) {
    const std::string w = lower(halfWidth(word));
    std::string best;
    std::size_t bestDistance = std::numeric_limits<std::size_t>::max();
    for (const std::string& n : names) {
        const std::size_t d = editDistance(w, lower(n));
        // Strict < keeps the first of equally close names in list order. With an empty list, best
        // stays empty and nothing is suggested.
        if (d < bestDistance) {
            bestDistance = d;
            best = n;
        }
    }
    // Two edits, and never more than a third of the name, so that short names
    // do not all look alike.
    if (best.empty() || bestDistance > 2 || bestDistance * 3 > std::max<std::size_t>(best.size(), 3)) return {};
    // Worked cutoff: for "move", distance 1 passes (3 ≤ 4) but distance 2 fails (6 > 4). A
    // two-letter name still allows one edit, since the floor is 3.
    return best;
}

std::string didYouMean(std::string_view word, const std::vector<std::string>& names) {
    bool fullWidth = false;
    const std::string half = halfWidth(word, &fullWidth);
    const std::string best = closestName(word, names);
    if (best.empty()) return {};
    // The full-width wording is used only when folding alone gives the name exactly, case
    // included. A full-width word that also differs in case or letters gets the did-you-mean text.
    if (fullWidth && half == best) return "; full-width characters: write '" + best + "'";
    return "; did you mean '" + best + "'?";
}

}  // namespace qel::campaign
