#include "state/SaveSlots.h"

#include <memory>

#include "state/Files.h"

namespace qel {

bool loadSavedOperation(GameState& g, const std::filesystem::path& path, std::string* error) {
    // The file is verified and applied to a scratch copy first, so neither a
    // damaged file nor a save without an operation touches the running game.
    auto staged = std::make_unique<GameState>(g);
    if (!readSaveFile(*staged, path, error)) return false;
    if (staged->gameMode != 2) {
        if (error)
            *error = path.filename().string() + ": gameMode: " + std::to_string(staged->gameMode) +
                     ", the save holds no operation in progress; the save was not loaded";
        return false;
    }
    g = std::move(*staged);
    return true;
}

void prepareResumedOperation(GameState& g) {
    g.tickPhase = 0;
    g.blinkPhase = 1;
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kFleetSlots; ++j) {
            g.formationCooldown[static_cast<size_t>(s)][static_cast<size_t>(j)] = 0;
            g.courseCooldown[static_cast<size_t>(s)][static_cast<size_t>(j)] = 0;
            g.rebuildThreshold[static_cast<size_t>(s)][static_cast<size_t>(j)] =
                static_cast<std::int16_t>(g.unit(s, j).shipCount() / 2);
        }
        g.batteryHit[static_cast<size_t>(s)].fill(0);
    }
    g.outcome = -1;
    g.mapRedrawRequest = 0;
    g.panelRefreshRequest = 0;
    g.infoListStale = 1;
    g.infoUnit = 0;
    g.paused = 0;
}

}  // namespace qel
