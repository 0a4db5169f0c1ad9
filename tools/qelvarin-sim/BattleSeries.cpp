/*
 * Sets up and fights operations of a compiled campaign folder without a window, and sums up series
 * of them. setUpBattle puts a state at the start of an operation, and fightBattle runs it with
 * optional invariant checks and recording. fightSeed joins the two on a state of its own and keeps
 * what the summary needs. fightSeries runs fightSeed for consecutive seeds on several threads, and
 * seriesSummary turns the results, taken in index order, into the JSON the simulator prints.
 */
#include "BattleSeries.h"

#include <iostream>
#include <memory>

#include "sim/Invariants.h"
#include "sim/Scoring.h"
#include "state/FilesUnitStage.h"
#include "state/OperationJump.h"

namespace qel::sim {

using tools::Json;

void setUpBattle(GameState& g, const BattleOptions& o, std::uint32_t seed, Diagnostics& diag) {
    // Title, operation count, the commanders who joined in the scripts before
    // this operation and the terrain it inherits.
    if (!jumpToOperation(g, o.data, o.scenario, o.operation, diag))
        throw std::runtime_error("no unit file " + unitFileName(o.scenario) + " or " + kFallbackUnitFileName +
                                 " in " + o.data.string());
    // The player's commander as given on the command line (the unit file
    // leaves these words to the player).
    setPlayerAbilities(g, o.player);
    // The seed is set only after the jump and the player's abilities, just before entering the
    // operation, so the operation is entered with this battle's own seed in the generator.
    g.random.seed = seed;
    if (!enterOperation(g, o.data, diag))
        throw std::runtime_error("no stage file " + stageFileName(o.scenario, o.operation) + " in " +
                                 o.data.string());
    g.gameMode = kModeOperation;
}

void fightBattle(GameState& g, const BattleOptions& o, std::uint32_t seed, Fight& f, bool record) {
    // Clearing direct on every own slot (side 0) hands all own units to the computer; the flags
    // are left as the set-up made them when orders drive the own side or playerDirect is set.
    if (!o.orders && !o.playerDirect)
        for (int j = 0; j < kSlots; ++j) g.unit(0, j).direct() = 0;
    ReplayRecorder recorder;
    if (record) recorder.start(g);
    std::optional<InvariantWatch> watch;
    if (o.checkInvariants)
        watch.emplace("scenario " + std::to_string(o.scenario) + " operation " + std::to_string(o.operation) +
                      " seed " + std::to_string(seed));
    TickHooks hooks;
    // Hooks are installed only when there is something to do; they capture the local watch and
    // recorder by reference, and both outlive the run because they are used again after it.
    if (watch || record)
        hooks.beforeTick = [&](GameState& s, long ticks) {
            if (watch) (*watch)(s, ticks);
            if (record) recorder.beforeTick(s);
        };
    if (record) hooks.afterTick = [&](GameState& s) { recorder.afterTick(s); };
    if (o.orders)  // the own fleets as the set-up leaves them for a player
        f.run = runWithOrders(g, f.host, o.steps, *o.orders, hooks, record ? &recorder : nullptr, &f.warnings);
    else
        f.run = runOperation(g, f.host, o.steps, hooks.beforeTick, hooks.afterTick);
    if (watch) watch->finish(g);
    if (record) f.replay = recorder.finish(g, f.host.closed);
}

// Each seed gets a newly allocated state, so seeds fought at once on different threads share no
// game state.
SeedResult fightSeed(const BattleOptions& o, std::uint32_t seed) {
    auto g = std::make_unique<GameState>();
    Diagnostics diag;
    setUpBattle(*g, o, seed, diag);
    SeedResult r;
    // Read from the set-up state, before the fight changes it.
    r.unpursued = unpursuedObjectives(*g);
    Fight f;
    // Only the one seed equal to recordSeed is recorded; with no recordSeed nothing is.
    fightBattle(*g, o, seed, f, o.recordSeed && *o.recordSeed == seed);
    r.outcome = f.run.outcome;
    r.decidedAt = f.run.decidedAt;
    r.points = f.host.points;
    r.lossRates = lossRates(*g);
    r.decision = DecisionTally::classify(*g, f.run);
    r.setupWarnings = std::move(diag.warnings);
    r.warnings = std::move(f.warnings);
    r.replay = std::move(f.replay);
    return r;
}

std::vector<SeedResult> fightSeries(const BattleOptions& o, const SeriesWatch& watch) {
    std::atomic<int> done{0};
    // Run r fights seed o.seed + r, so a first seed of 5 with 3 runs fights 5, 6 and 7; the
    // counter is atomic because workers end in any order, so `done` receives a count, not an
    // index.
    return runIndexed<SeedResult>(o.runs, o.jobs, [&](int r) {
        // Cancellation is checked only before a battle starts; battles already under way run to
        // their end.
        if (watch.cancel && watch.cancel->load()) throw SeriesCancelled();
        SeedResult result = fightSeed(o, o.seed + static_cast<std::uint32_t>(r));
        const int n = ++done;
        if (watch.done) watch.done(n);
        return result;
    });
}

// The summary is made in seed order, so it and the warnings are the same
// whatever the number of threads. Own objectives the computer does not aim
// at are listed unless the own side fights by orders.
Json seriesSummary(const BattleOptions& o, const std::vector<SeedResult>& results, const std::string& label,
                   bool notes, bool noteUnpursued, Json* decisions) {
    // Only the first run's set-up warnings are printed, once for the whole series.
    if (notes && !results.empty())
        for (const Problem& w : results.front().setupWarnings) std::cerr << "warning: " << label << w << "\n";
    std::vector<std::vector<RunWarning>> warnings;
    int ownWins = 0, enemyWins = 0, undecided = 0;
    double decidedSum = 0, pointsSum = 0;
    int decided = 0;
    std::array<double, 4> lossSum{};
    DecisionTally tally;
    for (const SeedResult& r : results) {
        switch (r.outcome) {
            case OperationOutcome::OwnWon:
                ++ownWins;
                // Points are summed over own wins only, and meanPoints divides by ownWins, not by
                // runs.
                pointsSum += r.points;
                break;
            case OperationOutcome::EnemyWon:
                ++enemyWins;
                break;
            default:
                ++undecided;
                break;
        }
        if (r.decision) {
            tally.add(*r.decision);
            if (decisions) decisions->push_back(Json::array({r.decision->side, r.decision->condition, r.decision->at}));
        }
        if (r.decidedAt) {
            ++decided;
            decidedSum += *r.decidedAt;
        }
        for (size_t k = 0; k < 4; ++k) lossSum[k] += r.lossRates[k];
        warnings.push_back(r.warnings);
    }
    if (notes) printSeriesWarnings(warnings, label);
    static const std::vector<UnpursuedObjective> none;
    // The unpursued objectives also come from the first run; an empty series uses the empty static
    // list.
    const auto& unpursued = results.empty() ? none : results.front().unpursued;
    if (notes && noteUnpursued && !o.orders && !unpursued.empty()) std::cerr << unpursuedNote(unpursued, "") << "\n";
    const int runs = static_cast<int>(results.size());
    // With no results n is 1, so the rates and means come out 0 instead of dividing by zero.
    const double n = runs > 0 ? runs : 1;
    Json j;
    j["scenario"] = o.scenario;
    j["operation"] = o.operation;
    j["runs"] = runs;
    j["firstSeed"] = o.seed;
    j["ownWins"] = ownWins;
    j["enemyWins"] = enemyWins;
    j["undecided"] = undecided;
    j["ownWinRate"] = static_cast<double>(ownWins) / n;
    addInterval(j, ownWins, runs, label, notes);
    // Averaged only over runs that recorded a decision time; null when none did.
    j["meanDecidedAt"] = decided ? Json(decidedSum / decided) : Json(nullptr);
    j["decidedBy"] = tally.toJson();
    if (!o.orders && !unpursued.empty()) j["unpursuedObjectives"] = unpursuedJson(unpursued);
    j["meanPoints"] = ownWins ? Json(pointsSum / ownWins) : Json(nullptr);
    // lossRates is indexed 0 to 3 as own ships, own batteries, enemy ships and enemy batteries,
    // each averaged over all runs.
    j["meanLossRates"] = Json{{"ownShips", lossSum[0] / n},
                              {"ownBatteries", lossSum[1] / n},
                              {"enemyShips", lossSum[2] / n},
                              {"enemyBatteries", lossSum[3] / n}};
    return j;
}

}  // namespace qel::sim
