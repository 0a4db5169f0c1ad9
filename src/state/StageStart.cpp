#include "state/StageSetup.h"

#include "state/FilesUnitStage.h"

namespace qel {

// Kept apart from the formation code so that programs that never read stage
// files do not pull the file readers in.
bool setUpStage(GameState& g, const std::filesystem::path& dir, int viewWidth, int viewHeight,
                Diagnostics& diag) {
    resetUnits(g);
    bool found = readStageFiles(g, dir, diag);
    finishStageSetUp(g, viewWidth, viewHeight);
    return found;
}

}  // namespace qel
