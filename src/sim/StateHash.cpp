/*
 * Fingerprints a GameState with 64-bit FNV-1a, fed byte by byte in a fixed order: each side's unit
 * blocks with their order and ships, then the rosters, the ship types and the Hashed globals in
 * forEachGlobal's order. stateHash and replayHash share hashOf and differ only in leaveOutView,
 * and any change of order changes every hash.
 */
#include "sim/StateHash.h"

#include <type_traits>

#include "state/GlobalFields.h"

namespace qel {

namespace {

class Fnv1a {
public:
    void byte(std::uint8_t b) {
        h_ ^= b;
        h_ *= 0x100000001b3ull;
    }
    // An integer (little-endian), a text (length and bytes) or an array of them.
    template <typename T>
    void add(const T& v) {
        if constexpr (kIsStdArray<T>) {
            for (const auto& e : v) add(e);
        } else if constexpr (std::is_same_v<T, Text>) {
            // The length goes in before the bytes, so texts split differently, such as "ab","c"
            // and "a","bc", still hash differently.
            byte(static_cast<std::uint8_t>(v.length()));
            for (char c : v.sjis()) byte(static_cast<std::uint8_t>(c));
        } else {
            static_assert(std::is_integral_v<T>, "a hashed global holds integers or texts");
            // Going through the unsigned type keeps the shifts defined for negative values; an
            // int16_t of -2 feeds 0xFE, then 0xFF.
            auto u = static_cast<std::make_unsigned_t<T>>(v);
            for (std::size_t i = 0; i < sizeof(T); ++i) byte(static_cast<std::uint8_t>(u >> (8 * i)));
        }
    }
    std::uint64_t result() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

std::uint64_t hashOf(const GameState& g, bool leaveOutView) {
    using namespace global_use;
    Fnv1a h;
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kSlots; ++j) {
            const UnitRecord& u = g.unit(s, j);
            h.add(u.w);
            h.add(u.order);
            for (const ShipRecord& sh : u.ships) h.add(sh.w);
        }
    }
    for (const auto& side : g.roster) {
        for (const CommanderRecord& c : side) {
            h.add(c.w);
            h.add(c.portrait);
        }
    }
    for (const ShipType& t : g.shipTypes) h.add(t.w);

    forEachGlobal(g, [&](const GlobalField&, const auto& v, auto tag) {
        if constexpr (decltype(tag)::has(Hashed)) {
            using V = std::remove_cvref_t<decltype(v)>;
            // Feeding a zero of the same type rather than skipping makes replayHash equal
            // stateHash of the same state with its ViewOnly globals zeroed.
            if (decltype(tag)::has(ViewOnly) && leaveOutView)
                h.add(V{});
            else
                h.add(v);
        }
    });
    return h.result();
}

}  // namespace

std::uint64_t stateHash(const GameState& g) {
    return hashOf(g, false);
}

std::uint64_t replayHash(const GameState& g) {
    return hashOf(g, true);
}

}  // namespace qel
