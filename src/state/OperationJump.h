#pragma once
// Starting a campaign at a later operation without playing what comes before
// it (the headless simulator, an author trying a stage from the command
// line): the state a player would have reached there, as far as the data
// files decide it.
#include <filesystem>

#include "state/FilesIo.h"
#include "state/GameState.h"

namespace qel {

// For the current `scenario`, after the unit file has been read:
// - `scenarioTitle` from the scenario file's first line (empty without one);
// - `operationCount`, the highest operation 1..99 with a stage file, at most 20;
// - the commanders who join through "&08" in the briefings of operations
//   1..K and the epilogues of operations 1..K-1;
// - the terrain the operation inherits when it has no terrain file of its own:
//   that of the latest earlier operation that has one.
// `operation` is set to K.
void prepareJumpToOperation(GameState& g, const std::filesystem::path& dir, int operation, Diagnostics& diag);

}  // namespace qel
