#pragma once
// The facts every simulation step must keep, checked by the soak runs and
// the tests: units in play hold 1..500 ships with distinct ship indices, dead
// ships are in no list, durabilities stay within their maximum, targets name
// units of the other side, the strength counters equal what is in play and
// the view lies on the map.
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

#include "state/GameState.h"

namespace qel {

// Which units were in play: a target lost during a step is still accepted at
// the check that follows it.
using UnitsInPlay = std::array<std::array<bool, kSlots>, kSides>;

UnitsInPlay unitsInPlay(const GameState& g);

// The first broken invariant as a sentence naming the side, slot and field, or
// an empty string when all hold. `before` is unitsInPlay() taken before the
// step that was just run.
std::string brokenInvariant(const GameState& g, const UnitsInPlay& before);

struct InvariantBroken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Checks a battle run step by step: called before every tick (as the
// beforeTick of runOperation) it checks what the previous step left, and
// finish() checks what the last tick left. A broken invariant throws
// InvariantBroken naming `where`, the tick and the fact.
class InvariantWatch {
public:
    explicit InvariantWatch(std::string where) : where_(std::move(where)) {}
    void operator()(const GameState& g, long ticks);
    void finish(const GameState& g);

private:
    void check(const GameState& g, long ticks);

    std::string where_;
    UnitsInPlay before_{};
    long ticks_ = -1;  // ticks run at the last check, -1 before the first
};

}  // namespace qel
