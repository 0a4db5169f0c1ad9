/*
 * Turns a finished operation's GameState into the numbers the result dialog shows, only reading
 * the state.
 */
#include "flow/Results.h"

#include "sim/Scoring.h"

namespace qel {

LossGrid lossGrid(const GameState& g) {
    LossGrid grid;
    grid.mobilised = {g.initialFleetShips[0], g.initialBatteries[0], g.initialFleetShips[1],
                      g.initialBatteries[1]};
    const std::array<int, 4> now{g.fleetShips[0], g.batteries[0], g.fleetShips[1], g.batteries[1]};
    // Lost is mobilised minus what remains: 10 ships at the start and 7 now give 3.
    for (std::size_t i = 0; i < 4; ++i) grid.lost[i] = grid.mobilised[i] - now[i];
    grid.rates = lossRates(g);
    return grid;
}

std::vector<int> resultCommanders(const GameState& g) {
    std::vector<int> rows;
    // Only entries 1..12 are scanned here, while growthRows accepts indexes up to kRosterSize.
    for (int j = 1; j <= 12; ++j) {
        const int status = g.roster[0][static_cast<std::size_t>(j)].status();
        if (status == 1 || status == -1) rows.push_back(j);
    }
    return rows;
}

bool showGrowth(const GameState& g) {
    return g.operationCount != 1 && !resultCommanders(g).empty();
}

std::array<GrowthRow, 4> growthRows(const GameState& g, int index) {
    if (index < 1 || index > kRosterSize) return {};
    const CommanderRecord& r = g.roster[0][static_cast<std::size_t>(index)];
    // The gain is already part of the current value, so before is the value minus the gain: attack
    // 55 with gain 3 gives before 52 and gain 3.
    auto row = [](int value, int gain) { return GrowthRow{value - gain, gain}; };
    return {row(r.leadership(), r.leadershipGain()), row(r.attack(), r.attackGain()),
            row(r.defence(), r.defenceGain()), row(r.mobility(), r.mobilityGain())};
}

}  // namespace qel
