// qelvarin-sim: sets up an operation of a campaign folder without a window
// and, unless asked only for the set-up, fights it with the computer
// commanding both sides. Prints the result as JSON; with --runs it fights a
// series of seeds and prints a summary, the balancing tool for authors.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "CampaignRun.h"
#include "OrdersRun.h"
#include "Series.h"
#include "SimJson.h"
#include "common/Json.h"
#include "sim/Invariants.h"
#include "sim/Operation.h"
#include "sim/HeadlessHost.h"
#include "sim/Scoring.h"
#include "sim/StateHash.h"
#include "state/FilesIo.h"
#include "state/FilesUnitStage.h"
#include "state/GameState.h"
#include "state/OperationJump.h"
#include "state/StageSetup.h"
#include "state/ValueLimits.h"

namespace fs = std::filesystem;
using qel::tools::Json;

namespace {

constexpr const char* kUsage =
    "usage: qelvarin-sim --data DIR [--scenario N] [--operation K] [--seed S]\n"
    "                    [--player L,A,D,M] [--setup-only] [--steps T]\n"
    "                    [--player-direct] [--no-ships] [--runs R]\n"
    "                    [--sweep KEY=FROM..TO[/STEP]]\n"
    "       qelvarin-sim --data DIR --scenario N --campaign [--seed S]\n"
    "                    [--player L,A,D,M] [--steps T] [--runs R] [--write-scores]\n"
    "       (battle runs and --campaign also take --check-invariants)\n"
    "       qelvarin-sim --data DIR [...] --orders FILE\n"
    "       qelvarin-sim --replay FILE [--no-ships]\n"
    "\n"
    "Sets up operation K of scenario N from the campaign folder DIR the way a\n"
    "new game does (a fresh player commander named 司令官 with leadership L,\n"
    "attack A, defence D and mobility M; default 120,4,4,4; the commanders\n"
    "who join in the scripts before operation K are made available) and prints the\n"
    "state as JSON. Without --setup-only the operation is fought with the\n"
    "computer commanding both sides (--player-direct leaves the own flagship\n"
    "fleet without orders) until it is decided and closed or T simulation\n"
    "steps have passed (default 200000). --runs R fights seeds S .. S+R-1 and\n"
    "prints a summary instead: the own win rate with its 95 % interval (Wilson),\n"
    "how the battles were decided and the means (see docs/tools.md); a warning on\n"
    "standard error says when the interval is wider than ±10 points and how many\n"
    "runs would narrow it. --sweep fights such a series (R runs, default 200) for\n"
    "every value FROM..TO (step STEP) of one setting, written in the terms of the\n"
    "sources: own|enemy.units.SLOT.ships|x|y|heading|commander,\n"
    "own|enemy.fleet_ship_type, own|enemy.battery_ship_type, own|enemy.time_limit,\n"
    "ship_types.T.attack|defence|mobility|durability|turn_rate,\n"
    "commanders.own|enemy.N.attack|defence|mobility|leadership. The campaign folder\n"
    "itself is not changed. --no-ships leaves the ship lists out.\n"
    "\n"
    "--campaign plays the whole scenario as a player who leaves every fleet to\n"
    "the computer: the new game (generator seeded with S), every briefing (a\n"
    "wait for a click is answered at once), every operation, the result and\n"
    "growth of a win, the epilogue, until the campaign ends. It prints one JSON\n"
    "object with an entry per operation fought (with the texts and music the\n"
    "scripts set before it), how the campaign ended and both rosters. With\n"
    "--runs R it prints how many of the seeds S .. S+R-1 completed the\n"
    "campaign and where the others ended. Score files are written only with\n"
    "--write-scores.\n"
    "\n"
    "--orders FILE fights the operation with the player's orders of FILE, a\n"
    "JSON array of {\"tick\": n, \"slot\": k, \"order\": NAME, ...} sorted by\n"
    "tick (see docs/tools.md); the own fleets start as the stage set-up leaves\n"
    "them for a player. Orders the window could not give are skipped with a\n"
    "warning.\n"
    "\n"
    "--check-invariants checks the state after every step of every battle\n"
    "(ship lists, dead ships, durabilities, targets, strength counters, the\n"
    "view) and ends with exit status 1 and the broken fact, where it broke.\n"
    "\n"
    "--replay FILE re-simulates a replay recorded by the game and prints the\n"
    "battle-run JSON with \"verified\": true, or false and the first checkpoint\n"
    "whose hash differs (exit status 1).\n";

struct Options {
    fs::path data;
    int scenario = 1;
    int operation = 1;
    std::uint32_t seed = 1;
    qel::Abilities player = qel::kBaseAbility;
    bool setupOnly = false;
    long steps = 200000;
    bool playerDirect = false;
    bool noShips = false;
    int runs = 0;
    bool campaign = false;
    bool writeScores = false;
    bool checkInvariants = false;
    std::string sweep;
    std::optional<std::vector<qel::sim::ScriptedOrder>> orders;  // --orders
    fs::path replay;                                             // --replay
};

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "qelvarin-sim: " << message << "\n";
    std::exit(1);
}

long parseNumber(const std::string& text, const std::string& option, long lo, long hi) {
    long v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v < lo || v > hi)
        fail(option + " wants a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
             ", not '" + text + "'");
    return v;
}

Options parseOptions(int argc, char** argv) {
    Options o;
    bool haveData = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail(a + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (a == "--data") {
            o.data = value();
            haveData = true;
        } else if (a == "--scenario") {
            o.scenario = static_cast<int>(parseNumber(value(), a, qel::limits::kScenario.lo, qel::limits::kScenario.hi));
        } else if (a == "--operation") {
            o.operation = static_cast<int>(parseNumber(value(), a, qel::limits::kOperation.lo, qel::limits::kOperation.hi));
        } else if (a == "--seed") {
            o.seed = static_cast<std::uint32_t>(parseNumber(value(), a, 0, 4294967295L));
        } else if (a == "--player") {
            std::string v = value();
            std::vector<std::string> parts;
            size_t start = 0;
            for (size_t p = 0; p <= v.size(); ++p)
                if (p == v.size() || v[p] == ',') {
                    parts.push_back(v.substr(start, p - start));
                    start = p + 1;
                }
            if (parts.size() != 4) fail("--player wants four numbers L,A,D,M");
            for (int k = 0; k < 4; ++k)
                o.player[static_cast<size_t>(k)] =
                    static_cast<int>(parseNumber(parts[static_cast<size_t>(k)], "--player", 0, 32767));
        } else if (a == "--setup-only") {
            o.setupOnly = true;
        } else if (a == "--steps") {
            o.steps = parseNumber(value(), a, 0, 100000000L);
        } else if (a == "--player-direct") {
            o.playerDirect = true;
        } else if (a == "--no-ships") {
            o.noShips = true;
        } else if (a == "--campaign") {
            o.campaign = true;
        } else if (a == "--write-scores") {
            o.writeScores = true;
        } else if (a == "--check-invariants") {
            o.checkInvariants = true;
        } else if (a == "--sweep") {
            o.sweep = value();
        } else if (a == "--orders") {
            std::string error;
            o.orders = qel::sim::readOrdersFile(value(), &error);
            if (!o.orders) fail(error);
        } else if (a == "--replay") {
            o.replay = value();
        } else if (a == "--runs") {
            o.runs = static_cast<int>(parseNumber(value(), a, 1, 100000));
        } else {
            std::cerr << kUsage;
            fail("unknown option '" + a + "'");
        }
    }
    if (!o.replay.empty()) {
        if (haveData || o.orders || o.campaign || o.runs > 0 || o.setupOnly || o.checkInvariants)
            fail("--replay takes no campaign folder, orders, runs, checks or set-up options");
        return o;
    }
    if (o.checkInvariants && (o.orders || o.setupOnly))
        fail("--check-invariants goes with battle runs and --campaign, not with --orders or --setup-only");
    if (o.orders && (o.campaign || o.playerDirect))
        fail("--orders goes with neither --campaign nor --player-direct");
    if (!haveData) {
        std::cerr << kUsage;
        fail("--data DIR is required");
    }
    if (!fs::is_directory(o.data)) fail("no campaign folder at '" + o.data.string() + "'");
    if (o.writeScores && !o.campaign) fail("--write-scores goes with --campaign");
    return o;
}

// What a new game and the end of the briefing do, without a window.
void setUp(qel::GameState& g, const Options& o, std::uint32_t seed, qel::Diagnostics& diag) {
    // Title, operation count, the commanders who joined in the scripts before
    // this operation and the terrain it inherits.
    if (!qel::jumpToOperation(g, o.data, o.scenario, o.operation, diag))
        fail("no unit file " + qel::unitFileName(o.scenario) + " or " + qel::kFallbackUnitFileName + " in " +
             o.data.string());
    // The player's commander as given on the command line (the unit file
    // leaves these words to the player).
    qel::setPlayerAbilities(g, o.player);
    g.random.seed = seed;
    if (!qel::enterOperation(g, o.data, diag))
        fail("no stage file " + qel::stageFileName(o.scenario, o.operation) + " in " + o.data.string());
    g.gameMode = 2;
}

Json stateJson(const qel::GameState& g, bool includeShips) {
    Json j = qel::tools::globalsToJson(g);
    j["rebuildThreshold"] = Json::array({Json(g.rebuildThreshold[0]), Json(g.rebuildThreshold[1])});
    j["stageMap"] = qel::tools::terrainToJson(g.stageMap);
    j["units"] = qel::tools::unitsToJson(g, includeShips);
    j["rosters"] = qel::sim::rostersJson(g);
    Json types = Json::array();
    for (int t = 1; t <= qel::kShipTypes; ++t)
        types.push_back(qel::tools::toJson(g.shipTypes[static_cast<size_t>(t)], t));
    j["shipTypes"] = types;
    return j;
}

struct Fight {
    qel::OperationRun run;
    qel::HeadlessHost host;
};

// Fights the set-up operation; every own unit is left to the computer unless
// the player keeps the flagship fleet under direct command.
void fight(qel::GameState& g, const Options& o, std::uint32_t seed, Fight& f) {
    if (o.orders) {  // the own fleets as the set-up leaves them for a player
        f.run = qel::sim::runWithOrders(g, f.host, o.steps, *o.orders);
        return;
    }
    if (!o.playerDirect)
        for (int j = 0; j < qel::kSlots; ++j) g.unit(0, j).direct() = 0;
    if (!o.checkInvariants) {
        f.run = qel::runOperation(g, f.host, o.steps);
        return;
    }
    qel::InvariantWatch watch("scenario " + std::to_string(o.scenario) + " operation " +
                              std::to_string(o.operation) + " seed " + std::to_string(seed));
    f.run = qel::runOperation(g, f.host, o.steps, [&](qel::GameState& s, long ticks) { watch(s, ticks); });
    watch.finish(g);
}

void printWarnings(const qel::Diagnostics& diag) {
    for (const auto& w : diag.warnings) std::cerr << "warning: " << w << "\n";
}

int single(const Options& o) {
    auto g = std::make_unique<qel::GameState>();
    qel::Diagnostics diag;
    setUp(*g, o, o.seed, diag);
    printWarnings(diag);
    if (o.setupOnly) {
        std::cout << stateJson(*g, !o.noShips).dump(1) << "\n";
        return 0;
    }
    Fight f;
    fight(*g, o, o.seed, f);
    Json j = stateJson(*g, !o.noShips);
    j.update(qel::sim::battleResultJson(*g, f.run, f.host));
    std::cout << j.dump(1) << "\n";
    return 0;
}

Json seriesJson(const Options& o, const std::string& label) {
    int ownWins = 0, enemyWins = 0, undecided = 0;
    double decidedSum = 0, pointsSum = 0;
    int decided = 0;
    std::array<double, 4> lossSum{};
    qel::sim::DecisionTally tally;
    for (int r = 0; r < o.runs; ++r) {
        auto g = std::make_unique<qel::GameState>();
        qel::Diagnostics diag;
        setUp(*g, o, o.seed + static_cast<std::uint32_t>(r), diag);
        if (r == 0) printWarnings(diag);
        Fight f;
        fight(*g, o, o.seed + static_cast<std::uint32_t>(r), f);
        switch (f.run.outcome) {
            case qel::OperationOutcome::OwnWon:
                ++ownWins;
                pointsSum += f.host.points;
                break;
            case qel::OperationOutcome::EnemyWon:
                ++enemyWins;
                break;
            default:
                ++undecided;
                break;
        }
        tally.add(*g, f.run);
        if (f.run.decidedAt) {
            ++decided;
            decidedSum += *f.run.decidedAt;
        }
        auto rates = qel::lossRates(*g);
        for (size_t k = 0; k < 4; ++k) lossSum[k] += rates[k];
    }
    Json j;
    j["scenario"] = o.scenario;
    j["operation"] = o.operation;
    j["runs"] = o.runs;
    j["firstSeed"] = o.seed;
    j["ownWins"] = ownWins;
    j["enemyWins"] = enemyWins;
    j["undecided"] = undecided;
    j["ownWinRate"] = static_cast<double>(ownWins) / o.runs;
    qel::sim::addInterval(j, ownWins, o.runs, label);
    j["meanDecidedAt"] = decided ? Json(decidedSum / decided) : Json(nullptr);
    j["decidedBy"] = tally.toJson();
    j["meanPoints"] = ownWins ? Json(pointsSum / ownWins) : Json(nullptr);
    j["meanLossRates"] = Json{{"ownShips", lossSum[0] / o.runs},
                              {"ownBatteries", lossSum[1] / o.runs},
                              {"enemyShips", lossSum[2] / o.runs},
                              {"enemyBatteries", lossSum[3] / o.runs}};
    return j;
}

int series(const Options& o) {
    std::cout << seriesJson(o, "").dump(1) << "\n";
    return 0;
}

int run(const Options& o);

}  // namespace

int main(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    try {
        return run(o);
    } catch (const qel::InvariantBroken& e) {
        std::cerr << "qelvarin-sim: invariant broken: " << e.what() << "\n";
        return 1;
    }
}

namespace {

int run(const Options& o) {
    if (!o.replay.empty()) return qel::sim::replayMain(o.replay, !o.noShips);
    if (o.campaign) {
        const qel::sim::CampaignOptions c{o.data,  o.scenario,    o.seed,           o.player,
                                          o.steps, o.writeScores, o.checkInvariants};
        return o.runs > 0 ? qel::sim::campaignSeries(c, o.runs) : qel::sim::campaignSingle(c);
    }
    if (!o.sweep.empty()) {
        Options s = o;
        if (s.runs == 0) s.runs = 200;
        return qel::sim::runSweep(o.sweep, o.data, o.scenario, o.operation,
                                  [&](const fs::path& dir, const std::string& label) {
                                      Options one = s;
                                      one.data = dir;
                                      return seriesJson(one, label);
                                  });
    }
    if (o.runs > 0 && !o.setupOnly) return series(o);
    return single(o);
}

}  // namespace
