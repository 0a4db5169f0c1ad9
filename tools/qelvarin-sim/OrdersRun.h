#pragma once
// qelvarin-sim's scripted battles (--orders FILE) and replay verification
// (--replay FILE).
#include <compare>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/Operation.h"
#include "sim/HeadlessHost.h"
#include "sim/Orders.h"
#include "sim/Replay.h"
#include "state/GameState.h"

namespace qel::sim {

// One entry of an orders file: when, to which own fleet, what.
struct ScriptedOrder {
    long tick = 0;
    int slot = 0;
    Order order;
    std::size_t entry = 0;  // index in the file, for the warnings
};

// Reads an orders file: a JSON array of {"tick": n, "slot": k, "order": NAME,
// ...fields} sorted by tick. Returns nullopt with a message naming the entry
// for a malformed file.
std::optional<std::vector<ScriptedOrder>> readOrdersFile(const std::filesystem::path& path,
                                                         Problem* problem);
std::optional<std::vector<ScriptedOrder>> parseOrders(const std::string& text, Problem* problem);

// A warning of one run: what happened ("entry 3 (attack at tick 200, slot
// 1) skipped") and why. A series counts equal warnings once, with the seeds
// that gave them.
struct RunWarning {
    std::string what, why;
    friend auto operator<=>(const RunWarning&, const RunWarning&) = default;
};

// What a run does around every tick besides the orders: beforeTick after the
// orders due (its recording notes a reseed there), afterTick after the tick.
struct TickHooks {
    std::function<void(GameState&, long ticks)> beforeTick;
    std::function<void(GameState&)> afterTick;
};

// Fights the set-up operation giving the orders at their ticks: each first
// selects its fleet as the fleet buttons do. An order the window could not
// give at that moment is skipped with a warning naming it (added to
// `warnings`, or printed on stderr without). Every order given goes to
// `recorder` when there is one.
OperationRun runWithOrders(GameState& g, HeadlessHost& host, long maxSimSteps,
                           const std::vector<ScriptedOrder>& orders, const TickHooks& hooks = {},
                           ReplayRecorder* recorder = nullptr, std::vector<RunWarning>* warnings = nullptr);

// qelvarin-sim --replay FILE: prints the battle-run JSON with "verified";
// returns the exit status (0 verified, 1 not, 2 unreadable file).
int replayMain(const std::filesystem::path& file, bool includeShips);

}  // namespace qel::sim
