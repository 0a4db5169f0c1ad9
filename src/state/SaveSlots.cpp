#include "state/SaveSlots.h"

#include <memory>

#include "state/FilesSave.h"
#include "state/StageSetup.h"

namespace qel {

bool loadSavedOperation(GameState& g, const std::filesystem::path& path, Problem* problem) {
    // The file is verified and applied to a scratch copy first, so neither a
    // damaged file nor a save without an operation touches the running game.
    auto staged = std::make_unique<GameState>(g);
    if (!readSaveFile(*staged, path, problem)) return false;
    if (staged->gameMode != kModeOperation)
        return report(problem, Problem{path.filename().string(), "gameMode", 0, 0,
                                       std::to_string(staged->gameMode) +
                                           ", the save holds no operation in progress; the save was not loaded"});
    g = std::move(*staged);
    return true;
}

void prepareResumedOperation(GameState& g) {
    resetBattleCounters(g);
    g.infoListStale = 1;
    g.infoUnit = 0;
    g.paused = 0;
}

}  // namespace qel
