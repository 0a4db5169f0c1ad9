/*
 * Turns a fought operation into the JSON fields that battle and campaign output share: names for
 * outcomes, both rosters, and one result object. battleResultJson takes the outcome, decision time
 * and step count from the OperationRun, the win counts and own-roster growth from the GameState,
 * and the points from the HeadlessHost when a result was shown. It then adds loss rates and a
 * state hash.
 */
#include "SimJson.h"

#include <cstdio>

#include "sim/Scoring.h"
#include "sim/StateHash.h"

namespace qel::sim {

const char* outcomeName(OperationOutcome o) {
    switch (o) {
        case OperationOutcome::OwnWon:
            return "own";
        case OperationOutcome::EnemyWon:
            return "enemy";
        default:
            return "undecided";
    }
}

Json rostersJson(const GameState& g) {
    Json rosters = Json::array();
    for (int s = 0; s < kSides; ++s) {
        Json r = Json::array();
        for (int i = 1; i <= kRosterSize; ++i)
            r.push_back(tools::toJson(g.roster[static_cast<size_t>(s)][static_cast<size_t>(i)], i));
        rosters.push_back(r);
    }
    return rosters;
}

Json battleResultJson(const GameState& g, const OperationRun& run, const HeadlessHost& host) {
    Json j;
    j["outcome"] = outcomeName(run.outcome);
    j["ownWins"] = g.ownWins;
    j["enemyWins"] = g.enemyWins;
    // An undecided battle has no decision time, so decidedAt is written as null rather than left
    // out, and the key is present on every result.
    j["decidedAt"] = run.decidedAt ? Json(*run.decidedAt) : Json(nullptr);
    j["steps"] = run.steps;
    if (run.outcome == OperationOutcome::OwnWon && host.resultShown) {
        j["points"] = host.points;
        Json growth = Json::array();
        for (int i = 1; i <= 12; ++i) {
            const CommanderRecord& c = g.roster[0][static_cast<size_t>(i)];
            // Only the own roster's entries 1..12 are listed, and of those only the ones whose
            // status is 1 or -1. The loop index becomes the entry's "index".
            if (c.status() != 1 && c.status() != -1) continue;
            growth.push_back(Json{{"index", i},
                                  {"name", c.name.toUtf8()},
                                  {"leadershipGain", c.leadershipGain()},
                                  {"attackGain", c.attackGain()},
                                  {"defenceGain", c.defenceGain()},
                                  {"mobilityGain", c.mobilityGain()}});
        }
        j["growth"] = growth;
    } else {
        j["points"] = nullptr;
    }
    const auto rates = lossRates(g);
    j["lossRates"] = Json{{"ownShips", rates[0]},
                          {"ownBatteries", rates[1]},
                          {"enemyShips", rates[2]},
                          {"enemyBatteries", rates[3]}};
    // Sixteen hex digits plus the terminator. %016llx zero-pads, so a hash of 0xff prints as
    // 00000000000000ff and every hash has the same width.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(stateHash(g)));
    j["hash"] = hash;
    return j;
}

}  // namespace qel::sim
