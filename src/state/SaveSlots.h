#pragma once
// Save slots as the game uses them: which slot files exist, loading a slot
// as an operation to resume, and the values a resumed operation starts from
// that a save does not hold.
#include <filesystem>
#include <string>

#include "state/GameState.h"
#include "state/Problem.h"

namespace qel {

constexpr int kSaveSlots = 5;

// Reads save file `path` and, when it holds an operation in progress,
// replaces the state with it. On any failure (missing, unreadable, damaged,
// or a save without an operation to resume) the state is left exactly as it
// was and `problem` says why.
bool loadSavedOperation(GameState& g, const std::filesystem::path& path, Problem* problem);

// The state half of resuming a loaded operation: tick phase, per-fleet
// cooldowns and rebuild thresholds, battery flashes, outcome and redraw
// requests, information list, pause. Selection, tracking and the view stay
// as they were saved.
void prepareResumedOperation(GameState& g);

}  // namespace qel
