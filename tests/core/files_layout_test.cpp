// Every layout written and read back byte for byte, and the fixed offsets
// and sizes of the files.
#include <gtest/gtest.h>

#include "files_test_util.h"
#include "state/ByteIO.h"
#include "state/FilesIo.h"
#include "state/FilesSmall.h"
#include "state/FilesUnitStage.h"
#include "state/Real48.h"

using namespace qel;
using namespace qel::testutil;

// Each name is a fixed prefix, the numbers in decimal joined by underscores, and the .dat suffix;
// the 12 and 10 cases show that numbers of more than one digit are written in full. The settings
// and last-entries names are fixed constants and are not built from a number.
TEST(FileNames, NumbersWithoutLeadingZeros) {
    EXPECT_EQ(scenarioFileName(1), "c1.dat");
    EXPECT_EQ(unitFileName(1), "un1.dat");
    EXPECT_EQ(terrainFileName(1, 1), "m1_1.dat");
    EXPECT_EQ(stageFileName(1, 1), "d1_1.dat");
    EXPECT_EQ(stageFileName(12, 10), "d12_10.dat");
    EXPECT_EQ(scriptFileName(1, 1, 1), "e1_1_1.dat");
    EXPECT_EQ(scriptFileName(2, 3, 2), "e2_3_2.dat");
    EXPECT_EQ(saveFileName(3), "s3.dat");
    EXPECT_EQ(scoreFileName(3, 12), "sc3_12.dat");
    EXPECT_STREQ(kSettingsFileName, "s91.dat");
    EXPECT_STREQ(kLastEntriesFileName, "s92.dat");
}

// The sample files decode without a warning and encode to the same bytes.
TEST(FileLayouts, SampleFilesRoundTripExactly) {
    Diagnostics diag;
    auto un = sampleBytes("un1.dat");
    // The size is asserted first, so a truncated sample stops the test before decoding instead of
    // showing up as a byte mismatch after encoding.
    ASSERT_EQ(un.size(), kUnitFileSize);
    EXPECT_EQ(encodeUnitFile(decodeUnitFile(un, "un1.dat", diag)), un);

    auto d = sampleBytes("d1_1.dat");
    ASSERT_EQ(d.size(), kStageFileSize);
    EXPECT_EQ(encodeStageFile(decodeStageFile(d, "d1_1.dat", diag)), d);

    auto m = sampleBytes("m1_1.dat");
    ASSERT_EQ(m.size(), kTerrainFileSize);
    EXPECT_EQ(encodeTerrainFile(decodeTerrainFile(m, "m1_1.dat", diag)), m);

    for (const char* name : {"e1_1_1.dat", "e1_1_2.dat"}) {
        auto e = sampleBytes(name);
        // Script files hold only whole 256-byte records, so the length of each sample must be a
        // multiple of 256.
        EXPECT_EQ(e.size() % 256, 0u);
        EXPECT_EQ(encodeScriptFile(decodeScriptFile(e, name, diag)), e) << name;
    }
    auto c = sampleBytes("c1.dat");
    // decodeScenarioFile takes neither a file name nor a Diagnostics, so the warning check below
    // covers only the four decoders above.
    EXPECT_EQ(encodeScenarioFile(decodeScenarioFile(c)), c);
    // One Diagnostics collects the warnings from every decode above, so this single check covers
    // all of those sample files.
    EXPECT_TRUE(diag.warnings.empty()) << diag.warnings.front();
}

TEST(FileLayouts, SampleContentsAsAuthored) {
    Diagnostics diag;
    UnitFileData u = decodeUnitFile(sampleBytes("un1.dat"), "un1.dat", diag);
    EXPECT_EQ(u.shipTypes[1].name.toUtf8(), "戦艦");
    EXPECT_EQ(u.shipTypes[1].attack(), 40);
    EXPECT_EQ(u.shipTypes[8].turnRate(), 20);
    EXPECT_EQ(u.rosters[0][1].leadership(), 120);
    EXPECT_EQ(u.rosters[0][15].status(), 0);
    EXPECT_EQ(u.rosters[1][20].name.toUtf8(), "シュルツ");

    StageFileData s = decodeStageFile(sampleBytes("d1_1.dat"), "d1_1.dat", diag);
    EXPECT_EQ(s.winByFlagship[0], 1);
    EXPECT_EQ(s.winByAllFleets[1], 1);
    EXPECT_EQ(s.winByBattery[0][1], 1);
    EXPECT_EQ(s.music.toUtf8(), "bgm1.mid");
    EXPECT_EQ(s.units[0][0].shipCount, 150);
    EXPECT_EQ(s.units[1][6].inUse, 1);
    EXPECT_EQ(s.units[1][6].commander, 5);
    EXPECT_EQ(s.units[0][9].inUse, 0);

    ScenarioInfo c = decodeScenarioFile(sampleBytes("c1.dat"));
    EXPECT_EQ(c.title.toUtf8(), "演習シナリオ");
    ASSERT_EQ(c.description.size(), 3u);
    EXPECT_TRUE(c.description[2].empty());

    TerrainData t = decodeTerrainFile(sampleBytes("m1_1.dat"), "m1_1.dat", diag);
    std::array<int, 5> kinds{};
    // Counts the map cells by terrain kind so that the next line can require each of the five
    // kinds, 0 to 4, to appear at least once in the sample.
    for (auto k : t) ++kinds[k];
    for (int k = 0; k < 5; ++k) EXPECT_GT(kinds[static_cast<size_t>(k)], 0) << "kind " << k;
    EXPECT_TRUE(diag.warnings.empty());
}

// Each field gets a distinct value, so an encoder that writes a field at the wrong offset fails
// one of the byte checks below.
TEST(FileLayouts, StageFileOffsets) {
    StageFileData d;
    d.winByFlagship = {1, 2};
    d.winByAllFleets = {3, 4};
    d.winByTime = {5, 6};
    d.timeLimit = {0x01020304, 7};
    d.winByBattery[0] = {1, 0, 0, 0, 9};
    d.winByBattery[1] = {0, 0, 8, 0, 0};
    d.music = sj("m.mid");
    d.text2 = sj("二");
    d.fleetShipType = {3, 4};
    d.batteryShipType = {5, 6};
    d.units[1][9] = {1999, 1998, 500, 359, 1, 20};
    auto b = encodeStageFile(d);
    ASSERT_EQ(b.size(), kStageFileSize);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[3], 4);
    EXPECT_EQ(b[5], 6);
    // The three flag pairs take one byte per side (bytes 0 to 5), so timeLimit[0] fills bytes 6 to
    // 9 with the low byte first: 0x01020304 puts 0x04 at 6 and 0x01 at 9.
    EXPECT_EQ(b[6], 0x04);  // little-endian 32-bit
    EXPECT_EQ(b[9], 0x01);
    // winByBattery[0] fills bytes 14 to 18 and winByBattery[1] fills 19 to 23, so the 9 lands at
    // 18 and the 8 (the third entry of side 1) lands at 21.
    EXPECT_EQ(b[14], 1);
    EXPECT_EQ(b[18], 9);
    EXPECT_EQ(b[21], 8);
    EXPECT_EQ(b[24], 5);   // music length
    EXPECT_EQ(b[280], 2);  // one double-byte character
    // music and text2 each take 256 bytes, a length byte followed by the text, so fleetShipType
    // starts at 536. The ship-type values are 16-bit, so batteryShipType[1] sits at 542.
    EXPECT_EQ(b[536], 3);
    EXPECT_EQ(b[542], 6);
    // Unit records start at 544 and are 12 bytes each (six 16-bit words), indexed by side*10+slot.
    // units[1][9] is record 19, so its first word 1999 is stored little-endian at 772 and its
    // sixth word is at 772+10.
    const std::size_t last = 544 + 19 * 12;
    EXPECT_EQ(b[last] | (b[last + 1] << 8), 1999);
    EXPECT_EQ(b[last + 10], 20);
    Diagnostics diag;
    // Decoding the encoded bytes and encoding them again shows that the decoder reads the same
    // offsets the encoder writes.
    EXPECT_EQ(encodeStageFile(decodeStageFile(b, "d.dat", diag)), b);
}

TEST(FileLayouts, UnitFileOffsets) {
    UnitFileData d;
    d.shipTypes[2].name = sj("巡洋艦");
    d.shipTypes[2].durability() = 90;
    d.rosters[1][20].portrait = 7;
    d.rosters[1][20].leadership() = 250;
    d.rosters[1][20].w[20] = -5;  // reserved words pass through
    // Ship-type records are 278 bytes: a 256-byte name followed by eleven 16-bit words. Type 2
    // starts at 278, and word 4 sits 8 bytes past the name.
    auto b = encodeUnitFile(d);
    ASSERT_EQ(b.size(), kUnitFileSize);
    EXPECT_EQ(b[278], 6);                   // name length of type 2
    EXPECT_EQ(b[278 + 256 + 8], 90);        // word 4: durability
    const std::size_t c = 8224 + 19 * 300;  // side 1, entry 20
    // Commander records are 300 bytes: a 16-bit portrait, a 256-byte name, then 21 words from
    // offset 258. Side 1 starts at 8224, so entry 20 is its record 19.
    EXPECT_EQ(b[c], 7);                     // portrait first
    EXPECT_EQ(b[c + 258 + 20], 250);        // word 10: leadership
    // -5 as a 16-bit two's complement value is 0xFFFB, stored low byte first.
    EXPECT_EQ(b[c + 298], 0xFB);            // word 20 = -5
    EXPECT_EQ(b[c + 299], 0xFF);
    Diagnostics diag;
    EXPECT_EQ(encodeUnitFile(decodeUnitFile(b, "un.dat", diag)), b);
}

TEST(FileLayouts, ScoreFileRoundTrip) {
    ScoreTable t{};
    t[0].used = 1;
    t[0].commanderName = sj("山田");
    t[0].points = -300;
    t[0].date = sj("2026/12/12 15:00:00");
    t[1].used = 3;
    t[1].points = 32767;
    auto b = encodeScoreFile(t);
    ASSERT_EQ(b.size(), kScoreFileSize);
    EXPECT_EQ(b[0], 1);
    // Score entries are 515 bytes: a used byte, a 256-byte name, 16-bit points and a 256-byte
    // date. That puts the low byte of entry 0's points at 257, entry 1 at 515 and entry 2 at 1030.
    EXPECT_EQ(b[257], static_cast<std::uint8_t>(-300 & 0xFF));
    EXPECT_EQ(b[515], 3);
    EXPECT_EQ(b[1030], 0xFF);  // empty entry: used -1
    EXPECT_EQ(encodeScoreFile(decodeScoreFile(b)), b);
    ScoreTable back = decodeScoreFile(b);
    EXPECT_EQ(back[0].points, -300);
    EXPECT_EQ(back[0].date.toUtf8(), "2026/12/12 15:00:00");
}

TEST(FileLayouts, LastEntriesAndSettingsRoundTrip) {
    LastEntries e;
    e.points = {1, 0, 2, 0};
    e.pool = 1;
    e.name = sj("東条");
    auto b = encodeLastEntries(e);
    ASSERT_EQ(b.size(), kLastEntriesFileSize);
    // The four points take 4 bytes each, so points[2] is at 8 and pool is at 16. The name's length
    // byte sits at 20 and reads 4 because the name has two double-byte characters.
    EXPECT_EQ(b[8], 2);
    EXPECT_EQ(b[16], 1);
    EXPECT_EQ(b[20], 4);
    Diagnostics diag;
    EXPECT_EQ(encodeLastEntries(decodeLastEntries(b, diag)), b);
    EXPECT_TRUE(diag.warnings.empty());

    // Settings are text: the game speed, then 1 or 0 for background music, each line ending in CR
    // LF.
    EXPECT_EQ(encodeSettings({100, true}), "100\r\n1\r\n");
    EXPECT_EQ(encodeSettings({0, false}), "0\r\n0\r\n");
    Settings s = decodeSettings(encodeSettings({1000, false}), diag);
    EXPECT_EQ(s.gameSpeed, 1000);
    EXPECT_FALSE(s.bgmEnabled);
    EXPECT_TRUE(diag.warnings.empty());
}

TEST(FileLayouts, ScriptAndScenarioTexts) {
    ScriptRecords r = {sj("&02こんにちは"), sj("&01"), sj("&99")};
    auto b = encodeScriptFile(r);
    // Each record takes a full 256 bytes however short its text is.
    ASSERT_EQ(b.size(), 3u * 256);
    Diagnostics diag;
    auto back = decodeScriptFile(b, "e.dat", diag);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_TRUE(back[0].sameText(r[0]));

    // A description without a closing empty line ends at the end of the file.
    std::string raw = "題名\r\n一行目\r\n二行目";
    // decodeScenarioFile takes file bytes, so the UTF-8 literal is converted to the file's
    // double-byte encoding first.
    auto bytes = *utf8ToSjis(raw);
    ScenarioInfo c = decodeScenarioFile({bytes.begin(), bytes.end()});
    EXPECT_EQ(c.title.toUtf8(), "題名");
    ASSERT_EQ(c.description.size(), 2u);
    EXPECT_EQ(c.description[1].toUtf8(), "二行目");
    // Lines after the first empty line are not part of the description.
    std::string raw2 = "T\r\nA\r\n\r\nB\r\n";
    ScenarioInfo c2 = decodeScenarioFile({raw2.begin(), raw2.end()});
    // The empty line that ends the description is kept as its last entry, and B, which comes after
    // it, is dropped.
    ASSERT_EQ(c2.description.size(), 2u);
    EXPECT_TRUE(c2.description[1].empty());
    // Bare LF line ends are accepted as well.
    std::string raw3 = "T\nA\n";
    // The LF after A ends the file, so the description is just A, with no empty entry appended.
    EXPECT_EQ(decodeScenarioFile({raw3.begin(), raw3.end()}).description.size(), 1u);
}

TEST(FileIo, ReadRefusesOversizedAndMissingFiles) {
    ScratchDir dir;
    Problem error;
    EXPECT_FALSE(readFileBytes(dir / "missing.dat", &error));
    EXPECT_NE(error.text().find("missing.dat"), std::string::npos);
    writeBytes(dir / "big.dat", std::vector<std::uint8_t>(2000, 1));
    // The size limit is inclusive: the same 2000-byte file is refused with a limit of 1999 and
    // read with a limit of 2000.
    EXPECT_FALSE(readFileBytes(dir / "big.dat", &error, 1999));
    EXPECT_NE(error.text().find("too large"), std::string::npos) << error;
    auto ok = readFileBytes(dir / "big.dat", &error, 2000);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->size(), 2000u);
    EXPECT_FALSE(readFileBytes(dir.path(), &error));  // a folder is not a file
}
