#pragma once
// What the operation result dialog shows, computed without a window: the
// numbers of the loss grid, the commanders listed after a won operation and
// their growth. The dialog only shows these; the scoring itself (points,
// growth, random draws) happens before it, in scoreOperation.
#include <array>
#include <filesystem>
#include <vector>

#include "state/GameState.h"

namespace qel {

// What the caller computed before it opens the result dialog.
struct ResultInfo {
    int points = 0;                 // the victory points of a won operation (scoreOperation)
    int highScoreRow = -1;          // the row 1..5 the points took in the score file, -1 none
    std::filesystem::path gameDir;  // where the high-score dialog finds the score files
    bool canRetry = false;          // a lost operation can be fought again from its start
};

// The loss grid: columns own ships, own batteries, enemy ships, enemy
// batteries; rows mobilised, lost, loss rate in percent.
struct LossGrid {
    std::array<int, 4> mobilised{}, lost{}, rates{};
};
LossGrid lossGrid(const GameState& g);

// The own roster entries listed after a won operation: 1..12 with status 1
// (came through) or -1 (lost in this operation), in order.
std::vector<int> resultCommanders(const GameState& g);

// Whether the won-operation dialog shows the growth group: not for a
// scenario of a single operation, nor when there is no commander to list.
bool showGrowth(const GameState& g);

// One row of the growth group: the value before the operation and the gain.
struct GrowthRow {
    int before = 0, gain = 0;
};
// Leadership, attack, defence and mobility of own roster entry index (1..20;
// any other index gives zeros).
std::array<GrowthRow, 4> growthRows(const GameState& g, int index);

}  // namespace qel
