#include "CampaignRun.h"

#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <string>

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

struct CampaignResult {
    Json operations = Json::array();
    std::string end;
    int lastOperation = 0;  // the last operation fought (0: none)
    int missingOperation = 0;
    Json epilogueMemo = Json::array();
    Json rosters;
    bool scoreWriteFailed = false;
};

Json textsJson(const std::vector<Text>& texts) {
    Json a = Json::array();
    for (const Text& t : texts) a.push_back(t.toUtf8());
    return a;
}

std::string localDateText() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
    return buf;
}

// Enters a won operation's points into its score file as the result dialog does.
bool writeScore(const CampaignOptions& o, const GameState& g, int points) {
    std::string error;
    insertHighScore(o.data, g.scenario, g.operation, g.roster[0][1].name, points,
                    Text::fromUtf8(localDateText()), &error);
    if (error.empty()) return true;
    std::cerr << "qelvarin-sim: " << scoreFileName(g.scenario, g.operation) << ": " << error << "\n";
    return false;
}

CampaignResult playCampaign(const CampaignOptions& o, std::uint32_t seed, Diagnostics& warnings) {
    auto g = std::make_unique<GameState>();
    startUpState(*g);
    makeStars(*g);  // the start-up draws come before the new game's seed
    HeadlessFlowHost host(o.data);
    Campaign campaign(*g, host, o.data);

    // The new-game dialog: the generator seeded, the scenario and its title,
    // the player's commander.
    g->random.seed = seed;
    Text title;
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
        const Json memo = textsJson(campaign.takeMemoLog());
        const Json music = textsJson(campaign.takeMusicLog());
        for (int j = 0; j < kSlots; ++j) g->unit(0, j).direct() = 0;
        HeadlessHost battle;
        OperationRun run;
        if (o.checkInvariants) {
            InvariantWatch watch("scenario " + std::to_string(o.scenario) + " seed " + std::to_string(seed) +
                                 " operation " + std::to_string(g->operation));
            run = runOperation(*g, battle, o.steps, [&](GameState& s, long ticks) { watch(s, ticks); });
            watch.finish(*g);
        } else {
            run = runOperation(*g, battle, o.steps);
        }
        entry.update(battleResultJson(*g, run, battle));
        entry.erase("steps");
        entry.erase("ownWins");
        entry.erase("enemyWins");
        entry["memo"] = memo;
        entry["music"] = music;
        r.operations.push_back(entry);
        if (run.outcome == OperationOutcome::Undecided) {
            r.end = "undecided";
            break;
        }
        const bool won = run.outcome == OperationOutcome::OwnWon;
        if (won && o.writeScores && !writeScore(o, *g, battle.points)) r.scoreWriteFailed = true;
        campaign.operationDecided(won);
    }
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
    for (const auto& n : host.notices) warnings.warnings.push_back(n);
    return r;
}

void printWarnings(const Diagnostics& diag) {
    for (const auto& w : diag.warnings) std::cerr << "warning: " << w << "\n";
}

}  // namespace

int campaignSingle(const CampaignOptions& o) {
    Diagnostics warnings;
    const CampaignResult r = playCampaign(o, o.seed, warnings);
    printWarnings(warnings);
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
    return r.scoreWriteFailed ? 1 : 0;
}

int campaignSeries(const CampaignOptions& o, int runs) {
    std::map<std::string, int> ends;
    std::map<int, int> lostAt, undecidedAt;
    bool scoreWriteFailed = false;
    for (int i = 0; i < runs; ++i) {
        Diagnostics warnings;
        const CampaignResult r = playCampaign(o, o.seed + static_cast<std::uint32_t>(i), warnings);
        scoreWriteFailed = scoreWriteFailed || r.scoreWriteFailed;
        if (i == 0) printWarnings(warnings);
        ++ends[r.end];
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
    j["completed"] = ends["complete"];
    j["completionRate"] = static_cast<double>(ends["complete"]) / runs;
    Json e = Json::object();
    for (const auto& [name, n] : ends)
        if (n > 0) e[name] = n;
    j["ends"] = e;
    j["lostAt"] = byOperation(lostAt);
    j["undecidedAt"] = byOperation(undecidedAt);
    std::cout << j.dump(1) << "\n";
    return scoreWriteFailed ? 1 : 0;
}

}  // namespace qel::sim
