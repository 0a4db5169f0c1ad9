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

#include "BattleSeries.h"
#include "CampaignRun.h"
#include "Objectives.h"
#include "Parallel.h"
#include "OrdersRun.h"
#include "Series.h"
#include "SimJson.h"
#include "common/Json.h"
#include "plot/Plot.h"
#include "sim/Invariants.h"
#include "sim/Operation.h"
#include "sim/Replay.h"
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

// Printed to standard output for --help, and to standard error ahead of the failure message for an
// unknown option or a missing --data.
constexpr const char* kUsage =
    "usage: qelvarin-sim --data DIR [--scenario N] [--operation K] [--seed S]\n"
    "                    [--player L,A,D,M] [--setup-only] [--steps T]\n"
    "                    [--player-direct] [--no-ships] [--runs R]\n"
    "                    [--sweep KEY=FROM..TO[/STEP] [--sweep KEY2=FROM..TO[/STEP]]]\n"
    "       qelvarin-sim --data DIR --scenario N --campaign [--seed S]\n"
    "                    [--player L,A,D,M] [--steps T] [--runs R] [--write-scores]\n"
    "       (battle runs and --campaign also take --check-invariants;\n"
    "        --runs, --sweep and --campaign --runs take --jobs J)\n"
    "       qelvarin-sim --data DIR [...] --orders FILE\n"
    "       (--runs, --sweep and --campaign --runs draw a chart with --plot FILE)\n"
    "       (a battle, or one seed N of --runs, is recorded by --record FILE\n"
    "        [--record-seed N])\n"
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
    "commanders.own|enemy.N.attack|defence|mobility|leadership. Given twice, it\n"
    "fights a series for every pair of values of the two keys (a grid of at most\n"
    "400). The campaign folder itself is not changed. --no-ships leaves the ship\n"
    "lists out.\n"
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
    "--jobs J fights the runs of --runs, --sweep and --campaign --runs on J\n"
    "threads (default: every core); the output is the same whatever J. A warning\n"
    "that several runs give is printed once, with the number of seeds that gave it.\n"
    "\n"
    "--check-invariants checks the state after every step of every battle\n"
    "(ship lists, dead ships, durabilities, targets, strength counters, the\n"
    "view) and ends with exit status 1 and the broken fact, where it broke.\n"
    "\n"
    "--plot FILE.svg|FILE.png draws the results as well: for --runs when and how\n"
    "the battles were decided and the mean losses, for --sweep the win rate with\n"
    "its 95 % interval against the swept value (a heat map of the win rate for\n"
    "two keys), for --campaign --runs how many\n"
    "seeds reached and won each operation. No display is needed.\n"
    "\n"
    "--record FILE writes the battle fought as a replay, the file the game records\n"
    "and plays (qelvarin --replay FILE) and --replay verifies. With --runs it\n"
    "records the battle of the seed given by --record-seed N (one of S .. S+R-1).\n"
    "\n"
    "--replay FILE re-simulates a replay recorded by the game or by --record and\n"
    "prints the battle-run JSON with \"verified\": true, or false and the first\n"
    "checkpoint whose hash differs (exit status 1).\n";

// The command line: the battle or series to fight (the simulator's shared
// options) and what to do with it.
struct Options : qel::sim::BattleOptions {
    bool setupOnly = false;
    bool noShips = false;
    bool campaign = false;
    bool writeScores = false;
    // parseOptions refuses a third --sweep, so this holds zero, one or two texts. These are parsed
    // later by runSweep, not here.
    std::vector<std::string> sweep;  // one key, or two for a grid
    // When non-empty, it selects the replay mode: run() hands it to replayMain before looking at
    // any other option.
    fs::path replay;  // --replay
    fs::path record;  // --record
    fs::path plot;    // --plot
};

// Every command-line error goes through here. It ends the process with status 1, so callers never
// see a return and need no error path of their own.
[[noreturn]] void fail(const std::string& message) {
    std::cerr << "qelvarin-sim: " << message << "\n";
    std::exit(1);
}

long parseNumber(const std::string& text, const std::string& option, long lo, long hi) {
    long v = 0;
    // from_chars has to consume the whole text and the value has to be in [lo, hi]. For example,
    // "12x" stops at 'x' and is refused, "" is refused as no number, and "-1" against lo 0 is
    // refused by range.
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
        // This advances i past the value, so the loop does not read the value as an option. When
        // the option is the last argument, it fails instead of reading past argv.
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
            // This range covers every std::uint32_t, so the cast cannot truncate a value that
            // passed.
            o.seed = static_cast<std::uint32_t>(parseNumber(value(), a, 0, 4294967295L));
        } else if (a == "--player") {
            std::string v = value();
            std::vector<std::string> parts;
            size_t start = 0;
            // The text is split on every comma, and the end of the text closes the last part. For
            // example, "120,4,4,4" gives four parts, while "120,4,4" gives three and "120,4,4,4,"
            // gives five (a trailing empty part), so both of those fail. An empty part also fails
            // later in parseNumber.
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
            // The check runs before the push, so a third --sweep fails while the first two are
            // kept.
            if (o.sweep.size() == 2) fail("--sweep is given at most twice (a grid of two keys)");
            o.sweep.push_back(value());
        } else if (a == "--orders") {
            qel::Problem error;
            // On failure the result is empty and `error` holds the reason, which is reported
            // through fail.
            o.orders = qel::sim::readOrdersFile(value(), &error);
            if (!o.orders) fail(error.text());
        } else if (a == "--replay") {
            o.replay = value();
        } else if (a == "--record") {
            o.record = value();
        } else if (a == "--record-seed") {
            o.recordSeed = static_cast<std::uint32_t>(parseNumber(value(), a, 0, 4294967295L));
        } else if (a == "--plot") {
            o.plot = value();
            // The format is checked by extension as soon as the option is read, so a bad name
            // fails before any battle is fought.
            if (!qel::sim::plotFormatOf(o.plot))
                fail("--plot wants a file name ending in .svg or .png, not '" + o.plot.string() + "'");
        } else if (a == "--jobs") {
            o.jobs = static_cast<int>(parseNumber(value(), a, 1, 256));
        } else if (a == "--runs") {
            o.runs = static_cast<int>(parseNumber(value(), a, 1, 100000));
        } else {
            std::cerr << kUsage;
            fail("unknown option '" + a + "'");
        }
    }
    // Replay mode returns early, so it needs no --data. The folder check and the pairing rules
    // below are not applied to it.
    if (!o.replay.empty()) {
        if (haveData || o.orders || o.campaign || o.runs > 0 || o.setupOnly || o.checkInvariants ||
            !o.record.empty())
            fail("--replay takes no campaign folder, orders, runs, checks, recording or set-up options");
        return o;
    }
    // --record-seed alone has no meaning, so it must come with --record.
    if (o.recordSeed && o.record.empty()) fail("--record-seed goes with --record FILE");
    // A plot needs a series: either --runs without --setup-only (which covers --campaign --runs)
    // or a sweep. A plain battle or a single campaign is refused.
    if (!o.plot.empty() && (o.runs == 0 || o.setupOnly) && o.sweep.empty())
        fail("--plot goes with --runs, --sweep or --campaign --runs");
    if (!o.record.empty()) {
        if (o.campaign || !o.sweep.empty() || o.setupOnly)
            fail("--record goes with one battle or --runs, not with --campaign, --sweep or --setup-only");
        if (o.runs > 0 && !o.recordSeed)
            fail("--record with --runs needs --record-seed N, the seed of the battle to record (" +
                 std::to_string(o.seed) + " .. " + std::to_string(o.seed + static_cast<std::uint32_t>(o.runs) - 1) +
                 ")");
        // For a single battle, --record-seed may only repeat --seed, because the battle fought is
        // always the --seed one.
        if (o.runs == 0 && o.recordSeed && *o.recordSeed != o.seed)
            fail("--record-seed goes with --runs; one battle is recorded with its --seed");
        // The first test keeps the unsigned subtraction from wrapping. For example, with --seed 10
        // and --runs 5 the seeds are 10..14: 9 fails the first test, and 15 gives 15-10=5 >= 5,
        // which fails the second.
        if (o.runs > 0 && (*o.recordSeed < o.seed || *o.recordSeed - o.seed >= static_cast<std::uint32_t>(o.runs)))
            fail("--record-seed " + std::to_string(*o.recordSeed) + " is not one of the seeds " +
                 std::to_string(o.seed) + " .. " + std::to_string(o.seed + static_cast<std::uint32_t>(o.runs) - 1));
    }
    if (o.checkInvariants && (o.orders || o.setupOnly))
        fail("--check-invariants goes with battle runs and --campaign, not with --orders or --setup-only");
    if (o.orders && (o.campaign || o.playerDirect))
        fail("--orders goes with neither --campaign nor --player-direct");
    if (!haveData) {
        std::cerr << kUsage;
        fail("--data DIR is required");
    }
    // Anything but a folder fails. The reason from inspectPath is appended unless the path does
    // not exist at all.
    if (const qel::PathInfo d = qel::inspectPath(o.data); !d.folder())
        fail("no campaign folder at '" + o.data.string() + "'" + (d.absent() ? "" : ": " + d.problem));
    // This check comes after the --data checks, so a missing folder is reported before this
    // pairing error.
    if (o.writeScores && !o.campaign) fail("--write-scores goes with --campaign");
    return o;
}

// The set-up or end state as one object: globals, both rebuild thresholds, the terrain, the units
// (ship lists only when includeShips is true), both rosters and ship types 1..kShipTypes.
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

// Writes the recorded battle of `seed` and says where; false when it could not be written.
bool writeRecording(const Options& o, const qel::Replay& r, std::uint32_t seed, Json& out) {
    qel::Problem error;
    if (!qel::writeReplayFile(o.record, r, &error)) {
        std::cerr << "qelvarin-sim: the replay was not written: " << error << "\n";
        return false;
    }
    // The "recorded" entry is added to `out` before the caller prints it, so the printed JSON
    // names the seed, the file and the replay's end tick.
    out["recorded"] = Json{{"seed", seed}, {"file", o.record.string()}, {"ticks", r.endTick}};
    std::cerr << "recorded seed " << seed << " in " << o.record.string() << " (watch it with qelvarin --replay "
              << o.record.string() << ")\n";
    return true;
}

void printRunWarnings(const std::vector<qel::sim::RunWarning>& warnings) {
    for (const auto& w : warnings) std::cerr << "warning: " << w.what << ": " << w.why << "\n";
}

void printWarnings(const qel::Diagnostics& diag) {
    for (const auto& w : diag.warnings) std::cerr << "warning: " << w << "\n";
}

// Sets up the battle once for --seed, printing the set-up warnings. It then either prints the
// set-up (--setup-only) or fights the battle and prints the state merged with the battle result.
int single(const Options& o) {
    auto g = std::make_unique<qel::GameState>();
    qel::Diagnostics diag;
    qel::sim::setUpBattle(*g, o, o.seed, diag);
    printWarnings(diag);
    if (o.setupOnly) {
        std::cout << stateJson(*g, !o.noShips).dump(1) << "\n";
        return 0;
    }
    qel::sim::Fight f;
    // The last argument asks the fight to keep a replay only when --record was given. f.replay is
    // then what is written below.
    qel::sim::fightBattle(*g, o, o.seed, f, !o.record.empty());
    printRunWarnings(f.warnings);
    Json j = stateJson(*g, !o.noShips);
    j.update(qel::sim::battleResultJson(*g, f.run, f.host));
    // A failed recording does not stop the output: the JSON is still printed, but the exit status
    // becomes 1.
    const bool written = !f.replay || writeRecording(o, *f.replay, o.seed, j);
    std::cout << j.dump(1) << "\n";
    return written ? 0 : 1;
}

// The seeds of a series are fought on --jobs threads and summed up in seed
// order, so the summary and the warnings are the same whatever the number.
Json seriesJson(const Options& o, const std::string& label, bool note, Json* decisions = nullptr) {
    const std::vector<qel::sim::SeedResult> results = qel::sim::fightSeries(o);
    Json j = qel::sim::seriesSummary(o, results, label, true, note, decisions);
    for (const qel::sim::SeedResult& r : results)
        if (r.replay && !writeRecording(o, *r.replay, *o.recordSeed, j)) j["recordFailed"] = true;
    return j;
}

// Writes the plot of --plot; false (with the message printed) when it could not be.
bool plot(const Options& o, qel::sim::PlotKind kind, const Json& data) {
    std::string error;
    if (qel::sim::writePlot(kind, data, o.plot, &error)) return true;
    std::cerr << "qelvarin-sim: the plot was not written: " << error << "\n";
    return false;
}

// Prints one series summary. With --plot, it adds the per-run decisions, which stay out of the
// printed JSON, and draws the chart.
int series(const Options& o) {
    Json decisions = Json::array();
    Json j = seriesJson(o, "", true, &decisions);
    // recordFailed is an internal flag. It is read into the exit status and erased, so it never
    // shows in the output.
    bool failed = j.contains("recordFailed");
    j.erase("recordFailed");
    std::cout << j.dump(1) << "\n";
    if (!o.plot.empty()) {
        Json data = j;
        data["decisions"] = decisions;
        // plot is called before failed is tested, so the chart is drawn even when the recording
        // failed.
        failed = !plot(o, qel::sim::PlotKind::Runs, data) || failed;
    }
    return failed ? 1 : 0;
}

// This is declared here because main, which sits between the two anonymous-namespace blocks, calls
// run before its definition.
int run(const Options& o);

}  // namespace

int main(int argc, char** argv) {
    // Parsing stays outside the try block because every parse error already exits through fail
    // with status 1.
    const Options o = parseOptions(argc, argv);
    try {
        return run(o);
    } catch (const qel::InvariantBroken& e) {
        std::cerr << "qelvarin-sim: invariant broken: " << e.what() << "\n";
        return 1;
    } catch (const std::runtime_error& e) {
        std::cerr << "qelvarin-sim: " << e.what() << "\n";
        return 1;
    }
}

namespace {

// The modes are tried in a fixed order: replay, campaign (single or series), sweep, series, single
// battle. The first one that applies decides, so for example --campaign with --sweep runs the
// campaign.
int run(const Options& o) {
    if (!o.replay.empty()) return qel::sim::replayMain(o.replay, !o.noShips);
    if (o.campaign) {
        // The braces fill the members by position, so the order here has to follow
        // CampaignOptions.
        const qel::sim::CampaignOptions c{o.data,  o.scenario,    o.seed,           o.player,
                                          o.steps, o.writeScores, o.checkInvariants, o.jobs,
                                          o.plot};
        return o.runs > 0 ? qel::sim::campaignSeries(c, o.runs) : qel::sim::campaignSingle(c);
    }
    if (!o.sweep.empty()) {
        Options s = o;
        // A sweep without --runs fights 200 runs per value. The default is set on the copy `s`, so
        // `o` keeps its own runs value.
        if (s.runs == 0) s.runs = 200;
        bool noted = false;  // the note on unpursued objectives once, not per value
        return qel::sim::runSweep(
            o.sweep, o.data, o.scenario, o.operation, o.player[0],
            [&](const fs::path& dir, const std::string& label) {
                Options one = s;
                one.data = dir;
                // Only the first series is asked for the note (!noted is true just once). Every
                // later value passes false.
                Json j = seriesJson(one, label, !noted);
                noted = true;
                return j;
            },
            [&](const Json& out) { return o.plot.empty() || plot(o, qel::sim::PlotKind::Sweep, out); });
    }
    // --runs together with --setup-only falls through to single, which prints only the set-up of
    // --seed.
    if (o.runs > 0 && !o.setupOnly) return series(o);
    return single(o);
}

}  // namespace
