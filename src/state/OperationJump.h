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

// The number of operations of a scenario: the highest operation 1..99 with a
// stage file in dir, at most 20; 0 without any.
int countStageFiles(const std::filesystem::path& dir, int scenario);

// Puts a fresh player at operation K of scenario N, the one start of a later
// operation shared by the window (--operation, --briefing), the headless
// simulator and their tests: the units reset, `scenario` N, the player's
// commander named 司令官 with no bonus points, the scenario's unit file read
// (the player's commander keeps its values through the read), then
// prepareJumpToOperation. False when the scenario has no unit file; the state
// is then reset but holds no rosters. The stage itself is set up by the
// caller (enterOperation), which knows the size of its map view.
bool jumpToOperation(GameState& g, const std::filesystem::path& dir, int scenario, int operation,
                     Diagnostics& diag);

}  // namespace qel
