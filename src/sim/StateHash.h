#pragma once
// A 64-bit fingerprint of everything the simulation reads or writes, used to
// pin the battle's determinism.
#include <cstdint>

#include "state/GameState.h"

namespace qel {

// FNV-1a over the unit blocks, ships and orders, rosters, ship types, stage
// and victory globals, counters, view and control flags, the per-unit tick
// tables, the tick phase and the random seed (little-endian, field by field).
std::uint64_t stateHash(const GameState& g);

}  // namespace qel
