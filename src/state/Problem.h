#pragma once
// One problem found in outside input or met while writing a file: the file,
// the place in it (a field, or a line and column of a text) and the message.
// Readers, checks, the source compiler, orders, replays and saves report
// problems as this value; the one text the player or author reads is built
// from it once, by text().
#include <ostream>
#include <string>

namespace qel {

struct Problem {
    std::string file;   // the file as the message names it (a name, a path, "start state"); may be empty
    std::string field;  // the value at fault ("unit[0][3].shipCount"); empty when a line is given or none
    int line = 0;       // 1-based line of a text file; 0 when the place is a field or unknown;
                        // kWholeFile for the file as a whole (shown as line 0)
    int column = 0;     // 1-based column of that line; 0 when unknown
    std::string message;

    static constexpr int kWholeFile = -1;

    // "file: field: message" (parts that are empty left out), or
    // "file:line:column: message" for a place in a text ("file:0: message"
    // for the file as a whole).
    std::string text() const;
};

std::ostream& operator<<(std::ostream& out, const Problem& p);

// Sets *out to p when out is given; returns false (for `return fail(...)`).
inline bool report(Problem* out, Problem p) {
    if (out) *out = std::move(p);
    return false;
}

}  // namespace qel
