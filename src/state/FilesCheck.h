#pragma once
// Small helpers shared by the file decoders: bounding a value read from a
// file and saying so in the diagnostics.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "state/FilesIo.h"
#include "state/ValueLimits.h"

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

// Bounds v by a row of the limits table (Clamp, Replace or Wrap), warning
// as the helpers above do when it lies outside.
inline int bound(const ValueLimit& limit, int v, Diagnostics& diag, const std::string& file,
                 const std::string& field) {
    const int lo = static_cast<int>(limit.lo), hi = static_cast<int>(limit.hi);
    switch (limit.outside) {
        case Outside::Replace:
            return replaceOutside(v, lo, hi, static_cast<int>(limit.replacement), diag, file, field);
        case Outside::Wrap:
            if (limit.contains(v)) return v;
            diag.warn(file, field,
                      std::to_string(v) + " is outside " + limit.rangeText() + ", wrapped to " +
                          std::to_string(limit.bounded(v)));
            return static_cast<int>(limit.bounded(v));
        default:
            return clampTo(v, lo, hi, diag, file, field);
    }
}
// The same for a 16-bit field, in place.
inline void bound(const ValueLimit& limit, std::int16_t& v, Diagnostics& diag, const std::string& file,
                  const std::string& field) {
    v = static_cast<std::int16_t>(bound(limit, static_cast<int>(v), diag, file, field));
}

// The same, with the field's name made by `name()` only when a warning needs
// it: the decoders check thousands of fields, nearly all in range, and
// building every name cost more than reading the file.
template <class MakeName>
inline int boundNamed(const ValueLimit& limit, int v, Diagnostics& diag, const std::string& file, MakeName&& name) {
    const bool inside = limit.outside == Outside::Wrap
                            ? limit.contains(v)
                            : v >= static_cast<int>(limit.lo) && v <= static_cast<int>(limit.hi);
    return inside ? v : bound(limit, v, diag, file, name());
}
template <class MakeName>
inline void boundNamed(const ValueLimit& limit, std::int16_t& v, Diagnostics& diag, const std::string& file,
                       MakeName&& name) {
    v = static_cast<std::int16_t>(boundNamed(limit, static_cast<int>(v), diag, file, name));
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
