// Loading the unit file and the stage files into the game state.
#include <gtest/gtest.h>

#include <memory>

#include "files_test_util.h"
#include "state/FilesIo.h"
#include "state/FilesUnitStage.h"

using namespace qel;
using namespace qel::testutil;

namespace {

// The player's commander as the new-game dialog leaves it.
void makePlayer(GameState& g) {
    // The player occupies roster[0][1]; the read tests expect this record to keep these values
    // except w[0] and portrait.
    CommanderRecord& p = g.roster[0][1];
    p.name = sj("新田　勇");
    p.attack() = 12;
    p.defence() = 6;
    p.mobility() = 5;
    p.leadership() = 140;
    p.unitSlot() = -1;
    p.fleetSlot() = 0;
    p.status() = 1;
    p.w[0] = 111;    // word 0 comes from the file
    p.w[20] = 222;   // the last reserved word stays the player's
    p.portrait = 9;  // the portrait comes from the file
}

}  // namespace

// After the read, the player's name, stats, status, slots and w[20] survive. Only w[0] and
// portrait take the file's values, both 0 in the sample. All other commanders and ship types come
// from the file.
TEST(ReadUnitFile, KeepsThePlayersCommander) {
    ScratchDir dir;
    fs::copy_file(sampleDir() / "un1.dat", dir / "un1.dat");
    auto g = std::make_unique<GameState>();
    g->scenario = 1;
    makePlayer(*g);
    Diagnostics diag;
    ASSERT_TRUE(readUnitFile(*g, dir.path(), diag));
    EXPECT_TRUE(diag.warnings.empty());
    const CommanderRecord& p = g->roster[0][1];
    EXPECT_EQ(p.name.toUtf8(), "新田　勇");
    EXPECT_EQ(p.attack(), 12);
    EXPECT_EQ(p.defence(), 6);
    EXPECT_EQ(p.mobility(), 5);
    EXPECT_EQ(p.leadership(), 140);
    EXPECT_EQ(p.status(), 1);
    EXPECT_EQ(p.unitSlot(), -1);
    EXPECT_EQ(p.w[20], 222);
    EXPECT_EQ(p.w[0], 0);      // from the file
    EXPECT_EQ(p.portrait, 0);  // from the file
    // Everything else comes from the file.
    EXPECT_EQ(g->roster[0][2].name.toUtf8(), "東条　進");
    EXPECT_EQ(g->roster[1][1].name.toUtf8(), "ヴァルト");
    EXPECT_EQ(g->shipTypes[3].name.toUtf8(), "駆逐艦");
    EXPECT_EQ(g->shipTypes[3].mobility(), 8);
}

// The same Diagnostics is reused across both reads. The written un3.dat is default data except
// ship type 1's name, which is what shows it took precedence.
TEST(ReadUnitFile, FallsBackToUnitFileZero) {
    ScratchDir dir;
    // un3.dat is absent; un0.dat holds the units.
    fs::copy_file(sampleDir() / "un1.dat", dir / "un0.dat");
    auto g = std::make_unique<GameState>();
    g->scenario = 3;
    makePlayer(*g);
    Diagnostics diag;
    ASSERT_TRUE(readUnitFile(*g, dir.path(), diag));
    EXPECT_EQ(g->shipTypes[1].name.toUtf8(), "戦艦");
    EXPECT_EQ(g->roster[0][1].name.toUtf8(), "新田　勇");

    // The scenario's own file wins over un0.dat.
    UnitFileData own;
    own.shipTypes[1].name = sj("独自艦");
    writeBytes(dir / "un3.dat", encodeUnitFile(own));
    ASSERT_TRUE(readUnitFile(*g, dir.path(), diag));
    EXPECT_EQ(g->shipTypes[1].name.toUtf8(), "独自艦");
}

// With neither file present the call returns false. Nothing is reset, not even the player's
// file-owned fields w[0] and portrait.
TEST(ReadUnitFile, NeitherFileLeavesTablesAsTheyWere) {
    ScratchDir dir;
    auto g = std::make_unique<GameState>();
    g->scenario = 2;
    makePlayer(*g);
    g->shipTypes[4].name = sj("旧型");
    g->roster[1][7].leadership() = 77;
    Diagnostics diag;
    EXPECT_FALSE(readUnitFile(*g, dir.path(), diag));
    EXPECT_EQ(g->shipTypes[4].name.toUtf8(), "旧型");
    EXPECT_EQ(g->roster[1][7].leadership(), 77);
    EXPECT_EQ(g->roster[0][1].w[0], 111);
    EXPECT_EQ(g->roster[0][1].portrait, 9);
}

TEST(ReadUnitFile, ShortFileReadsAsFarAsItGoes) {
    ScratchDir dir;
    auto bytes = sampleBytes("un1.dat");
    // Truncated to 3134 bytes, which ends inside the commander records. The expectations require
    // the ship types and roster[0][3]'s name to be read, later commanders to stay empty, and a
    // warning naming un1.dat.
    bytes.resize(2224 + 300 * 3 + 10);  // ship types and two and a bit commanders
    writeBytes(dir / "un1.dat", bytes);
    auto g = std::make_unique<GameState>();
    makePlayer(*g);
    Diagnostics diag;
    ASSERT_TRUE(readUnitFile(*g, dir.path(), diag));
    ASSERT_FALSE(diag.warnings.empty());
    EXPECT_NE(diag.warnings[0].text().find("un1.dat"), std::string::npos);
    EXPECT_EQ(g->shipTypes[8].name.toUtf8(), "哨戒艦");
    EXPECT_EQ(g->roster[0][3].name.toUtf8(), "北村　剛");
    EXPECT_TRUE(g->roster[0][5].name.empty());
    EXPECT_TRUE(g->roster[1][1].name.empty());
    EXPECT_EQ(g->roster[0][1].name.toUtf8(), "新田　勇");
}

// Without a terrain file the sampled map cells keep 3. The destroyed flags and the operation time
// are reset to 0. Win conditions, music, texts, ship types and units come from d1_1.dat. A slot
// the stage file leaves out is cleared, not kept.
TEST(ReadStageFiles, FiveSteps) {
    ScratchDir dir;
    fs::copy_file(sampleDir() / "d1_1.dat", dir / "d1_1.dat");
    auto g = std::make_unique<GameState>();
    g->scenario = 1;
    g->operation = 1;
    g->stageMap.fill(3);  // no terrain file: the grid stays
    g->flagshipDestroyed = {1, 1};
    g->batteryTargetDestroyed = {1, 1};
    g->allFleetsDestroyed = {1, 1};
    g->operationTime = 999;
    g->unit(0, 9).inUse() = 1;  // the stage file leaves slot 9 out
    Diagnostics diag;
    ASSERT_TRUE(readStageFiles(*g, dir.path(), diag));
    EXPECT_TRUE(diag.warnings.empty());
    EXPECT_EQ(g->stageMap[0], 3);
    EXPECT_EQ(g->stageMap[440], 3);
    EXPECT_EQ(g->flagshipDestroyed, (PerSide<std::uint8_t>{0, 0}));
    EXPECT_EQ(g->batteryTargetDestroyed, (PerSide<std::uint8_t>{0, 0}));
    EXPECT_EQ(g->allFleetsDestroyed, (PerSide<std::uint8_t>{0, 0}));
    EXPECT_EQ(g->operationTime, 0);
    EXPECT_EQ(g->winByFlagship[0], 1);
    EXPECT_EQ(g->winByAllFleets[1], 1);
    EXPECT_EQ(g->winByBattery[0][1], 1);
    EXPECT_EQ(g->stageMusic.toUtf8(), "bgm1.mid");
    EXPECT_EQ(g->stageText2.toUtf8(), "演習宙域");
    EXPECT_EQ(g->fleetShipType[1], 2);
    EXPECT_EQ(g->batteryShipType[0], 7);
    const UnitRecord& f = g->unit(0, 0);
    EXPECT_EQ(f.x(), 600);
    EXPECT_EQ(f.y(), 1000);
    EXPECT_EQ(f.shipCount(), 150);
    EXPECT_EQ(f.heading(), 270);
    EXPECT_EQ(f.inUse(), 1);
    EXPECT_EQ(f.commander(), 1);
    EXPECT_EQ(g->unit(1, 6).commander(), 5);
    EXPECT_EQ(g->unit(0, 9).inUse(), 0);

    // With the terrain file the grid is replaced.
    fs::copy_file(sampleDir() / "m1_1.dat", dir / "m1_1.dat");
    // The same GameState is read again, so the changed cells prove the terrain file replaced the
    // earlier fill.
    ASSERT_TRUE(readStageFiles(*g, dir.path(), diag));
    EXPECT_EQ(g->stageMap[0], 0);
    EXPECT_EQ(g->stageMap[9 * 21 + 3], 1);
    EXPECT_EQ(terrainAt(*g, 1550, 1999), 0);
}

// The terrain is applied before the stage file is looked for. A missing stage file therefore
// returns false with the new terrain in place and every other field untouched.
TEST(ReadStageFiles, MissingStageFileStopsAfterTheTerrain) {
    ScratchDir dir;
    fs::copy_file(sampleDir() / "m1_1.dat", dir / "m1_1.dat");
    auto g = std::make_unique<GameState>();
    g->operationTime = 55;
    g->flagshipDestroyed = {1, 0};
    g->unit(1, 3).x() = 1234;
    Diagnostics diag;
    EXPECT_FALSE(readStageFiles(*g, dir.path(), diag));
    EXPECT_EQ(g->stageMap[9 * 21 + 3], 1);  // terrain read
    EXPECT_EQ(g->operationTime, 55);        // nothing else
    EXPECT_EQ(g->flagshipDestroyed[0], 1);
    EXPECT_EQ(g->unit(1, 3).x(), 1234);
}

// Out-of-range stage values are clamped or take the unit out of play, each
// with a warning naming the file and the field.
TEST(ReadStageFiles, HostileValuesAreBounded) {
    Diagnostics diag;
    // The sample decodes cleanly, so every warning counted below comes from the second decode.
    StageFileData d = decodeStageFile(sampleBytes("d1_1.dat"), "d1_1.dat", diag);
    ASSERT_TRUE(diag.warnings.empty());
    d.timeLimit = {-5, 2000000000};
    // Fields go in the order x, y, shipCount, heading, inUse, commander, as the expectations read
    // them. Heading 725 comes back as 5 and -90 as 270, so headings wrap by 360 while positions
    // and counts clamp.
    d.units[0][0] = {-40, 2500, 9000, 725, 1, 1};
    d.units[0][1].commander = 21;            // in play with no valid commander
    d.units[0][2] = {100, 100, 0, 0, 1, 4};  // in play with no ships
    d.units[0][3] = {0, 0, -3, 0, 7, 99};    // inUse 7, out of play
    d.units[1][0].heading = -90;
    d.fleetShipType = {9, 0};  // fleets in play need 1..8
    d.batteryShipType = {-1, 12};
    // Decoding under the name d9_9.dat lets each warning be matched to this pass by its prefix.
    StageFileData c = decodeStageFile(encodeStageFile(d), "d9_9.dat", diag);
    EXPECT_EQ(c.timeLimit[0], 0);
    EXPECT_EQ(c.timeLimit[1], 1000000000);
    EXPECT_EQ(c.units[0][0].x, 0);
    EXPECT_EQ(c.units[0][0].y, 1999);
    EXPECT_EQ(c.units[0][0].shipCount, 500);
    EXPECT_EQ(c.units[0][0].heading, 5);
    EXPECT_EQ(c.units[0][1].inUse, 0);
    EXPECT_EQ(c.units[0][1].commander, 0);
    EXPECT_EQ(c.units[0][2].inUse, 0);
    EXPECT_EQ(c.units[0][3].inUse, 0);
    EXPECT_EQ(c.units[0][3].shipCount, 0);
    EXPECT_EQ(c.units[0][3].commander, 0);
    EXPECT_EQ(c.units[1][0].heading, 270);
    EXPECT_EQ(c.fleetShipType[0], 1);
    EXPECT_EQ(c.fleetShipType[1], 1);
    EXPECT_EQ(c.batteryShipType[0], 1);
    EXPECT_EQ(c.batteryShipType[1], 1);
    // Each listed field needs a warning that starts with the file name and contains ": field:".
    // unit[0][2] is reported under shipCount, not under inUse.
    for (const char* field :
         {"timeLimit[0]", "timeLimit[1]", "unit[0][0].x", "unit[0][0].y", "unit[0][0].shipCount",
          "unit[0][0].heading", "unit[0][1].commander", "unit[0][2].shipCount", "unit[0][3].inUse",
          "unit[0][3].commander", "unit[1][0].heading", "fleetShipType[0]", "fleetShipType[1]",
          "batteryShipType[0]", "batteryShipType[1]"}) {
        bool found = false;
        for (const auto& w : diag.warnings)
            found = found || (w.text().rfind("d9_9.dat: ", 0) == 0 &&
                              w.text().find(std::string(": ") + field + ":") != std::string::npos);
        EXPECT_TRUE(found) << field;
    }
}

// Six out-of-range values come back clamped or reset. Attack -7 becomes 0 and durability 30000
// becomes 1000. unitSlot 10 becomes -1 and fleetSlot -2 becomes 0. status 5 and leadership -100
// both become 0.
TEST(ReadUnitFile, HostileValuesAreBounded) {
    UnitFileData d;
    d.shipTypes[2].attack() = -7;
    d.shipTypes[2].durability() = 30000;
    d.rosters[0][4].unitSlot() = 10;
    d.rosters[0][4].fleetSlot() = -2;
    d.rosters[1][9].status() = 5;
    d.rosters[1][9].leadership() = -100;
    Diagnostics diag;
    UnitFileData c = decodeUnitFile(encodeUnitFile(d), "un5.dat", diag);
    EXPECT_EQ(c.shipTypes[2].attack(), 0);
    EXPECT_EQ(c.shipTypes[2].durability(), 1000);
    EXPECT_EQ(c.rosters[0][4].unitSlot(), -1);
    EXPECT_EQ(c.rosters[0][4].fleetSlot(), 0);
    EXPECT_EQ(c.rosters[1][9].status(), 0);
    EXPECT_EQ(c.rosters[1][9].leadership(), 0);
    // Exactly six means the default-constructed rest of the data decodes without warnings.
    EXPECT_EQ(diag.warnings.size(), 6u);
    for (const auto& w : diag.warnings) EXPECT_EQ(w.text().rfind("un5.dat: ", 0), 0u) << w;
}

// Kind 2 is kept, while 5 and 255 both become 0. One warning, naming cell 17, covers both bad
// cells.
TEST(TerrainFile, UnknownKindsBecomeOpenSpace) {
    std::vector<std::uint8_t> b(kTerrainFileSize, 2);
    b[17] = 5;
    b[300] = 255;
    Diagnostics diag;
    TerrainData t = decodeTerrainFile(b, "m1_2.dat", diag);
    EXPECT_EQ(t[17], 0);
    EXPECT_EQ(t[300], 0);
    EXPECT_EQ(t[18], 2);
    ASSERT_EQ(diag.warnings.size(), 1u);
    EXPECT_NE(diag.warnings[0].text().find("m1_2.dat: cell[17]"), std::string::npos) << diag.warnings[0];
}
