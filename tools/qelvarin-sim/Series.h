#pragma once
// The statistics of a series of battles (--runs) and sweeps of one stage
// value (--sweep): the own win rate with its 95 % interval, how the battles
// were decided, and one series per value of the swept setting.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "OrdersRun.h"

#include "common/Json.h"
#include "sim/Operation.h"
#include "state/FilesUnitStage.h"
#include "state/GameState.h"

namespace qel::sim {

struct Interval {
    double low = 0, high = 1;
};

// The Wilson score interval of `wins` out of `n` at 95 % (z = 1.96); [0, 1] for n = 0.
Interval wilsonInterval(int wins, int n);
// The smallest number of runs whose interval, at the same win rate, is at most
// ±halfWidth wide (capped at 100000).
int runsForHalfWidth(int wins, int n, double halfWidth);

// Counts how each battle of a series was decided: which side, by which of its
// conditions, at what operation time.
// How one battle was decided: the winner, by which condition, when.
struct Decision {
    std::string side, condition;
    std::int32_t at = 0;
};

class DecisionTally {
public:
    // Null for an undecided battle.
    static std::optional<Decision> classify(const GameState& g, const OperationRun& run);
    void add(const Decision& d);
    void add(const GameState& g, const OperationRun& run) {
        if (auto d = classify(g, run)) add(*d);
    }
    // "decidedBy": [{side, condition, runs, meanDecidedAt}], most frequent first.
    tools::Json toJson() const;

private:
    struct Entry {
        int runs = 0;
        double timeSum = 0;
    };
    std::map<std::pair<std::string, std::string>, Entry> entries_;
};

// Adds the interval of the own win rate to a series summary ("ownWinRate95": [low, high])
// and, when it is wider than ±10 points, says so on standard error with the runs that
// would narrow it (unless `warn` is false).
void addInterval(tools::Json& summary, int ownWins, int runs, const std::string& what, bool warn = true);

// Prints the warnings of the runs of a series (one list per run, in seed
// order) on standard error: each distinct warning once, in the order it first
// came, with how many of the runs gave it ("... on 85 of 100 seeds: ...");
// a single run's warnings as they are. `label` starts every line's text.
void printSeriesWarnings(const std::vector<std::vector<RunWarning>>& perRun, const std::string& label);

// A stage value --sweep varies, named by its key (own.units.flagship.ships,
// enemy.time_limit, ship_types.3.attack, commanders.own.2.leadership, ...).
// Shared with the stage editor, whose sweep button sweeps the same keys.
struct SweepKey {
    std::string key;
    long lo = 0, hi = 0;  // the values the key may take
    // Writes one value into the stage and unit data; throws std::invalid_argument
    // when the key does not apply to the operation (a unit not in play, a side not on the clock).
    std::function<void(StageFileData&, UnitFileData&, int)> apply;
    // The cap that applies to the value in the data it was written into, and
    // what sets it: a value above the cap fights the same battle as the cap. Empty for none.
    std::function<std::optional<std::pair<int, std::string>>(const StageFileData&, const UnitFileData&)> cap;
};

// The key named `key`; throws std::invalid_argument ("--sweep: unknown key ...")
// for a key --sweep does not know. `playerLeadership` caps the ships of the own
// units the player commands.
SweepKey sweepKey(const std::string& key, int playerLeadership);

// KEY=FROM..TO[/STEP]: the key and its values, at most 200, within the key's
// range; throws std::invalid_argument with the message for anything else.
struct SweepRange {
    SweepKey key;
    std::vector<int> values;
};
SweepRange parseSweepRange(const std::string& text, int playerLeadership);

// The stage and unit files of one operation of a compiled campaign folder, read
// once and written again with swept values.
class SweepFiles {
public:
    // Throws std::invalid_argument when a file is missing or unreadable.
    SweepFiles(const std::filesystem::path& data, int scenario, int operation);
    // Writes the two files into `dir` with each key set to its value. Returns,
    // per key, the cap that applies to it when its value is above it.
    std::vector<std::optional<std::pair<int, std::string>>> write(
        const std::filesystem::path& dir, const std::vector<std::pair<const SweepKey*, int>>& values) const;

private:
    std::string stageName_, unitName_;
    StageFileData stage_;
    UnitFileData units_;
};

// --sweep KEY=FROM..TO[/STEP], given once or twice: the series is fought once
// per value (once per pair of values, a grid of at most 400, for two keys), on
// a copy of the campaign folder with the values written into the stage or unit
// file. `series` fights one series on the given folder and returns its summary
// (the label starts its warnings). Prints the JSON; returns the exit status.
// Values past the cap that applies to them (a unit's ships above its
// commander's leadership, playerLeadership for the player's own; a leadership
// above the ships it leads) are marked "cappedTo" and noted once per key.
// `printed` is called with the output after it was printed (false: exit status 1).
int runSweep(const std::vector<std::string>& texts, const std::filesystem::path& data, int scenario, int operation,
             int playerLeadership,
             const std::function<tools::Json(const std::filesystem::path&, const std::string&)>& series,
             const std::function<bool(const tools::Json&)>& printed = nullptr);

}  // namespace qel::sim
