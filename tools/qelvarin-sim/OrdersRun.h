#pragma once
// qelvarin-sim's scripted battles (--orders FILE) and replay verification
// (--replay FILE).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/Operation.h"
#include "sim/HeadlessHost.h"
#include "sim/Orders.h"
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
                                                         std::string* error);
std::optional<std::vector<ScriptedOrder>> parseOrders(const std::string& text, std::string* error);

// Fights the set-up operation giving the orders at their ticks: each first
// selects its fleet as the fleet buttons do. An order the window could not
// give at that moment is skipped with a warning on stderr naming it.
OperationRun runWithOrders(GameState& g, HeadlessHost& host, long maxSimSteps,
                           const std::vector<ScriptedOrder>& orders);

// qelvarin-sim --replay FILE: prints the battle-run JSON with "verified";
// returns the exit status (0 verified, 1 not, 2 unreadable file).
int replayMain(const std::filesystem::path& file, bool includeShips);

}  // namespace qel::sim
