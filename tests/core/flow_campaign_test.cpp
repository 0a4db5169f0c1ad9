// The campaign flow and the script runner with a headless host, on small
// campaigns made from the sample files.
#include <gtest/gtest.h>

#include "files_test_util.h"
#include "flow/Campaign.h"
#include "flow/HeadlessFlowHost.h"
#include "sim/HeadlessHost.h"
#include "sim/Replay.h"
#include "sim/Simulation.h"
#include "sim/StateHash.h"
#include "state/FilesUnitStage.h"
#include "state/StageSetup.h"

using namespace qel;
using namespace qel::testutil;

namespace {

void writeScript(const fs::path& file, const std::vector<std::string>& lines) {
    ScriptRecords r;
    for (const auto& l : lines) r.push_back(Text::fromUtf8(l));
    Problem error;
    ASSERT_TRUE(writeFileAtomically(file, encodeScriptFile(r), &error)) << error;
}

// A campaign of `operations` copies of the sample operation, with no scripts
// unless the test writes them.
struct Fixture {
    ScratchDir dir;
    GameState g;
    HeadlessFlowHost host{dir.path()};
    Campaign campaign{g, host, dir.path()};

    explicit Fixture(int operations = 2) {
        for (const char* f : {"c1.dat", "un1.dat"}) writeBytes(dir / f, sampleBytes(f));
        for (int k = 1; k <= operations; ++k) {
            writeBytes(dir / stageFileName(1, k), sampleBytes("d1_1.dat"));
            writeBytes(dir / terrainFileName(1, k), sampleBytes("m1_1.dat"));
        }
        // What the new-game dialog leaves: scenario, title, the player.
        resetUnits(g);
        g.scenario = 1;
        g.scenarioTitle = Text::fromUtf8("テスト");
        setPlayerCommander(g, Text::fromUtf8("司令官"), 0, 0, 0, 0);
        g.random.seed = 7;
        host.showScreen(g, Screen::Scene);  // the title screen is shown
    }
    void script(int operation, int phase, const std::vector<std::string>& lines) {
        writeScript(dir / scriptFileName(1, operation, phase), lines);
    }
};

}  // namespace

TEST(Flow, BriefingRunsCommandsWaitsForClicksAndStartsTheOperation) {
    Fixture f;
    f.script(1, 1, {"&04", "&02最初の行", "&02二行目", "&01", "&14", "&01", "&99", "&02読まれない"});
    f.campaign.newGame();
    EXPECT_EQ(f.host.caption, "テスト");
    EXPECT_EQ(f.g.operationCount, 2);
    // Two texts in a row leave only the second in the box.
    ASSERT_TRUE(f.campaign.waiting());
    EXPECT_EQ(f.host.memo, std::vector<std::string>{"二行目"});
    EXPECT_EQ(f.g.gameMode, 1);
    EXPECT_EQ(f.host.menuMode, 1);
    f.campaign.click();
    // The strength summary replaces both texts; the sample has batteries.
    ASSERT_TRUE(f.campaign.waiting());
    ASSERT_EQ(f.host.memo.size(), 2u);
    EXPECT_EQ(f.host.memo[0].rfind("自軍戦力  艦艇 ", 0), 0u) << f.host.memo[0];
    EXPECT_NE(f.host.memo[0].find("  砲台 "), std::string::npos);
    EXPECT_EQ(f.host.memo[1].rfind("敵軍戦力  艦艇 ", 0), 0u);
    EXPECT_EQ(f.host.operationsStarted, 0);
    f.campaign.click();
    // "&99" ends the script: the record behind it is never shown.
    EXPECT_EQ(f.campaign.state(), Campaign::State::Operation);
    EXPECT_EQ(f.host.operationsStarted, 1);
    EXPECT_EQ(f.g.gameMode, 2);
    EXPECT_TRUE(f.host.shown[1]);
    const auto log = f.campaign.takeMemoLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].toUtf8(), "最初の行");
    // A click when nothing waits changes nothing.
    f.campaign.click();
    EXPECT_EQ(f.host.operationsStarted, 1);
}

TEST(Flow, StartingAtALaterBriefingRunsThatBriefingThenItsOperationAndGoesOnFromThere) {
    Fixture f(3);
    f.script(1, 1, {"&04", "&02作戦一", "&01", "&99"});
    f.script(2, 1, {"&04", "&02作戦二", "&085", "&01", "&99"});
    f.script(2, 2, {"&04", "&02後日談二", "&01", "&99"});
    f.script(3, 1, {"&04", "&02作戦三", "&01", "&99"});
    f.campaign.startAtBriefing(2);
    EXPECT_EQ(f.g.operationCount, 3);
    EXPECT_EQ(f.g.operation, 2);
    ASSERT_TRUE(f.campaign.waiting());
    EXPECT_EQ(f.host.memo, std::vector<std::string>{"作戦二"});
    EXPECT_EQ(f.g.roster[0][5].status(), 1);  // the briefing's join happened
    f.campaign.click();
    EXPECT_EQ(f.campaign.state(), Campaign::State::Operation);
    EXPECT_EQ(f.host.operationsStarted, 1);
    f.campaign.operationDecided(true);
    ASSERT_TRUE(f.campaign.waiting());
    f.campaign.click();
    ASSERT_TRUE(f.campaign.waiting());
    EXPECT_EQ(f.g.operation, 3);
    const auto log = f.campaign.takeMemoLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].toUtf8(), "後日談二");
    EXPECT_EQ(log[2].toUtf8(), "作戦三");
}

TEST(Flow, MissingScriptsAndScriptsWithoutAnEndRecordGoOnToTheirFollowUp) {
    Fixture f;
    f.script(1, 2, {"&02おわり"});  // no "&99": the end of the file ends it
    f.campaign.newGame();           // no briefing file: an empty script
    EXPECT_EQ(f.campaign.state(), Campaign::State::Operation);
    f.campaign.operationDecided(true);
    // The epilogue ran once, then the next briefing started operation 2.
    EXPECT_EQ(f.g.operation, 2);
    EXPECT_EQ(f.campaign.state(), Campaign::State::Operation);
    EXPECT_EQ(f.host.operationsStarted, 2);
    ASSERT_EQ(f.campaign.takeMemoLog().size(), 1u);
    // The second and last operation: its epilogue ends the campaign.
    f.script(2, 2, {"&06"});
    f.campaign.operationDecided(true);
    EXPECT_EQ(f.campaign.end(), Campaign::End::Complete);
    EXPECT_EQ(f.g.gameMode, 0);
}

TEST(Flow, AnEpilogueWithTheEndRecordEndsTheCampaignEvenWithMoreOperations) {
    Fixture f(3);
    f.script(1, 2, {"&04", "&02完", "&06", "&01", "&99"});
    f.campaign.newGame();
    f.campaign.operationDecided(true);
    ASSERT_TRUE(f.campaign.waiting());
    f.campaign.click();
    EXPECT_EQ(f.campaign.end(), Campaign::End::Complete);
    EXPECT_EQ(f.campaign.state(), Campaign::State::Ended);
    EXPECT_EQ(f.g.operation, 1);
    EXPECT_EQ(f.g.gameMode, 0);
    EXPECT_EQ(f.host.menuMode, 0);
    EXPECT_TRUE(f.host.shown[2]);
    EXPECT_EQ(f.host.caption, "");
    EXPECT_EQ(f.host.scenes.back(), 255);
    EXPECT_EQ(f.host.operationsStarted, 1);
}

TEST(Flow, TheLastEpilogueWithoutAnEndRecordEndsWithAMessageInsteadOfAnEmptyOperation) {
    Fixture f(1);
    f.campaign.newGame();
    f.campaign.operationDecided(true);
    EXPECT_EQ(f.campaign.end(), Campaign::End::NoOperation);
    EXPECT_EQ(f.campaign.missingOperation(), 2);
    EXPECT_EQ(f.g.operation, 1);  // never past operationCount
    ASSERT_EQ(f.host.notices.size(), 1u);
    EXPECT_NE(f.host.notices[0].find("d1_2.dat"), std::string::npos);
    EXPECT_EQ(f.g.gameMode, 0);
    EXPECT_TRUE(f.host.shown[2]);
}

// A stage file that passes the check but cannot be read when the briefing
// sets the operation up (here: grown past the size any stage file has)
// ends the campaign with the reason instead of fighting on stale units.
TEST(Flow, AStageFileThatCannotBeReadEndsTheCampaignWithTheReason) {
    Fixture f;
    f.campaign.newGame();
    ASSERT_EQ(f.host.operationsStarted, 1);
    writeBytes(f.dir / stageFileName(1, 2), std::vector<std::uint8_t>((2u << 20), 0));
    f.campaign.operationDecided(true);
    EXPECT_EQ(f.campaign.end(), Campaign::End::NoOperation);
    EXPECT_EQ(f.campaign.missingOperation(), 2);
    EXPECT_EQ(f.host.operationsStarted, 1);
    ASSERT_EQ(f.host.notices.size(), 1u);
    EXPECT_NE(f.host.notices[0].find("d1_2.dat を読めません"), std::string::npos) << f.host.notices[0];
    EXPECT_NE(f.host.notices[0].find("too large"), std::string::npos) << f.host.notices[0];
    EXPECT_EQ(f.g.gameMode, 0);
}

TEST(Flow, ALostOperationReturnsToTheTitle) {
    Fixture f;
    f.campaign.newGame();
    f.g.currentMusic = Text::fromUtf8("battle1.mid");
    f.campaign.operationDecided(false);
    EXPECT_EQ(f.campaign.end(), Campaign::End::Lost);
    EXPECT_EQ(f.g.gameMode, 0);
    EXPECT_TRUE(f.g.currentMusic.empty());
    EXPECT_GE(f.host.simulationStops, 1);
    EXPECT_TRUE(f.host.shown[2]);
    EXPECT_FALSE(f.host.shown[1]);
}

// A lost operation is fought again from the state it started with: the
// roster, the units and the generator as they were, the campaign going on.
TEST(Flow, ALostOperationRestartsFromItsStartState) {
    Fixture f;
    f.campaign.newGame();
    ASSERT_EQ(f.campaign.state(), Campaign::State::Operation);
    const std::vector<std::uint8_t> start = encodeReplayState(f.g);
    const std::uint64_t startHash = replayHash(f.g);
    // The battle goes on and is lost: ships, commanders and generator move on.
    HeadlessHost host;
    for (int t = 0; t < 400; ++t) SimulationTick(f.g, host);
    f.g.roster[0][1].status() = 0;
    f.g.gameSpeed = 3;
    ASSERT_NE(replayHash(f.g), startHash);
    Problem error;
    ASSERT_TRUE(f.campaign.restartOperation(start, &error)) << error;
    EXPECT_EQ(replayHash(f.g), startHash);
    EXPECT_EQ(f.g.gameSpeed, 3);  // the player's speed stays
    EXPECT_EQ(f.g.gameMode, kModeOperation);
    EXPECT_EQ(f.campaign.state(), Campaign::State::Operation);
    // Decided again, the campaign goes on as after any operation.
    f.campaign.operationDecided(false);
    EXPECT_EQ(f.campaign.end(), Campaign::End::Lost);

    // Bytes that do not decode, or no operation to restart, leave the state as it is.
    Fixture other;
    other.campaign.newGame();
    const std::uint64_t before = stateHash(other.g);
    std::vector<std::uint8_t> cut(start.begin(), start.begin() + 100);
    EXPECT_FALSE(other.campaign.restartOperation(cut, &error));
    EXPECT_EQ(stateHash(other.g), before);
    other.campaign.endGame();
    EXPECT_FALSE(other.campaign.restartOperation(start, &error));
    EXPECT_NE(replayHash(other.g), startHash);
}

TEST(Flow, ClosingWhileAScriptWaitsEndsItWithoutStartingTheOperation) {
    Fixture f;
    f.script(1, 1, {"&04", "&01", "&02後"});
    f.campaign.newGame();
    ASSERT_TRUE(f.campaign.waiting());
    f.campaign.abort();
    EXPECT_EQ(f.campaign.end(), Campaign::End::Aborted);
    f.campaign.click();
    EXPECT_EQ(f.host.operationsStarted, 0);
    EXPECT_TRUE(f.campaign.takeMemoLog().empty());
}

TEST(Flow, ArgumentsOfJoinsAndScenesThatAreNotNumbersAreIgnored) {
    Fixture f;
    f.script(1, 1, {"&08 5", "&08x", "&0899", "&08", "&12 1", "&12abc", "&03briefing.mid", "&13", "&09"});
    f.campaign.newGame();
    EXPECT_EQ(f.g.roster[0][5].status(), 1);
    EXPECT_EQ(f.host.scenes, (std::vector<int>{1}));
    EXPECT_EQ(f.campaign.takeMusicLog().at(0).toUtf8(), "briefing.mid");
    EXPECT_EQ(f.campaign.state(), Campaign::State::Operation);
}

TEST(Flow, TextAndClicksBringTheScenePanelBackWhenAScriptHidBothScreens) {
    Fixture f;
    f.script(1, 1, {"&05", "&02見える", "&05", "&01"});
    f.campaign.newGame();
    ASSERT_TRUE(f.campaign.waiting());
    EXPECT_TRUE(f.host.shown[2]);
    EXPECT_FALSE(f.host.clickWhileHidden);
}

TEST(Flow, OperationsAreCountedUpToTheHighestStageFileAtMostTwenty) {
    const struct {
        std::vector<int> files;
        int count;
    } cases[] = {
        {{}, 0},
        {{1, 2, 5}, 5},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}, 20}};
    for (const auto& c : cases) {
        ScratchDir dir;
        for (int k : c.files) writeBytes(dir / stageFileName(3, k), sampleBytes("d1_1.dat"));
        GameState g;
        g.scenario = 3;
        const auto before = g.random.seed;
        countOperations(g, dir.path());
        EXPECT_EQ(g.operationCount, c.count);
        // Two draws per operation's star-map point.
        Random r{before};
        for (int k = 0; k < 2 * c.count; ++k) r.advance();
        EXPECT_EQ(g.random.seed, r.seed);
    }
}

TEST(Flow, TheStrengthSummaryCapsShipsAtLeadershipAndNamesBatteriesOnlyWhenThereAreAny) {
    GameState g;
    resetUnits(g);
    g.roster[0][1].leadership() = 30;
    g.roster[1][2].leadership() = 300;
    auto place = [&](int side, int slot, int ships, int commander) {
        UnitRecord& u = g.unit(side, slot);
        u.inUse() = 1;
        u.shipCount() = static_cast<std::int16_t>(ships);
        u.commander() = static_cast<std::int16_t>(commander);
    };
    place(0, 0, 50, 1);
    place(1, 0, 120, 2);
    place(1, 1, 80, 2);
    auto lines = strengthSummary(g);
    EXPECT_EQ(lines[0].toUtf8(), "自軍戦力  艦艇 30");
    EXPECT_EQ(lines[1].toUtf8(), "敵軍戦力  艦艇 200");
    EXPECT_EQ(g.unit(0, 0).shipCount(), 30);
    place(1, 6, 1, 2);
    lines = strengthSummary(g);
    EXPECT_EQ(lines[0].toUtf8(), "自軍戦力  艦艇 30  砲台 0");
    EXPECT_EQ(lines[1].toUtf8(), "敵軍戦力  艦艇 200  砲台 1");
}
