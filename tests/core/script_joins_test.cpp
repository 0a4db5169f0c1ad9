/*
 * Tests that a script's join records (an "&08" code followed by a roster index) mark player
 * commanders as joined, and that jumping straight to a later operation rebuilds what playing the
 * earlier ones would have left. Script files are written through the same encoder and atomic
 * writer the game uses, then applyJoinsBeforeOperation, prepareJumpToOperation or jumpToOperation
 * reads them back into a GameState. Each test works in its own temporary folder and removes it at
 * the end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "state/FilesIo.h"
#include "state/FilesUnitStage.h"
#include "state/OperationJump.h"
#include "state/ScriptJoins.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

// The string is taken as raw Shift-JIS bytes, so the "&08…" literals reach the parser exactly as
// written.
Text record(const std::string& sjis) {
    Text t;
    t.setSjis(sjis);
    return t;
}

// The ASSERT only leaves this helper on failure; the calling test keeps running, but its status
// checks then fail.
void writeScript(const fs::path& file, const std::vector<std::string>& lines) {
    ScriptRecords r;
    for (const auto& l : lines) r.push_back(record(l));
    Problem error;
    ASSERT_TRUE(writeFileAtomically(file, encodeScriptFile(r), &error)) << error;
}

}  // namespace

// Only an "&08" record with a decimal index from 1 to 20 counts; a space may come first, and 0,
// 21, a sign, other characters, four digits or a different code give no value.
TEST(ScriptJoins, ArgumentIsADecimalRosterIndex) {
    const struct {
        const char* text;
        std::optional<int> want;
    } cases[] = {{"&083", 3},
                 {"&08 12", 12},
                 {"&0820", 20},
                 {"&0821", std::nullopt},
                 {"&080", std::nullopt},
                 {"&08", std::nullopt},
                 {"&08x", std::nullopt},
                 {"&08-1", std::nullopt},
                 {"&0212", std::nullopt},
                 {"&08 1234", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(joinArgument(record(c.text)), c.want) << c.text;
}

// Preparing operation 2 applies both files of operation 1 and file 1 of operation 2, but not file
// 2 of operation 2; within a file, "&99" or an empty record stops the reading.
TEST(ScriptJoins, ReplaysBriefingsAndEarlierEpilogues) {
    fs::path dir = fs::temp_directory_path() / "qel_joins_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    writeScript(dir / "e1_1_1.dat", {"&02こんにちは", "&082", "&99", "&083"});  // 3 is after the end
    writeScript(dir / "e1_1_2.dat", {"&084"});
    writeScript(dir / "e1_2_1.dat", {"&085", "", "&086"});  // an empty record ends the script
    writeScript(dir / "e1_2_2.dat", {"&087"});              // after operation 2: not yet
    GameState g;
    g.scenario = 1;
    Diagnostics diag;
    applyJoinsBeforeOperation(g, dir, 2, diag);
    EXPECT_EQ(g.roster[0][2].status(), 1);
    EXPECT_EQ(g.roster[0][3].status(), 0);
    EXPECT_EQ(g.roster[0][4].status(), 1);
    EXPECT_EQ(g.roster[0][5].status(), 1);
    EXPECT_EQ(g.roster[0][6].status(), 0);
    EXPECT_EQ(g.roster[0][7].status(), 0);
    EXPECT_TRUE(diag.warnings.empty());
    fs::remove_all(dir);
}

// With stage files 1, 2 and 5, the count is 5. No terrain file exists for operations 2 or 3, so
// the terrain loaded from m4_1.dat stays in place.
TEST(OperationJump, TitleCountJoinsAndInheritedTerrain) {
    fs::path dir = fs::temp_directory_path() / "qel_jump_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    Problem error;
    ScenarioInfo info;
    info.title = Text::fromUtf8("試験の物語");
    ASSERT_TRUE(writeFileAtomically(dir / "c4.dat", encodeScenarioFile(info), &error));
    StageFileData stage;
    for (int k : {1, 2, 5})
        ASSERT_TRUE(writeFileAtomically(dir / stageFileName(4, k), encodeStageFile(stage), &error));
    TerrainData t1{};
    t1[0] = 3;
    ASSERT_TRUE(writeFileAtomically(dir / "m4_1.dat", encodeTerrainFile(t1), &error));
    writeScript(dir / "e4_1_2.dat", {"&089"});

    GameState g;
    g.scenario = 4;
    Diagnostics diag;
    prepareJumpToOperation(g, dir, 3, diag);
    EXPECT_EQ(g.scenarioTitle.toUtf8(), "試験の物語");
    EXPECT_EQ(g.operationCount, 5);  // the highest stage number, not the number of files
    EXPECT_EQ(g.operation, 3);
    EXPECT_EQ(g.roster[0][9].status(), 1);
    EXPECT_EQ(g.stageMap[0], 3);  // operation 3 has no terrain: operation 1's stays
    EXPECT_TRUE(diag.warnings.empty());
    fs::remove_all(dir);
}

// The one start of a later operation the window, the simulator and the
// campaign flow share: a fresh player, the unit file read, the jump prepared.
TEST(OperationJump, StartsAFreshPlayerAtTheOperation) {
    const fs::path sample = fs::path(QEL_TEST_DATA_DIR) / "sample";
    GameState g;
    g.unit(0, 3).inUse() = 1;  // left from an earlier game
    g.roster[0][1].name = Text::fromUtf8("前の司令官");
    g.roster[0][1].attack() = 99;
    Diagnostics diag;
    // The player's earlier state is thrown away: the unit flag is cleared and commander 1 goes
    // back to the default the unit file brings.
    ASSERT_TRUE(jumpToOperation(g, sample, 1, 1, diag));
    EXPECT_EQ(g.scenario, 1);
    EXPECT_EQ(g.operation, 1);
    EXPECT_EQ(g.operationCount, countStageFiles(sample, 1));
    EXPECT_GE(g.operationCount, 1);
    EXPECT_EQ(g.unit(0, 3).inUse(), 0);
    // The player's commander is the default one, kept through the unit file.
    EXPECT_EQ(g.roster[0][1].name.toUtf8(), "司令官");
    EXPECT_EQ(g.roster[0][1].attack(), 4);
    EXPECT_EQ(g.roster[0][1].leadership(), 120);

    GameState none;
    const fs::path empty = fs::temp_directory_path() / "qel_jump_empty";
    fs::remove_all(empty);
    fs::create_directories(empty);
    // With no stage files the jump fails, yet the scenario number has already been set to 3.
    EXPECT_FALSE(jumpToOperation(none, empty, 3, 2, diag));
    EXPECT_EQ(none.scenario, 3);
    EXPECT_EQ(countStageFiles(empty, 3), 0);
    fs::remove_all(empty);
}
