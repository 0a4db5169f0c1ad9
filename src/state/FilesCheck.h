#pragma once
// Small helpers shared by the file decoders: bounding a value read from a
// file and saying so in the diagnostics.
#include <initializer_list>
#include <string>
#include <string_view>

#include "state/FilesIo.h"

namespace qel::filecheck {

// Joins pieces into one string by appending (GCC 12 warns falsely about
// `"literal" + std::to_string(n)`).
inline std::string join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto p : parts) out.append(p);
    return out;
}
inline std::string num(long long v) {
    return std::to_string(v);
}

// Returns v when it lies in lo..hi; otherwise warns (naming the file and the
// field) and returns the nearest bound.
inline int clampTo(int v, int lo, int hi, Diagnostics& diag, const std::string& file,
                   const std::string& field) {
    if (v >= lo && v <= hi) return v;
    int r = v < lo ? lo : hi;
    diag.warn(file, field,
              std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi) +
                  ", clamped to " + std::to_string(r));
    return r;
}

// Returns v when it lies in lo..hi; otherwise warns and returns `replacement`.
inline int replaceOutside(int v, int lo, int hi, int replacement, Diagnostics& diag, const std::string& file,
                          const std::string& field) {
    if (v >= lo && v <= hi) return v;
    diag.warn(file, field,
              std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi) +
                  ", replaced by " + std::to_string(replacement));
    return replacement;
}

// Headings are whole degrees; any other value is wrapped into 0..359.
inline int wrapHeading(int v, Diagnostics& diag, const std::string& file, const std::string& field) {
    if (v >= 0 && v <= 359) return v;
    int r = ((v % 360) + 360) % 360;
    diag.warn(file, field, std::to_string(v) + " is outside 0..359, wrapped to " + std::to_string(r));
    return r;
}

// Says once that a file is shorter or longer than its layout.
inline void checkSize(std::size_t size, std::size_t expected, Diagnostics& diag, const std::string& file) {
    if (size < expected)
        diag.warn(file, "size",
                  "file is short (" + std::to_string(size) + " of " + std::to_string(expected) +
                      " bytes); the missing part reads as zeros");
    else if (size > expected)
        diag.warn(file, "size",
                  "file is longer than its layout (" + std::to_string(size) + " of " +
                      std::to_string(expected) + " bytes); the extra bytes are ignored");
}

}  // namespace qel::filecheck
