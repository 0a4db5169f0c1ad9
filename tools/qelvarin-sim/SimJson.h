#pragma once
// The JSON pieces of qelvarin-sim's output shared by battle runs and
// campaign runs.
#include "common/Json.h"
#include "sim/Operation.h"
#include "sim/HeadlessHost.h"
#include "state/GameState.h"

namespace qel::sim {

using tools::Json;

const char* outcomeName(OperationOutcome o);
// Both rosters, entries 1..20 of each side.
Json rostersJson(const GameState& g);
// The result of a fought operation: outcome, ownWins, enemyWins, decidedAt,
// steps, points and growth (null without a win), lossRates and the state hash.
Json battleResultJson(const GameState& g, const OperationRun& run, const HeadlessHost& host);

}  // namespace qel::sim
