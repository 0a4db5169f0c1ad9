#pragma once
// The computer's command of the enemy's units and of the own fleets whose
// command the player has delegated.
#include "state/GameState.h"

namespace qel {

// Nearest unit of the other side (slots 0..4, or 0..9 with batteries) strictly
// nearer than bestDist; best stays -1 and bestBearing 0 when none is.
void nearestEnemy(const GameState& g, int side, int slot, int& best, double& bestDist, double& bestBearing,
                  bool includeBatteries);
// Mean bearing of the enemy units attacking this fleet or engaged by it; mean
// is left as passed in when count is 0.
void threatBearing(const GameState& g, int side, int slot, int engaged, double& mean, int& count);

void commandFleets(GameState& g);

}  // namespace qel
