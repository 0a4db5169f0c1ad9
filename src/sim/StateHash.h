#pragma once
// A 64-bit fingerprint of everything the simulation reads or writes, used to
// pin the battle's determinism.
#include <cstdint>

#include "state/GameState.h"

namespace qel {

// FNV-1a over the unit blocks, ships and orders, rosters, ship types and then
// the globals marked Hashed in state/GlobalFields.h, in the order of that list
// (little-endian, value by value).
std::uint64_t stateHash(const GameState& g);

// The hash the replay checkpoints hold: stateHash with the globals only the
// window's view decides (marked ViewOnly: view origin and size, game speed,
// the redraw requests and the information list flag) counted as 0, so that a
// replay verifies whatever the size of the window it was played in and
// whatever speed it is watched at.
std::uint64_t replayHash(const GameState& g);

}  // namespace qel
