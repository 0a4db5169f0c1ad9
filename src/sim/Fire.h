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

// Whether a unit of this slot heading headingDeg can engage something at
// bearing beta: within 90 degrees either side for a fleet (the edge itself
// excluded), all round for a battery.
bool inFiringArc(int slot, int headingDeg, double beta);
// The same test for the map vector (dx, dy); always the result of
// inFiringArc(slot, headingDeg, bearingTo(dx, dy)), computed without the
// arctangent where the answer is clear.
bool inFiringArcToward(int slot, int headingDeg, double dx, double dy);

void chooseTargets(GameState& g);
// The fire step: new shots of every attacking unit, then resolveShots.
void battle(GameState& g, TickHost& host);
void resolveShots(GameState& g, TickHost& host);
void removeLostShips(GameState& g);
void repairShips(GameState& g);
void countDownReloads(GameState& g);

}  // namespace qel
