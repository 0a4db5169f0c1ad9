#pragma once
// Target choice and fire: every unit picks the nearest enemy unit in range
// and arc, ships fire shots that hit one fire call later, lost ships and
// units leave play, units holding fire repair, reloads count down.
#include "state/GameState.h"

namespace qel {

class TickHost;

// Weapon range of a slot: fleets 280, batteries 600.
inline int rangeOf(int slot) {
    return isBatterySlot(slot) ? kBatteryRange : kFleetRange;
}

void chooseTargets(GameState& g);
// The fire step: new shots of every attacking unit, then resolveShots.
void battle(GameState& g, TickHost& host);
void resolveShots(GameState& g, TickHost& host);
void removeLostShips(GameState& g);
void repairShips(GameState& g);
void countDownReloads(GameState& g);

}  // namespace qel
