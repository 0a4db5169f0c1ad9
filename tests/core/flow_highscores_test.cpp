// The score tree and the entry of new scores into the score files.
#include <gtest/gtest.h>
#include <unistd.h>

#include "files_test_util.h"
#include "flow/HighScores.h"

#include "state/FilesUnitStage.h"

using namespace qel;
using qel::testutil::ScratchDir;
using qel::testutil::sj;

namespace {

void touch(const ScratchDir& d, const std::string& name) {
    testutil::writeBytes(d / name, {0});
}

void scoreFile(const ScratchDir& d, int scenario, int operation, std::vector<int> points) {
    ScoreTable t;
    for (int p : points) insertScore(t, sj("先人"), static_cast<std::int16_t>(p), sj("昔"));
    Problem error;
    ASSERT_TRUE(writeScoreFile(d / scoreFileName(scenario, operation), t, &error)) << error;
}

ScoreTable readBack(const ScratchDir& d, int scenario, int operation) {
    Problem error;
    auto t = readScoreFile(d / scoreFileName(scenario, operation), &error);
    EXPECT_TRUE(t.has_value()) << error;
    return t ? *t : ScoreTable{};
}

}  // namespace

TEST(FlowHighScores, FullWidthNumbers) {
    EXPECT_EQ(fullWidthNumber(3), "３");
    EXPECT_EQ(fullWidthNumber(12), "１２");
    EXPECT_EQ(fullWidthNumber(90), "９０");
}

TEST(FlowHighScores, TreeOfScenariosAndOperations) {
    ScratchDir d;
    // Scenario 3: one operation, no scenario file.
    touch(d, stageFileName(3, 1));
    scoreFile(d, 3, 1, {50});
    // Scenario 4: five operations, scores for 1 and 3, a scenario file.
    for (int j = 1; j <= 5; ++j) touch(d, stageFileName(4, j));
    scoreFile(d, 4, 1, {10});
    scoreFile(d, 4, 3, {20});
    ScenarioInfo info;
    info.title = sj("回廊戦記");
    testutil::writeBytes(d / scenarioFileName(4), encodeScenarioFile(info));
    // Scenario 5: a score only for operation 2.
    for (int j = 1; j <= 2; ++j) touch(d, stageFileName(5, j));
    scoreFile(d, 5, 2, {30});
    // Scenario 12: a score, no stage files left: one node for operation 1.
    scoreFile(d, 12, 1, {40});

    const auto tree = scoreTree(d.path());
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].text.toUtf8(), "シナリオ３");
    EXPECT_EQ(tree[0].scenario, 3);
    EXPECT_EQ(tree[0].operation, 1);
    EXPECT_TRUE(tree[0].children.empty());

    EXPECT_EQ(tree[1].text.toUtf8(), "回廊戦記");
    EXPECT_EQ(tree[1].operation, kScenarioNode);
    ASSERT_EQ(tree[1].children.size(), 2u);
    EXPECT_EQ(tree[1].children[0].text.toUtf8(), "作戦１");
    EXPECT_EQ(tree[1].children[1].text.toUtf8(), "作戦３");
    EXPECT_EQ(tree[1].children[1].scenario, 4);
    EXPECT_EQ(tree[1].children[1].operation, 3);

    EXPECT_EQ(tree[2].text.toUtf8(), "シナリオ１２");
    EXPECT_EQ(tree[2].operation, 1);
    EXPECT_TRUE(scoreTree(d / "missing").empty());
}

TEST(FlowHighScores, InsertEntersRanksAndWrites) {
    ScratchDir d;
    Problem error;
    // First win: the file is created with the entry in row 1.
    EXPECT_EQ(insertHighScore(d.path(), 2, 1, sj("山田"), 80, sj("2024/05/01 12:00:00"), &error), 1) << error;
    ScoreTable t = readBack(d, 2, 1);
    EXPECT_EQ(t[0].used, 1);
    EXPECT_EQ(t[0].points, 80);
    EXPECT_EQ(t[0].commanderName.toUtf8(), "山田");
    EXPECT_EQ(t[0].date.toUtf8(), "2024/05/01 12:00:00");
    EXPECT_EQ(t[1].used, -1);
    EXPECT_EQ(std::filesystem::file_size(d / scoreFileName(2, 1)), kScoreFileSize);

    // An equal score goes below the existing one; a negative score still
    // takes a free row.
    EXPECT_EQ(insertHighScore(d.path(), 2, 1, sj("佐藤"), 80, sj("d"), &error), 2);
    EXPECT_EQ(insertHighScore(d.path(), 2, 1, sj("鈴木"), -15, sj("d"), &error), 3);
    EXPECT_EQ(insertHighScore(d.path(), 2, 1, sj("高橋"), 90, sj("d"), &error), 1);
    EXPECT_EQ(insertHighScore(d.path(), 2, 1, sj("田中"), 0, sj("d"), &error), 4);
    t = readBack(d, 2, 1);
    EXPECT_EQ(t[2].commanderName.toUtf8(), "佐藤");
    EXPECT_EQ(t[4].points, -15);

    // A sixth, lowest score: not entered, the table stays as it was.
    Problem read;
    auto bytesBefore = readFileBytes(d / scoreFileName(2, 1), &read);
    EXPECT_EQ(insertHighScore(d.path(), 2, 1, sj("伊藤"), -20, sj("d"), &error), -1);
    EXPECT_EQ(readFileBytes(d / scoreFileName(2, 1), &read), bytesBefore);

    // Points beyond the file's range are clamped.
    EXPECT_EQ(insertHighScore(d.path(), 3, 1, sj("山田"), 100000, sj("d"), &error), 1);
    EXPECT_EQ(readBack(d, 3, 1)[0].points, 32767);
}

TEST(FlowHighScores, FailuresReportAndKeepTheOldFile) {
    ScratchDir d;
    // A folder that is a regular file: nothing can be written there.
    testutil::writeBytes(d / "plain", {1, 2, 3});
    Problem error;
    EXPECT_EQ(insertHighScore(d / "plain", 1, 1, sj("山田"), 50, sj("d"), &error), -1);
    EXPECT_FALSE(error.text().empty());
    EXPECT_EQ(std::filesystem::file_size(d / "plain"), 3u);

    // A score "file" that cannot be read is not replaced by a new table.
    std::filesystem::create_directory(d / scoreFileName(1, 1));
    error = Problem{};
    EXPECT_EQ(insertHighScore(d.path(), 1, 1, sj("山田"), 50, sj("d"), &error), -1);
    EXPECT_FALSE(error.text().empty());
    EXPECT_TRUE(std::filesystem::is_directory(d / scoreFileName(1, 1)));
}

TEST(FlowHighScores, ReadOnlyFolderKeepsTheOldTable) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    ScratchDir d;
    scoreFile(d, 1, 1, {70});
    std::filesystem::permissions(d.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    Problem error;
    EXPECT_EQ(insertHighScore(d.path(), 1, 1, sj("山田"), 90, sj("d"), &error), -1);
    EXPECT_FALSE(error.text().empty());
    std::filesystem::permissions(d.path(), std::filesystem::perms::owner_all);
    const ScoreTable t = readBack(d, 1, 1);
    EXPECT_EQ(t[0].points, 70);
    EXPECT_EQ(t[1].used, -1);
}

TEST(FlowHighScores, TableRowsShowRankAndEntriesInUse) {
    ScoreTable t;
    insertScore(t, sj("山田"), 120, sj("2024/05/01"));
    t[0].used = 4;  // the stored row number is not the rank shown
    const auto rows = scoreRows(t);
    EXPECT_EQ(rows[0].rank, "1");
    EXPECT_EQ(rows[0].name, "山田");
    EXPECT_EQ(rows[0].points, "120");
    EXPECT_EQ(rows[0].date, "2024/05/01");
    EXPECT_EQ(rows[4].rank, "5");
    EXPECT_EQ(rows[4].name, "");
    EXPECT_EQ(rows[4].points, "");
}
