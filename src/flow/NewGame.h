#pragma once
// The rules behind the new-game dialog: the seed taken from the time of day,
// the scenarios of a game folder, the bonus points spread over the four
// abilities, and the start of a new game in the GameState.
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "state/FilesIo.h"
#include "state/FilesSmall.h"
#include "state/GameState.h"
#include "state/StageSetup.h"

namespace qel {

// The seed of a new game from the time of day: hours x 256 + minutes in the
// low 16 bits, seconds x 256 + hundredths in the high 16 bits.
std::uint32_t newGameSeed(int hours, int minutes, int seconds, int hundredths);

// One entry of the scenario list: the scenario number n of "c<n>.dat" and
// the file's first line.
struct ScenarioEntry {
    int number = 0;
    Text title;
};
// The scenarios of a folder, n = 1..99 in order, one entry for each
// "c<n>.dat" that exists. A file that cannot be read is left out with a
// warning in diag.
std::vector<ScenarioEntry> listScenarios(const std::filesystem::path& dir, Diagnostics& diag);

// The description shown for a scenario: the lines after its title up to
// and including the first empty line (the end of the file reads as one).
// Empty when the file cannot be read (with a warning in diag).
std::vector<Text> scenarioDescription(const std::filesystem::path& dir, int scenario, Diagnostics& diag);

// The ability rows, their base values and point values: state/StageSetup.h.

// Moves one point from the pool to a row; false (nothing changes) when the
// pool is empty or the row is out of range.
bool givePoint(LastEntries& e, int row);
// Moves one point from a row back into the pool; false (nothing changes)
// when the row holds no point or is out of range.
bool takePoint(LastEntries& e, int row);
// The bonus a row shows: its points times the row's point value.
int abilityBonus(const LastEntries& e, int row);

// The start button: resets the units, sets the scenario and its title and
// makes the player's commander from the name and the points given.
void startNewGame(GameState& g, int scenario, const Text& scenarioTitle, const Text& name,
                  const LastEntries& e);

}  // namespace qel
