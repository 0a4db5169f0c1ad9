#pragma once
// Commanders who join the own side during a campaign: the "&08 n" records of
// the event scripts make own roster entry n available. A run that starts at
// a later operation without playing the scripts (the headless simulator, an
// author trying a stage) replays those records to get the roster a player
// would have there.
#include <filesystem>
#include <optional>

#include "state/FilesIo.h"
#include "state/GameState.h"

namespace qel {

// The roster entry named by the argument of an "&08" record: a decimal
// number 1..20, blanks around it allowed; anything else is ignored.
std::optional<int> joinArgument(const Text& record);

// Applies the "&08" records of one script file (until "&99" or an empty
// record). A missing file is an empty script. Returns how many applied.
int applyScriptJoins(GameState& g, const std::filesystem::path& file, Diagnostics& diag);

// Applies the joins a player meets before operation K of the current
// scenario starts: the briefings of operations 1..K and the epilogues of
// operations 1..K-1, in the order they are played.
void applyJoinsBeforeOperation(GameState& g, const std::filesystem::path& dir, int operation,
                               Diagnostics& diag);

}  // namespace qel
