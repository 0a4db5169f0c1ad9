#pragma once
// Fleet movement and formation keeping: fleet centres steer toward their
// course points and turn, ships follow their formation stations.
#include "state/GameState.h"

namespace qel {

// Whether a body heading headingDeg moves at full speed toward bearing beta
// (radians), given its forward arc in degrees.
bool isFullSpeed(int headingDeg, int forwardArcDeg, double beta);
// The same test toward the map vector (dx, dy), not both 0; always the result
// of isFullSpeed(headingDeg, forwardArcDeg, bearingTo(dx, dy)), computed
// without the arctangent where the answer is clear.
bool isFullSpeedToward(int headingDeg, int forwardArcDeg, int dx, int dy);
// One turn step from heading toward wanted at turn rate r; the new heading.
int turnStep(int heading, int wanted, int rate);

void moveUnits(GameState& g);
void moveShips(GameState& g);
// placeStations for every fleet in play followed by moveShips, done fleet by
// fleet, so a fleet's records are read once while they are at hand. No
// fleet's stations or steps read another unit's ships, and the random draws
// come in moveShips' order: the result is that of the two steps in turn.
void placeStationsAndMoveShips(GameState& g);
void recoverDisorder(GameState& g);

}  // namespace qel
