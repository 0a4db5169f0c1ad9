/*
 * Implements the rules behind the new-game dialog: the seed taken from the time of day, the list
 * and descriptions of a folder's scenario files, and bonus points moved between a pool and four
 * ability rows. givePoint and takePoint each move exactly one point, so the pool plus the row
 * points stays constant. startNewGame writes the chosen scenario and commander into the GameState.
 */
#include "flow/NewGame.h"

#include <system_error>

#include "state/FilesUnitStage.h"
#include "state/StageSetup.h"
#include "state/ValueLimits.h"

namespace qel {

namespace fs = std::filesystem;

std::uint32_t newGameSeed(int hours, int minutes, int seconds, int hundredths) {
    return Random::seedFromTime(hours, minutes, seconds, hundredths);
}

std::vector<ScenarioEntry> listScenarios(const fs::path& dir, Diagnostics& diag) {
    std::vector<ScenarioEntry> list;
    for (int n = int(limits::kScenario.lo); n <= limits::kScenario.hi; ++n) {
        const fs::path path = dir / scenarioFileName(n);
        const PathInfo there = inspectPath(path);
        // A missing file is skipped silently. A path that exists but is not a regular file is
        // skipped with a warning naming the problem.
        if (there.absent()) continue;
        if (!there.file()) {
            diag.warn(path.filename().string(), "file", path.string() + ": " + there.problem);
            continue;
        }
        if (auto info = readScenarioFile(path, diag)) list.push_back({n, info->title});
    }
    return list;
}

std::vector<Text> scenarioDescription(const fs::path& dir, int scenario, Diagnostics& diag) {
    auto info = readScenarioFile(dir / scenarioFileName(scenario), diag);
    if (!info) return {};
    std::vector<Text> lines = info->description;
    // The end of the file reads as the closing empty line.
    if (lines.empty() || !lines.back().empty()) lines.push_back(Text{});
    return lines;
}

bool givePoint(LastEntries& e, int row) {
    // Only rows 0..3 are accepted, and the pool must hold at least one point.
    if (row < 0 || row > 3 || e.pool < 1) return false;
    --e.pool;
    ++e.points[static_cast<std::size_t>(row)];
    return true;
}

bool takePoint(LastEntries& e, int row) {
    // A row at zero cannot go negative, so no more points come back than were given.
    if (row < 0 || row > 3 || e.points[static_cast<std::size_t>(row)] < 1) return false;
    --e.points[static_cast<std::size_t>(row)];
    ++e.pool;
    return true;
}

int abilityBonus(const LastEntries& e, int row) {
    if (row < 0 || row > 3) return 0;
    // A row holding 3 points shows three times that row's entry in kPointValue; a row out of range
    // shows 0.
    return e.points[static_cast<std::size_t>(row)] * kPointValue[static_cast<std::size_t>(row)];
}

void startNewGame(GameState& g, int scenario, const Text& scenarioTitle, const Text& name,
                  const LastEntries& e) {
    // The units are reset first, then the scenario, its title and the commander are written.
    resetUnits(g);
    // Narrowed to 8 bits, which holds the scenario numbers 1..99.
    g.scenario = static_cast<std::uint8_t>(scenario);
    g.scenarioTitle = scenarioTitle;
    setPlayerCommander(g, name, e.points[kLeadershipRow], e.points[kAttackRow], e.points[kDefenceRow],
                       e.points[kMobilityRow]);
}

}  // namespace qel
