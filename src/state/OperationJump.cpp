/*
 * Rebuilds the state a player would hold on reaching a later operation. jumpToOperation resets the
 * units, sets the scenario and operation, names the player's commander and reads the unit file. It
 * then calls prepareJumpToOperation, which fills in the scenario title, the operation count, the
 * joined commanders and the inherited terrain.
 */
#include "state/OperationJump.h"

#include <algorithm>

#include "state/FilesUnitStage.h"
#include "state/ScriptJoins.h"
#include "state/StageSetup.h"
#include "state/ValueLimits.h"

namespace qel {

void prepareJumpToOperation(GameState& g, const std::filesystem::path& dir, int operation,
                            Diagnostics& diag) {
    namespace fs = std::filesystem;
    // The title is cleared first, so a missing or unreadable scenario file leaves it empty rather
    // than holding an earlier scenario's title.
    g.scenarioTitle = Text{};
    if (auto info = readScenarioFile(dir / scenarioFileName(g.scenario), diag)) g.scenarioTitle = info->title;

    g.operationCount = static_cast<std::uint8_t>(countStageFiles(dir, g.scenario));

    applyJoinsBeforeOperation(g, dir, operation, diag);

    // The search runs back from K-1, and the first terrain file present ends it even if it cannot
    // be read. That case warns and keeps the current map, and so does finding no file at all.
    for (int k = operation - 1; k >= 1; --k) {
        const fs::path terrain = dir / terrainFileName(g.scenario, k);
        if (pathAbsent(terrain)) continue;
        Problem problem;
        if (auto bytes = readFileBytes(terrain, &problem)) {
            g.stageMap = decodeTerrainFile(*bytes, terrain.filename().string(), diag);
        } else {
            diag.warn(terrain.filename().string(), "file", problem.text());
        }
        break;
    }
    g.operation = static_cast<std::uint8_t>(operation);
}

int countStageFiles(const std::filesystem::path& dir, int scenario) {
    int count = 0;
    // A stage file that is there but cannot be read counts: reaching it
    // says why it cannot be played.
    for (int k = int(limits::kOperation.lo); k <= limits::kOperation.hi; ++k)
        if (!pathAbsent(dir / stageFileName(scenario, k))) count = k;
    // The count is the highest operation present, gaps included: stage files for 1, 2 and 5 give
    // 5, which is then capped.
    return std::min(count, int(limits::kOperationCount.hi));
}

bool jumpToOperation(GameState& g, const std::filesystem::path& dir, int scenario, int operation,
                     Diagnostics& diag) {
    resetUnits(g);
    g.scenario = static_cast<std::uint8_t>(scenario);
    g.operation = static_cast<std::uint8_t>(operation);
    setPlayerCommander(g, Text::fromUtf8("司令官"), 0, 0, 0, 0);
    if (!readUnitFile(g, dir, diag)) return false;
    // What the player would have reached by playing the operations before.
    prepareJumpToOperation(g, dir, operation, diag);
    return true;
}

}  // namespace qel
