#pragma once
// "Did you mean" for the names an author types: source keys and script
// commands. A name is suggested when it is within two edits of what was
// written (or equal to it ignoring case); full-width letters, digits and
// signs are named as such, since they look right and are not.
#include <string>
#include <string_view>
#include <vector>

namespace qel::campaign {

// The text with full-width ASCII forms (U+FF01..U+FF5E) and the ideographic
// space made half-width; *changed tells whether there were any.
std::string halfWidth(std::string_view utf8, bool* changed = nullptr);

// The closest of names to word (after halfWidth), or empty when none is close.
std::string closestName(std::string_view word, const std::vector<std::string>& names);

// "; did you mean 'x'?", "; full-width characters: write 'x'" or empty.
std::string didYouMean(std::string_view word, const std::vector<std::string>& names);

}  // namespace qel::campaign
