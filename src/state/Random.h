#pragma once
// The game's one random generator: a 32-bit linear congruential sequence.
// Every random choice of the game draws from the instance in GameState, in a
// fixed order, so that a battle is reproducible from its seed.
#include <cstdint>

namespace qel {

struct Random {
    static constexpr std::uint32_t kMultiplier = 134775813u;
    static constexpr std::uint32_t kIncrement = 1u;

    std::uint32_t seed = 0;

    void advance() { seed = seed * kMultiplier + kIncrement; }
    // The integer in 0..n-1 (n > 0) that a draw yielding `s` gives.
    static int draw(std::uint32_t s, int n) {
        return static_cast<int>((static_cast<std::uint64_t>(s) * static_cast<std::uint32_t>(n)) >> 32);
    }
    // An integer in 0..n-1 (0 when n <= 0); always advances the seed.
    int next(int n) {
        advance();
        if (n <= 0) return 0;
        return draw(seed, n);
    }
    // A real in [0, 1).
    double nextReal() {
        advance();
        return (static_cast<double>(static_cast<std::int32_t>(seed)) + 2147483648.0) / 4294967296.0;
    }
    // The seed a new game takes from the time of day.
    static std::uint32_t seedFromTime(int hours, int minutes, int seconds, int hundredths) {
        std::uint32_t lo = static_cast<std::uint32_t>((hours * 256 + minutes) & 0xFFFF);
        std::uint32_t hi = static_cast<std::uint32_t>((seconds * 256 + hundredths) & 0xFFFF);
        return lo | (hi << 16);
    }
};

}  // namespace qel
