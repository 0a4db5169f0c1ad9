#pragma once
// Target choice and fire: every unit picks the nearest enemy unit in range
// and arc, ships fire shots that hit one fire call later, lost ships and
// units leave play, units holding fire repair, reloads count down.
#include "state/GameState.h"

namespace qel {

class TickHost;

// Weapon range of a slot: kFleetRange for a fleet, kBatteryRange for a battery.
inline int rangeOf(int slot) {
    return isBatterySlot(slot) ? kBatteryRange : kFleetRange;
}

// Whether bearing beta lies ahead of a unit heading headingDeg: within 90
// degrees either side, the edge itself excluded. A fleet engages there, and
// the computer's fleets look there first for the enemy to engage.
bool inFrontArc(int headingDeg, double beta);
// Whether a unit of this slot heading headingDeg can engage something at
// bearing beta: in its front arc for a fleet, all round for a battery.
bool inFiringArc(int slot, int headingDeg, double beta);
// The same test for the map vector (dx, dy); always the result of
// inFiringArc(slot, headingDeg, bearingTo(dx, dy)), computed without the
// arctangent where the answer is clear.
bool inFiringArcToward(int slot, int headingDeg, double dx, double dy);
// The same with the vector's length (distanceOf(dx, dy)) already known.
bool inFiringArcToward(int slot, int headingDeg, double dx, double dy, double dist);

void chooseTargets(GameState& g);
// The fire step: new shots of every attacking unit, then resolveShots.
void battle(GameState& g, TickHost& host);
void resolveShots(GameState& g, TickHost& host);
void removeLostShips(GameState& g);
// removeLostShips and, when countDownReloadsToo, countDownReloads in the same
// pass over the ships: the ships that stay count their reload down, exactly
// as countDownReloads would right after. (A unit left with no ship is out of
// play and has none to count down.)
void removeLostShips(GameState& g, bool countDownReloadsToo);
void repairShips(GameState& g);
void countDownReloads(GameState& g);

}  // namespace qel
