#pragma once
// The simulation tick: the one entry point that advances a battle, running
// the simulation, fire and drawing steps in their fixed order.
#include <array>
#include <string>

#include "sim/TickHost.h"
#include "state/GameState.h"

namespace qel {

// One timer event of the operation. Any exception inside a step sounds the
// host's beep and ends the tick at once (phase not advanced, redraw requests
// kept).
void SimulationTick(GameState& g, TickHost& host);
// Whether the next tick draws the map (terrain, ships, batteries): a drawing
// phase not paused, or a redraw asked for. Nothing before the map's drawing
// in the tick changes the answer.
bool tickDrawsMap(const GameState& g);

// Status line: one blank and text; remembers when it was set.
void showStatusMessage(GameState& g, TickHost& host, const std::string& utf8);
// Clears the status line once it has been shown for more than 2000 ms.
void expireStatusMessage(GameState& g, TickHost& host);

// Which battery of each side shows its hit flash in this picture:
// [side][battery 1..5]. Hit batteries draw one Random(2) each (0 = flash), in
// side and slot order; all ten hit flags are then cleared. Every drawBatteries
// of a host calls this exactly once.
using BatteryFlashes = std::array<std::array<bool, kBatteries + 1>, kSides>;
BatteryFlashes takeBatteryFlashes(GameState& g);

// The victory judgement (judging call while undecided, closing call after).
void judgeVictory(GameState& g, TickHost& host);

}  // namespace qel
