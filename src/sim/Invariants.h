#pragma once
// The facts every simulation step must keep, checked by the soak runs and
// the tests: units in play hold 1..500 ships with distinct ship indices, dead
// ships are in no list, durabilities stay within their maximum, targets name
// units of the other side, the strength counters equal what is in play and
// the view lies on the map.
#include <array>
#include <string>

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

}  // namespace qel
