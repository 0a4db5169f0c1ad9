#pragma once
// The own side's victory conditions that the computer, commanding the own
// fleets in qelvarin-sim, does not aim at, so that a win rate can say which
// battle it measured.
#include <string>
#include <vector>

#include "common/Json.h"
#include "state/GameState.h"

namespace qel::sim {

struct UnpursuedObjective {
    std::string condition;  // "battery"
    std::string target;     // in the terms of the sources: "enemy.units.battery2"
};

// The computer's fleets engage the nearest enemy unit. That pursues the
// destruction of fleets (the flagship's among them), and a side whose enemy
// is on the clock holds out by its own batteries; but a named enemy battery
// is attacked only when it happens to be the nearest unit, so a battery
// objective is left to chance. Lists the own side's battery objectives whose
// battery is in play at the start of the operation.
std::vector<UnpursuedObjective> unpursuedObjectives(const GameState& g);

// [{"condition", "target"}] for the JSON output.
tools::Json unpursuedJson(const std::vector<UnpursuedObjective>& list);

// The note on standard error, without a line end: "note: WHERE the own side
// can win by destroying enemy.units.battery2, ...". Empty for an empty list.
std::string unpursuedNote(const std::vector<UnpursuedObjective>& list, const std::string& where);

}  // namespace qel::sim
