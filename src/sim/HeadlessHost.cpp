/*
 * Records the battery flashes and the operation result a tick hands over, scoring a won operation
 * only while scoreWonOperation is set.
 */
#include "sim/HeadlessHost.h"

#include "sim/Scoring.h"

namespace qel {

void HeadlessHost::drawBatteries(GameState& g) {
    lastFlashes = takeBatteryFlashes(g);
    ++batteryDraws;
}

void HeadlessHost::showOperationResult(GameState& g, bool won) {
    resultShown = true;
    resultWon = won;
    losses = lossRates(g);
    if (won && scoreWonOperation) points = scoreOperation(g);
}

}  // namespace qel
