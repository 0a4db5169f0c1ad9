/*
 * Plays a whole scenario without a window, one campaign per seed, and reports it as JSON.
 * playCampaign drives a Campaign by clicking through every wait and fights each operation it
 * reaches with the computer commanding both sides. Along the way it collects per-operation
 * entries, the ending, the rosters, won scores and warnings. campaignSingle prints one such
 * campaign; campaignSeries plays many seeds in parallel and counts, per operation, how many
 * campaigns reached, won, lost or left it undecided. Score files are written only after play,
 * result by result in seed order.
 */
#include "CampaignRun.h"

#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "Objectives.h"
#include "OrdersRun.h"
#include "plot/Plot.h"
#include "Parallel.h"
#include "Series.h"
#include "SimJson.h"
#include "flow/Campaign.h"
#include "flow/NewGame.h"
#include "flow/HeadlessFlowHost.h"
#include "flow/HighScores.h"
#include "sim/Invariants.h"
#include "sim/Operation.h"
#include "sim/HeadlessHost.h"
#include "state/FilesIo.h"
#include "state/FilesSmall.h"
#include "state/FilesUnitStage.h"
#include "state/StageSetup.h"

namespace qel::sim {

namespace {

// A won operation's entry for its score file, written after the campaign.
struct ScoreEntry {
    int scenario = 0, operation = 0;
    Text name;
    int points = 0;
};

// end holds "undecided", "complete", "lost", "no-operation" or "failed"; missingOperation is set
// only with "no-operation".
struct CampaignResult {
    Json operations = Json::array();
    std::string end;
    int lastOperation = 0;  // the last operation fought (0: none)
    int missingOperation = 0;
    Json epilogueMemo = Json::array();
    Json rosters;
    std::vector<ScoreEntry> scores;  // with --write-scores
    // Own objectives the computer does not aim at, by operation fought.
    std::vector<std::pair<int, std::vector<UnpursuedObjective>>> unpursued;
    std::vector<RunWarning> warnings;
};

// Each text as a UTF-8 string, in order; an empty list gives an empty JSON array.
Json textsJson(const std::vector<Text>& texts) {
    Json a = Json::array();
    for (const Text& t : texts) a.push_back(t.toUtf8());
    return a;
}

// Local time as year/month/day hours:minutes:seconds, the date entered beside each score.
std::string localDateText() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
    return buf;
}

// Enters won operations' points into their score files as the result dialog
// does. Done after the campaign (and for a series in seed order), so that
// seeds played at the same time never write one file at once.
bool writeScores(const CampaignOptions& o, const std::vector<ScoreEntry>& scores) {
    bool ok = true;
    // A failure is reported and the loop goes on, so every other entry is still written; an empty
    // error message means success.
    for (const ScoreEntry& e : scores) {
        Problem error;
        insertHighScore(o.data, e.scenario, e.operation, e.name, e.points, Text::fromUtf8(localDateText()), &error);
        if (error.message.empty()) continue;
        std::cerr << "qelvarin-sim: " << scoreFileName(e.scenario, e.operation) << ": " << error << "\n";
        ok = false;
    }
    return ok;
}

CampaignResult playCampaign(const CampaignOptions& o, std::uint32_t seed) {
    Diagnostics warnings;
    auto g = std::make_unique<GameState>();
    startUpState(*g);
    makeStars(*g);  // the start-up draws come before the new game's seed
    HeadlessFlowHost host(o.data);
    Campaign campaign(*g, host, o.data);

    // The new-game dialog: the generator seeded, the scenario and its title,
    // the player's commander.
    g->random.seed = seed;
    Text title;
    // A scenario file that cannot be read leaves the title empty and its problems in `warnings`.
    if (auto info = readScenarioFile(o.data / scenarioFileName(o.scenario), warnings)) title = info->title;
    startNewGame(*g, o.scenario, title, Text::fromUtf8("司令官"), LastEntries{});
    setPlayerAbilities(*g, o.player);

    CampaignResult r;
    campaign.newGame();
    for (;;) {
        while (campaign.waiting()) campaign.click();
        if (campaign.state() != Campaign::State::Operation) break;
        Json entry;
        entry["operation"] = g->operation;
        r.lastOperation = g->operation;
        // The memo and music logs are taken before the battle and attached to this operation's
        // entry; what is logged after the last operation becomes epilogueMemo.
        const Json memo = textsJson(campaign.takeMemoLog());
        const Json music = textsJson(campaign.takeMusicLog());
        // Every own unit goes to the computer, as in a series fought without orders.
        for (int j = 0; j < kSlots; ++j) g->unit(0, j).direct() = 0;
        // Read before the battle, from the state the operation starts in.
        if (auto u = unpursuedObjectives(*g); !u.empty()) {
            entry["unpursuedObjectives"] = unpursuedJson(u);
            r.unpursued.emplace_back(g->operation, std::move(u));
        }
        HeadlessHost battle;
        OperationRun run;
        if (o.checkInvariants) {
            InvariantWatch watch("scenario " + std::to_string(o.scenario) + " seed " + std::to_string(seed) +
                                 " operation " + std::to_string(g->operation));
            // The watch checks the state before each tick and then finishes on the final state.
            run = runOperation(*g, battle, o.steps, [&](GameState& s, long ticks) { watch(s, ticks); });
            watch.finish(*g);
        } else {
            run = runOperation(*g, battle, o.steps);
        }
        entry.update(battleResultJson(*g, run, battle));
        // The entry keeps battleResultJson's fields except the step count and the win counts; its
        // "outcome" is what campaignSeries later counts.
        entry.erase("steps");
        entry.erase("ownWins");
        entry.erase("enemyWins");
        entry["memo"] = memo;
        entry["music"] = music;
        r.operations.push_back(entry);
        // An undecided battle ends the campaign here, without telling the Campaign a result, and
        // the end stays "undecided".
        if (run.outcome == OperationOutcome::Undecided) {
            r.end = "undecided";
            break;
        }
        const bool won = run.outcome == OperationOutcome::OwnWon;
        // With writeScores each own win is kept, to be written to its score file once the campaign
        // is over.
        if (won && o.writeScores) r.scores.push_back({g->scenario, g->operation, g->roster[0][1].name, battle.points});
        campaign.operationDecided(won);
    }
    // Otherwise the end comes from the Campaign; any ending other than the three named counts as
    // "failed".
    if (r.end.empty()) {
        switch (campaign.end()) {
            case Campaign::End::Complete:
                r.end = "complete";
                break;
            case Campaign::End::Lost:
                r.end = "lost";
                break;
            case Campaign::End::NoOperation:
                r.end = "no-operation";
                r.missingOperation = campaign.missingOperation();
                break;
            default:
                r.end = "failed";
                break;
        }
    }
    r.epilogueMemo = textsJson(campaign.takeMemoLog());
    r.rosters = rostersJson(*g);
    for (const auto& w : campaign.diagnostics().warnings) warnings.warnings.push_back(w);
    for (const auto& n : host.notices) warnings.warnings.push_back(Problem{{}, {}, 0, 0, n});
    // Campaign diagnostics, the flow host's notices and the scenario-reading warnings are merged
    // and turned into run warnings with an empty second field.
    for (auto& w : warnings.warnings) r.warnings.push_back({w.text(), ""});
    return r;
}

}  // namespace

int campaignSingle(const CampaignOptions& o) {
    const CampaignResult r = playCampaign(o, o.seed);
    printSeriesWarnings({r.warnings}, "");
    for (const auto& [op, list] : r.unpursued)
        std::cerr << unpursuedNote(list, "operation " + std::to_string(op) + ": ") << "\n";
    // Scores are written even when the campaign failed; a failed end or a failed write gives exit
    // status 1, but only after the JSON is printed.
    const bool scoresWritten = writeScores(o, r.scores);
    Json j;
    j["scenario"] = o.scenario;
    j["seed"] = o.seed;
    j["operations"] = r.operations;
    j["end"] = r.end;
    if (r.end == "no-operation") j["missingOperation"] = r.missingOperation;
    j["epilogueMemo"] = r.epilogueMemo;
    j["rosters"] = r.rosters;
    std::cout << j.dump(1) << "\n";
    if (r.end == "failed") return 1;
    return scoresWritten ? 0 : 1;
}

int campaignSeries(const CampaignOptions& o, int runs) {
    const std::vector<CampaignResult> results = runIndexed<CampaignResult>(
        runs, o.jobs, [&](int i) { return playCampaign(o, o.seed + static_cast<std::uint32_t>(i)); });
    std::map<std::string, int> ends;
    std::map<int, int> lostAt, undecidedAt;
    struct Funnel {
        int reached = 0, won = 0, lost = 0, undecided = 0;
    };
    std::map<int, Funnel> funnel;  // by operation
    bool scoreWriteFailed = false;
    std::vector<std::vector<RunWarning>> warnings;
    std::map<int, std::vector<UnpursuedObjective>> unpursued;  // by operation, whichever seed reached it
    for (const CampaignResult& r : results) {
        warnings.push_back(r.warnings);
        // emplace keeps the first seed's list for an operation and ignores the lists of later
        // seeds.
        for (const auto& [op, list] : r.unpursued) unpursued.emplace(op, list);
        for (const Json& e : r.operations) {
            // Every operation entry counts as reached; outcome "own" counts as won, "enemy" as
            // lost and any other as undecided. Example: 10 campaigns reach operation 2, 6 win, 3
            // lose and 1 is undecided.
            Funnel& f = funnel[e.at("operation").get<int>()];
            ++f.reached;
            const std::string outcome = e.at("outcome").get<std::string>();
            ++(outcome == "own" ? f.won : outcome == "enemy" ? f.lost : f.undecided);
        }
        // Each result's scores are written in seed order after all seeds have been played; a
        // failure is remembered and the rest are still written.
        if (!writeScores(o, r.scores)) scoreWriteFailed = true;
        ++ends[r.end];
        // lastOperation is the operation a campaign ended on, so lostAt and undecidedAt count
        // where campaigns stopped.
        if (r.end == "lost") ++lostAt[r.lastOperation];
        if (r.end == "undecided") ++undecidedAt[r.lastOperation];
    }
    auto byOperation = [](const std::map<int, int>& m) {
        Json a = Json::object();
        for (const auto& [op, n] : m) a[std::to_string(op)] = n;
        return a;
    };
    Json j;
    j["scenario"] = o.scenario;
    j["runs"] = runs;
    j["firstSeed"] = o.seed;
    // operator[] inserts a zero for "complete" when no campaign completed; the loop below skips
    // zero counts, so it is not listed under ends.
    j["completed"] = ends["complete"];
    j["completionRate"] = static_cast<double>(ends["complete"]) / runs;
    Json e = Json::object();
    for (const auto& [name, n] : ends)
        if (n > 0) e[name] = n;
    j["ends"] = e;
    j["lostAt"] = byOperation(lostAt);
    j["undecidedAt"] = byOperation(undecidedAt);
    Json ops = Json::array();
    for (const auto& [op, f] : funnel) {
        // Each funnel entry was reached at least once, so the win rate never divides by zero; the
        // 95 % interval is Wilson's for won out of reached, for example 6 of 10.
        const Interval i = wilsonInterval(f.won, f.reached);
        ops.push_back(Json{{"operation", op},
                           {"reached", f.reached},
                           {"won", f.won},
                           {"lost", f.lost},
                           {"undecided", f.undecided},
                           {"winRate", static_cast<double>(f.won) / f.reached},
                           {"winRate95", Json::array({i.low, i.high})}});
    }
    j["operations"] = ops;
    // Listed only when some seed reached an operation with unpursued objectives.
    if (!unpursued.empty()) {
        Json u = Json::array();
        for (const auto& [op, list] : unpursued)
            for (const auto& x : list) u.push_back(Json{{"operation", op}, {"condition", x.condition}, {"target", x.target}});
        j["unpursuedObjectives"] = u;
    }
    printSeriesWarnings(warnings, "");
    for (const auto& [op, list] : unpursued)
        std::cerr << unpursuedNote(list, "operation " + std::to_string(op) + ": ") << "\n";
    std::cout << j.dump(1) << "\n";
    bool plotFailed = false;
    // The plot is drawn from the same JSON after it is printed; a failure changes only the exit
    // status.
    if (!o.plot.empty()) {
        std::string error;
        plotFailed = !writePlot(PlotKind::Campaign, j, o.plot, &error);
        if (plotFailed) std::cerr << "qelvarin-sim: the plot was not written: " << error << "\n";
    }
    return scoreWriteFailed || plotFailed ? 1 : 0;
}

}  // namespace qel::sim
