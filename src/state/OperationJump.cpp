#include "state/OperationJump.h"

#include <algorithm>

#include "state/FilesUnitStage.h"
#include "state/ScriptJoins.h"

namespace qel {

void prepareJumpToOperation(GameState& g, const std::filesystem::path& dir, int operation,
                            Diagnostics& diag) {
    namespace fs = std::filesystem;
    g.scenarioTitle = Text{};
    if (auto info = readScenarioFile(dir / scenarioFileName(g.scenario), diag)) g.scenarioTitle = info->title;

    int count = 0;
    for (int k = 1; k <= 99; ++k)
        if (fs::exists(dir / stageFileName(g.scenario, k))) count = k;
    g.operationCount = static_cast<std::uint8_t>(std::min(count, 20));

    applyJoinsBeforeOperation(g, dir, operation, diag);

    for (int k = operation - 1; k >= 1; --k) {
        const fs::path terrain = dir / terrainFileName(g.scenario, k);
        if (!fs::exists(terrain)) continue;
        std::string error;
        if (auto bytes = readFileBytes(terrain, &error)) {
            g.stageMap = decodeTerrainFile(*bytes, terrain.filename().string(), diag);
        } else {
            diag.warn(terrain.filename().string(), "file", error);
        }
        break;
    }
    g.operation = static_cast<std::uint8_t>(operation);
}

}  // namespace qel
