#include "sim/Scoring.h"

#include <algorithm>
#include <cstdint>

namespace qel {

namespace {

int lossRate(int initial, int current) {
    if (initial == 0) return 0;
    return static_cast<int>((static_cast<std::int32_t>(initial) - current) * 100 / initial);
}

// Adds gain to value with the value capped at cap; the gain is cut to what
// was really added. A value already above the cap (a roster written by an
// author or an older save) keeps what it has: the gain is never negative.
void grow(std::int16_t& value, std::int16_t& gain, int cap) {
    if (value + gain >= cap) gain = static_cast<std::int16_t>(std::max(0, cap - value));
    value = static_cast<std::int16_t>(value + gain);
}

}  // namespace

std::array<int, 4> lossRates(const GameState& g) {
    return {
        lossRate(g.initialFleetShips[0], g.fleetShips[0]), lossRate(g.initialBatteries[0], g.batteries[0]),
        lossRate(g.initialFleetShips[1], g.fleetShips[1]), lossRate(g.initialBatteries[1], g.batteries[1])};
}

int scoreOperation(GameState& g) {
    auto& own = g.roster[0];
    for (int j = 1; j <= 12; ++j) {
        CommanderRecord& c = own[static_cast<size_t>(j)];
        c.leadershipGain() = c.attackGain() = c.defenceGain() = c.mobilityGain() = 0;
    }
    // Strengths: a battery counts as much as 100 ships (16-bit words).
    auto strength = [](int batteries, int ships) {
        return static_cast<std::int16_t>(batteries * 100 + ships);
    };
    const std::int64_t a0 = strength(g.initialBatteries[0], g.initialFleetShips[0]);
    const std::int64_t a1 = strength(g.initialBatteries[1], g.initialFleetShips[1]);
    const std::int64_t c0 = strength(g.batteries[0], g.fleetShips[0]);
    const std::int64_t c1 = strength(g.batteries[1], g.fleetShips[1]);
    std::int64_t wide = 0;
    if (a0 != 0 && a1 != 0) wide = (100 * a1 * c0) / (a0 * a0) - (100 * a0 * c1) / (a1 * a1);
    const int points = static_cast<int>(std::clamp<std::int64_t>(wide, -32767, 32767));
    if (points < 30) return points;

    for (int j = 1; j <= 12; ++j) {
        CommanderRecord& c = own[static_cast<size_t>(j)];
        if (c.status() != 1 && c.status() != -1) continue;
        if (c.status() == 1) {
            c.leadershipGain() =
                static_cast<std::int16_t>(std::min((points - 29) / 15 + 1 + g.random.next(3), 10));
            if (points < 60) {
                if (g.random.next(100) < 50) {
                    c.attackGain() = 1;
                } else {
                    c.defenceGain() = 1;
                }
            } else if (points < 90) {
                c.attackGain() = 1;
                c.defenceGain() = 1;
            } else {
                c.attackGain() = 1;
                c.defenceGain() = 1;
                c.mobilityGain() = 1;
            }
        }
        grow(c.leadership(), c.leadershipGain(), 500);
        grow(c.attack(), c.attackGain(), 20);
        grow(c.defence(), c.defenceGain(), 20);
        grow(c.mobility(), c.mobilityGain(), 9);
    }
    return points;
}

}  // namespace qel
