#include "state/StageSetup.h"

#include "state/FilesUnitStage.h"

namespace qel {

void enterStagedOperation(GameState& g, int viewWidth, int viewHeight) {
    finishStageSetUp(g, viewWidth, viewHeight);
    g.selectedSlot = 0;
    g.paused = 0;
    g.infoPage = 0;
    g.currentMusic = g.stageMusic;
    // The new stage's map is drawn in full at the first tick.
    g.mapRedrawRequest = 1;
}

// Kept apart from the formation code so that programs that never read stage
// files do not pull the file readers in.
bool enterOperation(GameState& g, const std::filesystem::path& dir, Diagnostics& diag, int viewWidth,
                    int viewHeight) {
    resetUnits(g);
    const bool found = readStageFiles(g, dir, diag);
    enterStagedOperation(g, viewWidth, viewHeight);
    return found;
}

}  // namespace qel
