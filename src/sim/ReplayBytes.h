#pragma once
// Unsigned 32- and 64-bit values of the replay layouts, little-endian over
// the shared byte reader and writer.
#include <cstdint>

#include "state/ByteIO.h"

namespace qel::replay_bytes {

inline void putU32(ByteWriter& w, std::uint32_t v) {
    w.s32(static_cast<std::int32_t>(v));
}
inline std::uint32_t getU32(ByteReader& r) {
    return static_cast<std::uint32_t>(r.s32());
}
inline void putU64(ByteWriter& w, std::uint64_t v) {
    putU32(w, static_cast<std::uint32_t>(v));
    putU32(w, static_cast<std::uint32_t>(v >> 32));
}
inline std::uint64_t getU64(ByteReader& r) {
    const std::uint64_t lo = getU32(r);
    return lo | (static_cast<std::uint64_t>(getU32(r)) << 32);
}

}  // namespace qel::replay_bytes
