#pragma once
// One battle and a series of battles (--runs) of an operation of a compiled
// campaign folder, fought without a window with the computer commanding both
// sides. Shared by qelvarin-sim and the stage editor's live balance, so the
// editor's estimate is the simulator's own.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Objectives.h"
#include "OrdersRun.h"
#include "Parallel.h"
#include "Series.h"
#include "common/Json.h"
#include "sim/HeadlessHost.h"
#include "sim/Operation.h"
#include "sim/Replay.h"
#include "state/FilesIo.h"
#include "state/GameState.h"
#include "state/StageSetup.h"

namespace qel::sim {

// What a battle or a series is fought with.
struct BattleOptions {
    std::filesystem::path data;
    int scenario = 1;
    int operation = 1;
    std::uint32_t seed = 1;                                  // the first seed of a series
    Abilities player = kBaseAbility;                         // the player's commander
    long steps = 200000;                                     // steps before a battle counts as undecided
    bool playerDirect = false;                               // the flagship fleet stays under direct command
    bool checkInvariants = false;                            // after every tick (InvariantWatch)
    std::optional<std::vector<ScriptedOrder>> orders;        // the own side fights by these orders
    std::optional<std::uint32_t> recordSeed;                 // the seed of a series that is recorded
    int runs = 0;                                            // battles of a series (seeds seed .. seed+runs-1)
    int jobs = defaultJobs();                                // threads of a series
};

// What a new game and the end of the briefing do, without a window. Throws
// std::runtime_error when the folder lacks the unit or stage file.
void setUpBattle(GameState& g, const BattleOptions& o, std::uint32_t seed, Diagnostics& diag);

struct Fight {
    OperationRun run;
    HeadlessHost host;
    std::vector<RunWarning> warnings;
    std::optional<Replay> replay;  // the recording, when asked for
};

// Fights the set-up operation; every own unit is left to the computer unless
// the player keeps the flagship fleet under direct command or orders are
// given. With `record` the battle is recorded from its first tick as the
// window records it.
void fightBattle(GameState& g, const BattleOptions& o, std::uint32_t seed, Fight& f, bool record);

// What one battle of a series leaves for the summary.
struct SeedResult {
    OperationOutcome outcome = OperationOutcome::Undecided;
    std::optional<std::int32_t> decidedAt;
    int points = 0;
    std::array<int, 4> lossRates{};
    std::optional<Decision> decision;
    std::vector<Problem> setupWarnings;
    std::vector<UnpursuedObjective> unpursued;
    std::vector<RunWarning> warnings;
    std::optional<Replay> replay;
};

SeedResult fightSeed(const BattleOptions& o, std::uint32_t seed);

// Thrown out of fightSeries when its cancel flag was raised.
struct SeriesCancelled : std::runtime_error {
    SeriesCancelled() : std::runtime_error("series cancelled") {}
};

// Watching a series from another thread: `done` is called (on a worker thread)
// after each battle with how many have ended; raising `cancel` stops starting
// battles and makes fightSeries throw SeriesCancelled.
struct SeriesWatch {
    std::function<void(int done)> done;
    const std::atomic<bool>* cancel = nullptr;
};

// The seeds o.seed .. o.seed+o.runs-1 fought on o.jobs threads, by seed.
std::vector<SeedResult> fightSeries(const BattleOptions& o, const SeriesWatch& watch = {});

// The summary of a series as qelvarin-sim --runs prints it: runs, wins,
// ownWinRate with its 95 % interval, decidedBy, meanPoints, meanLossRates...
// With `notes` the warnings of the runs, a wide interval (and, with
// `noteUnpursued`, the own objectives the computer does not aim at) are
// printed on standard error, each line starting with `label`. `decisions`
// collects [side, condition, at] per run.
tools::Json seriesSummary(const BattleOptions& o, const std::vector<SeedResult>& results, const std::string& label,
                          bool notes, bool noteUnpursued, tools::Json* decisions = nullptr);

}  // namespace qel::sim
