// The rules behind the new-game dialog: seed, scenario list, points, start.
#include <gtest/gtest.h>

#include "files_test_util.h"
#include "flow/NewGame.h"

#include "state/FilesUnitStage.h"

using namespace qel;
using qel::testutil::ScratchDir;
using qel::testutil::sj;

namespace {

void writeScenario(const ScratchDir& d, int n, const char* title, std::vector<const char*> lines = {}) {
    ScenarioInfo info;
    info.title = sj(title);
    for (const char* l : lines) info.description.push_back(sj(l));
    testutil::writeBytes(d / scenarioFileName(n), encodeScenarioFile(info));
}

}  // namespace

TEST(FlowNewGame, SeedFromTheTimeOfDay) {
    // 13:45:07.89 -> low word 13*256+45, high word 7*256+89.
    EXPECT_EQ(newGameSeed(13, 45, 7, 89), (static_cast<std::uint32_t>(7 * 256 + 89) << 16) | (13 * 256 + 45));
    EXPECT_EQ(newGameSeed(0, 0, 0, 0), 0u);
    EXPECT_EQ(newGameSeed(23, 59, 59, 99), 0x3B63173Bu);
}

TEST(FlowNewGame, ScenarioListMapsPositionsToNumbers) {
    ScratchDir d;
    writeScenario(d, 1, "第一章");
    writeScenario(d, 2, "第二章");
    writeScenario(d, 5, "外伝", {"説明一", "説明二", "", "後書き"});
    std::filesystem::create_directory(d / "c7.dat");  // not a file: left out
    Diagnostics diag;
    const auto list = listScenarios(d.path(), diag);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].number, 5);
    EXPECT_EQ(list[2].title.toUtf8(), "外伝");
    EXPECT_EQ(list[0].number, 1);

    // The description runs up to and including the first empty line.
    auto text = scenarioDescription(d.path(), 5, diag);
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[1].toUtf8(), "説明二");
    EXPECT_TRUE(text[2].empty());
    // A file that ends without an empty line reads one at its end.
    writeScenario(d, 6, "題", {"一行"});
    text = scenarioDescription(d.path(), 6, diag);
    ASSERT_EQ(text.size(), 2u);
    EXPECT_TRUE(text[1].empty());
    // A missing file: nothing to show.
    EXPECT_TRUE(scenarioDescription(d.path(), 9, diag).empty());
    EXPECT_TRUE(listScenarios(d / "none", diag).empty());
}

TEST(FlowNewGame, PointsMoveBetweenPoolAndRows) {
    LastEntries e;                           // fresh: pool 4, no points
    EXPECT_FALSE(takePoint(e, kAttackRow));  // nothing to take back
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(givePoint(e, kLeadershipRow));
    EXPECT_FALSE(givePoint(e, kMobilityRow));  // the pool is empty
    EXPECT_EQ(e.pool, 0);
    EXPECT_EQ(abilityBonus(e, kLeadershipRow), 20);
    EXPECT_TRUE(takePoint(e, kLeadershipRow));
    EXPECT_TRUE(givePoint(e, kAttackRow));
    EXPECT_EQ(abilityBonus(e, kAttackRow), 2);
    EXPECT_FALSE(givePoint(e, 4));
    EXPECT_FALSE(takePoint(e, -1));
    EXPECT_EQ(e.points[0] + e.points[1] + e.points[2] + e.points[3] + e.pool, 4);
}

TEST(FlowNewGame, StartMakesThePlayersCommander) {
    struct Case {
        std::array<std::int32_t, 4> points;
        int leadership, attack, defence, mobility;
    };
    for (Case c : {Case{{4, 0, 0, 0}, 140, 4, 4, 4}, Case{{0, 4, 0, 0}, 120, 12, 4, 4},
                   Case{{1, 1, 1, 1}, 125, 6, 6, 5}}) {
        GameState g;
        g.roster[0][1].leadershipGain() = 9;
        g.unit(0, 0).inUse() = 1;
        LastEntries e;
        e.points = c.points;
        e.pool = 0;
        startNewGame(g, 5, sj("外伝"), sj("山田"), e);
        const CommanderRecord& r = g.roster[0][1];
        EXPECT_EQ(r.leadership(), c.leadership);
        EXPECT_EQ(r.attack(), c.attack);
        EXPECT_EQ(r.defence(), c.defence);
        EXPECT_EQ(r.mobility(), c.mobility);
        EXPECT_EQ(r.status(), 1);
        EXPECT_EQ(r.unitSlot(), -1);
        EXPECT_EQ(r.name.toUtf8(), "山田");
        EXPECT_EQ(g.scenario, 5);
        EXPECT_EQ(g.scenarioTitle.toUtf8(), "外伝");
        EXPECT_EQ(g.unit(0, 0).inUse(), 0);  // the units were reset
    }
}
