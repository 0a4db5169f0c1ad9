#pragma once
// What differs between two states, named: the explanation of two state
// hashes that differ (the golden tests, the replay checkpoints).
#include <cstddef>
#include <string>
#include <vector>

#include "state/GameState.h"

namespace qel {

// The values stateHash reads (the globals marked Hashed in
// state/GlobalFields.h, then the unit blocks, ships, formation orders,
// rosters and ship types) that differ between the two states, one line each:
// "operationTime: expected 120, actual 121",
// "unit[1][4].ships[30].reload: expected 0, actual 1". The globals come first,
// in the order of their list; at most `limit` lines, and a last line saying
// how many more differ. With leaveOutView the globals replayHash counts as 0
// (ViewOnly) are not compared. Empty when the hashed parts are equal.
std::vector<std::string> stateDifferences(const GameState& expected, const GameState& actual,
                                          std::size_t limit = 10, bool leaveOutView = false);

// The lines of stateDifferences as one text, one line each.
std::string joinLines(const std::vector<std::string>& lines);

}  // namespace qel
