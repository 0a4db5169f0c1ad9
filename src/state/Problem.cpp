/*
 * Formats a Problem into the one line shown to a player or author.
 */
#include "state/Problem.h"

#include <initializer_list>
#include <string_view>

namespace qel {

std::string Problem::text() const {
    std::string out;
    // A positive line or kWholeFile picks the text-position form and drops field, so a line of
    // kWholeFile in "a.txt" with message "bad" gives "a.txt:0: bad".
    if (line > 0 || line == kWholeFile) {
        out.append(file).append(":").append(std::to_string(line > 0 ? line : 0));
        if (column > 0) out.append(":").append(std::to_string(column));
        return out.append(": ").append(message);
    }
    for (std::string_view part : {std::string_view(file), std::string_view(field), std::string_view(message)}) {
        if (part.empty()) continue;
        if (!out.empty()) out.append(": ");
        out.append(part);
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const Problem& p) {
    return out << p.text();
}

}  // namespace qel
