#pragma once
// The scoring rule of a won operation and the loss rates shown after every
// operation.
#include <array>

#include "state/GameState.h"

namespace qel {

// Loss rates in percent: own ships, own batteries, enemy ships, enemy
// batteries; 0 where the side started with none.
std::array<int, 4> lossRates(const GameState& g);

// Victory points of a won operation; applies the ability growth to the own
// roster entries 1..12. The points are clamped to -32767..32767, the range of
// the score file's entry (a tiny own force that beats a large enemy could
// otherwise score several hundred thousand).
int scoreOperation(GameState& g);

}  // namespace qel
