// Rules that several parts of the game share, one table each: the scenario
// and operation numbers, the script commands, a new commander's abilities,
// the leadership cap, the Shift-JIS lead bytes, the front arc and weapon
// ranges, a battery's remaining durability and the caption's brackets.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "files_test_util.h"
#include "flow/Campaign.h"
#include "flow/HighScores.h"
#include "flow/NewGame.h"
#include "sim/Fire.h"
#include "sim/Values.h"
#include "state/FilesIo.h"
#include "state/FilesSmall.h"
#include "state/FilesUnitStage.h"
#include "state/OperationJump.h"
#include "state/ScriptCommands.h"
#include "state/ScriptJoins.h"
#include "state/StageSetup.h"
#include "state/Text.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

void touch(const fs::path& p, const std::string& bytes = "x") {
    std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace

// Scenarios 1..99 and operations 1..99 (at most 20 counted) are what every
// lister of a game folder finds: the new-game list, the high-score tree and
// the operation count.
TEST(SharedRules, ScenarioAndOperationNumbers) {
    testutil::ScratchDir scratch;
    const fs::path& dir = scratch.path();
    Problem error;
    for (int n : {0, 1, 99, 100}) {
        ScenarioInfo info;
        info.title = Text::fromUtf8(std::to_string(n));
        ASSERT_TRUE(writeFileAtomically(dir / scenarioFileName(n), encodeScenarioFile(info), &error)) << error;
        ASSERT_TRUE(writeFileAtomically(dir / scoreFileName(n, 1), encodeScoreFile(ScoreTable{}), &error)) << error;
    }
    Diagnostics diag;
    std::vector<int> listed;
    for (const ScenarioEntry& e : listScenarios(dir, diag)) listed.push_back(e.number);
    EXPECT_EQ(listed, (std::vector<int>{1, 99}));
    std::vector<int> scored;
    for (const ScoreTreeNode& node : scoreTree(dir)) scored.push_back(node.scenario);
    EXPECT_EQ(scored, (std::vector<int>{1, 99}));

    struct Case {
        std::vector<int> stages;
        int count;
    } stageCases[] = {{{}, 0}, {{0}, 0}, {{1}, 1}, {{1, 2, 3}, 3}, {{1, 7}, 7}, {{30}, 20}, {{99}, 20}, {{100}, 0}};
    for (const Case& c : stageCases) {
        testutil::ScratchDir d;
        for (int k : c.stages) touch(d / stageFileName(5, k));
        EXPECT_EQ(countStageFiles(d.path(), 5), c.count) << c.stages.size();
    }
}

// One table of script commands for the flow, check and the join scan: a
// record's command is its first three bytes.
TEST(SharedRules, ScriptCommands) {
    struct Case {
        const char* record;
        ScriptCommand command;
        const char* argument;
    } cases[] = {
        {"&01", ScriptCommand::WaitForClick, ""},    {"&02text", ScriptCommand::WriteText, "text"},
        {"&03m.mid", ScriptCommand::SetMusic, "m.mid"}, {"&04", ScriptCommand::ShowScene, ""},
        {"&05", ScriptCommand::HideScreens, ""},     {"&06", ScriptCommand::EndCampaign, ""},
        {"&07", ScriptCommand::ClearPicture, ""},    {"&083", ScriptCommand::Join, "3"},
        {"&10a", ScriptCommand::PictureLeft, "a"},   {"&11b", ScriptCommand::PictureRight, "b"},
        {"&122", ScriptCommand::SetScene, "2"},      {"&14", ScriptCommand::WriteStrength, ""},
        {"&99", ScriptCommand::EndScript, ""},       {"&09", ScriptCommand::Unknown, ""},
        {"&13", ScriptCommand::Unknown, ""},         {"&0", ScriptCommand::Unknown, ""},
        {"", ScriptCommand::Unknown, ""},            {" &01", ScriptCommand::Unknown, "1"},
        {"&013", ScriptCommand::WaitForClick, "3"},  {"&9", ScriptCommand::Unknown, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scriptCommandOf(c.record), c.command) << c.record;
        EXPECT_EQ(scriptArgument(c.record), c.argument) << c.record;
        if (c.command != ScriptCommand::Unknown) {
            EXPECT_EQ(scriptCommandOf(scriptCommandCode(c.command)), c.command);
        }
    }
    EXPECT_EQ(scriptCommandCode(ScriptCommand::Unknown), "");
    EXPECT_EQ(knownScriptCommands(), "&01..&08, &10, &11, &12, &14, &99");

    // The join scan stops at the end command as the flow does.
    testutil::ScratchDir dir;
    ScriptRecords script;
    for (const char* r : {"&082", "&99", "&083"}) script.push_back(Text::fromUtf8(r));
    Problem error;
    ASSERT_TRUE(writeFileAtomically(dir / "e.dat", encodeScriptFile(script), &error)) << error;
    GameState g;
    Diagnostics diag;
    EXPECT_EQ(applyScriptJoins(g, dir / "e.dat", diag), 1);
    EXPECT_EQ(g.roster[0][2].status(), 1);
    EXPECT_EQ(g.roster[0][3].status(), 0);
}

// A new commander: base abilities plus the bonus points, as the new-game
// dialog shows them (abilityBonus) and the start button sets them.
TEST(SharedRules, NewCommanderAbilities) {
    struct Case {
        Abilities points, expected;
    } cases[] = {{{0, 0, 0, 0}, {120, 4, 4, 4}},
                 {{4, 0, 0, 0}, {140, 4, 4, 4}},
                 {{0, 4, 0, 0}, {120, 12, 4, 4}},
                 {{0, 0, 4, 0}, {120, 4, 12, 4}},
                 {{0, 0, 0, 4}, {120, 4, 4, 8}},
                 {{1, 1, 1, 1}, {125, 6, 6, 5}}};
    for (const Case& c : cases) {
        GameState g;
        LastEntries e;
        e.points = {c.points[0], c.points[1], c.points[2], c.points[3]};
        startNewGame(g, 1, Text{}, Text::fromUtf8("司令官"), e);
        const CommanderRecord& r = g.roster[0][1];
        const Abilities got{r.leadership(), r.attack(), r.defence(), r.mobility()};
        EXPECT_EQ(got, c.expected) << c.points[0] << c.points[1] << c.points[2] << c.points[3];
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(kBaseAbility[static_cast<size_t>(row)] + abilityBonus(e, row),
                      c.expected[static_cast<size_t>(row)]);
        EXPECT_EQ(r.status(), 1);
        EXPECT_EQ(r.unitSlot(), -1);
    }
}

// The leadership cap, the same in the stage set-up and in the briefing's
// strength summary.
TEST(SharedRules, LeadershipCap) {
    struct Case {
        int leadership, ships, commander, expected;
    } cases[] = {{100, 50, 2, 50}, {30, 50, 2, 30}, {50, 50, 2, 50}, {0, 50, 2, 0},
                 {-5, 50, 2, 0},   {30, 50, 0, 50}, {30, 50, 21, 50}, {600, 500, 20, 500}};
    for (const Case& c : cases) {
        auto g = std::make_unique<GameState>();
        g->roster[1][static_cast<size_t>(std::clamp(c.commander, 0, kRosterSize))].leadership() =
            static_cast<std::int16_t>(c.leadership);
        UnitRecord& u = g->unit(1, 1);
        u.inUse() = 1;
        u.shipCount() = static_cast<std::int16_t>(c.ships);
        u.commander() = static_cast<std::int16_t>(c.commander);
        auto summary = std::make_unique<GameState>(*g);
        capShipsToLeadership(*g, 1, u);
        EXPECT_EQ(u.shipCount(), c.expected) << c.leadership << " " << c.ships << " " << c.commander;
        strengthSummary(*summary);
        EXPECT_EQ(summary->unit(1, 1).shipCount(), c.expected) << c.leadership << " " << c.ships;
    }
}

TEST(SharedRules, ShiftJisLeadBytes) {
    struct Case {
        unsigned char byte;
        bool lead;
    } cases[] = {{0x00, false}, {0x41, false}, {0x7F, false}, {0x80, false}, {0x81, true},
                 {0x9F, true},  {0xA0, false}, {0xA1, false}, {0xDF, false}, {0xE0, true},
                 {0xFC, true},  {0xFD, false}, {0xFF, false}};
    for (const Case& c : cases) EXPECT_EQ(isSjisLeadByte(c.byte), c.lead) << int(c.byte);
    // The 255-byte cut of a text keeps a two-byte character whole.
    Text t;
    std::string raw(254, 'a');
    raw.append("\x82\xA0");
    t.setSjis(raw);
    EXPECT_EQ(t.length(), 254);
}

// The front arc (fleets engage there; the computer's fleets look there for
// the enemy to engage) and the weapon ranges.
TEST(SharedRules, FrontArcAndRanges) {
    struct Case {
        int heading;
        double bearingDeg;
        bool ahead;
    } cases[] = {{0, 0, true},     {0, 89, true},    {0, 90, false},  {0, 180, false}, {0, 271, true},
                 {0, 270, false},  {90, 170, true},  {90, 0, false},  {359, 10, true}, {180, 95, true},
                 {180, 269, true}, {180, 270, false}};
    for (const Case& c : cases) {
        const double beta = radiansOf(c.bearingDeg);
        EXPECT_EQ(inFrontArc(c.heading, beta), c.ahead) << c.heading << " " << c.bearingDeg;
        EXPECT_EQ(inFiringArc(1, c.heading, beta), c.ahead);
        EXPECT_TRUE(inFiringArc(5, c.heading, beta));
    }
    for (int slot = 0; slot < kSlots; ++slot) EXPECT_EQ(rangeOf(slot), slot < kFleetSlots ? 280 : 600) << slot;
}

// A battery's remaining durability as the information panel and the map show it.
TEST(SharedRules, RemainingDurability) {
    struct Case {
        int shipCount;
        std::vector<int> durabilities;  // of ships 1..
        long expected;
    } cases[] = {{0, {}, 0},          {3, {10, 20, 30}, 60}, {2, {10, 20, 30}, 30},
                 {2, {-50, 20}, 0},   {-1, {10}, 0},         {600, std::vector<int>(500, 2), 1000}};
    for (const Case& c : cases) {
        auto g = std::make_unique<GameState>();
        UnitRecord& u = g->unit(0, 6);
        u.shipCount() = static_cast<std::int16_t>(c.shipCount);
        for (std::size_t k = 0; k < c.durabilities.size(); ++k)
            u.shipAt(static_cast<int>(k) + 1).durability() = static_cast<std::int16_t>(c.durabilities[k]);
        EXPECT_EQ(remainingDurability(u), c.expected) << c.shipCount;
    }
}

TEST(SharedRules, CaptionBrackets) {
    EXPECT_EQ(scenarioCaption(Text{}), "");
    EXPECT_EQ(scenarioCaption(Text::fromUtf8("辺境の戦い")), "［辺境の戦い］");
    EXPECT_EQ(captionLabel("リプレイ"), "［リプレイ］");
}
