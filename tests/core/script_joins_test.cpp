#include <gtest/gtest.h>

#include <filesystem>

#include "state/Files.h"
#include "state/ScriptJoins.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

Text record(const std::string& sjis) {
    Text t;
    t.setSjis(sjis);
    return t;
}

void writeScript(const fs::path& file, const std::vector<std::string>& lines) {
    ScriptRecords r;
    for (const auto& l : lines) r.push_back(record(l));
    std::string error;
    ASSERT_TRUE(writeFileAtomically(file, encodeScriptFile(r), &error)) << error;
}

}  // namespace

TEST(ScriptJoins, ArgumentIsADecimalRosterIndex) {
    const struct {
        const char* text;
        std::optional<int> want;
    } cases[] = {{"&083", 3}, {"&08 12", 12}, {"&0820", 20}, {"&0821", std::nullopt}, {"&080", std::nullopt},
                 {"&08", std::nullopt}, {"&08x", std::nullopt}, {"&08-1", std::nullopt},
                 {"&0212", std::nullopt}, {"&08 1234", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(joinArgument(record(c.text)), c.want) << c.text;
}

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
