// Damaged files of every kind: truncated at many offsets, padded, filled
// with garbage. Each is read as far as it goes, with warnings, and whatever
// it holds ends up inside the bounds the rest of the game relies on. These
// tests also run under AddressSanitizer and UndefinedBehaviorSanitizer.
#include <gtest/gtest.h>

#include <memory>

#include "files_test_util.h"
#include "state/FilesIo.h"
#include "state/FilesSmall.h"
#include "state/FilesUnitStage.h"

using namespace qel;
using namespace qel::testutil;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes garbage(std::size_t n, std::uint32_t seed) {
    Random r;
    r.seed = seed;
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(r.next(256));
    return b;
}

// The bounds every loaded unit file must satisfy.
void expectBounded(const UnitFileData& d) {
    for (int t = 1; t <= kShipTypes; ++t) {
        const ShipType& s = d.shipTypes[static_cast<size_t>(t)];
        for (int w = 1; w <= 5; ++w) {
            EXPECT_GE(s.w[static_cast<size_t>(w)], 0);
            EXPECT_LE(s.w[static_cast<size_t>(w)], 1000);
        }
    }
    for (const auto& side : d.rosters) {
        for (int i = 1; i <= kRosterSize; ++i) {
            const CommanderRecord& c = side[static_cast<size_t>(i)];
            EXPECT_GE(c.unitSlot(), -1);
            EXPECT_LE(c.unitSlot(), 9);
            EXPECT_GE(c.fleetSlot(), 0);
            EXPECT_LE(c.fleetSlot(), 4);
            EXPECT_GE(c.status(), -1);
            EXPECT_LE(c.status(), 1);
            EXPECT_GE(c.leadership(), 0);
        }
    }
}

// The bounds every loaded stage file must satisfy.
void expectBounded(const StageFileData& d) {
    for (int s = 0; s < kSides; ++s) {
        EXPECT_GE(d.timeLimit[static_cast<size_t>(s)], 0);
        bool fleets = false, batteries = false;
        for (int j = 0; j < kSlots; ++j) {
            const StageUnitEntry& e = d.units[static_cast<size_t>(s)][static_cast<size_t>(j)];
            EXPECT_TRUE(e.inUse == 0 || e.inUse == 1);
            EXPECT_GE(e.shipCount, 0);
            EXPECT_LE(e.shipCount, 500);
            EXPECT_GE(e.commander, 0);
            EXPECT_LE(e.commander, 20);
            if (e.inUse == 1) {
                (isFleetSlot(j) ? fleets : batteries) = true;
                EXPECT_GE(e.commander, 1);
                EXPECT_GE(e.shipCount, 1);
                EXPECT_GE(e.x, 0);
                EXPECT_LE(e.x, 1999);
                EXPECT_GE(e.y, 0);
                EXPECT_LE(e.y, 1999);
                EXPECT_GE(e.heading, 0);
                EXPECT_LE(e.heading, 359);
            }
        }
        EXPECT_GE(d.fleetShipType[static_cast<size_t>(s)], fleets ? 1 : 0);
        EXPECT_LE(d.fleetShipType[static_cast<size_t>(s)], 8);
        EXPECT_GE(d.batteryShipType[static_cast<size_t>(s)], batteries ? 1 : 0);
        EXPECT_LE(d.batteryShipType[static_cast<size_t>(s)], 8);
    }
}

}  // namespace

TEST(HostileFiles, TruncatedAtManyOffsets) {
    const Bytes un = sampleBytes("un1.dat"), d = sampleBytes("d1_1.dat"), m = sampleBytes("m1_1.dat"),
                e = sampleBytes("e1_1_1.dat"), c = sampleBytes("c1.dat");
    const Bytes sc = encodeScoreFile(ScoreTable{}), s92 = encodeLastEntries(LastEntries{});
    for (std::size_t cut : {0,   1,   2,   5,   13,  24,   100,  255,  256,  257,  279,
                            440, 537, 545, 700, 783, 2000, 2224, 2500, 8224, 14223}) {
        Diagnostics diag;
        auto take = [&](const Bytes& b) {
            return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(cut, b.size())));
        };
        if (cut < un.size()) {
            expectBounded(decodeUnitFile(take(un), "un1.dat", diag));
            EXPECT_FALSE(diag.warnings.empty()) << cut;
        }
        if (cut < d.size()) {
            diag.warnings.clear();
            expectBounded(decodeStageFile(take(d), "d1_1.dat", diag));
            EXPECT_FALSE(diag.warnings.empty()) << cut;
        }
        if (cut < m.size()) {
            diag.warnings.clear();
            decodeTerrainFile(take(m), "m1_1.dat", diag);
            EXPECT_FALSE(diag.warnings.empty()) << cut;
        }
        diag.warnings.clear();
        auto records = decodeScriptFile(take(e), "e1_1_1.dat", diag);
        EXPECT_EQ(records.size(), (std::min(cut, e.size()) + 255) / 256);
        EXPECT_EQ(diag.warnings.empty(), std::min(cut, e.size()) % 256 == 0) << cut;
        decodeScenarioFile(take(c));
        decodeScoreFile(take(sc));
        decodeLastEntries(take(s92), diag);
    }
}

TEST(HostileFiles, GarbageOfEveryKind) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        Diagnostics diag;
        expectBounded(decodeUnitFile(garbage(kUnitFileSize, seed), "un1.dat", diag));
        expectBounded(decodeStageFile(garbage(kStageFileSize, seed), "d1_1.dat", diag));
        for (auto k : decodeTerrainFile(garbage(kTerrainFileSize, seed), "m1_1.dat", diag)) EXPECT_LE(k, 4);
        decodeScriptFile(garbage(1000 + seed, seed), "e1_1_1.dat", diag);
        ScenarioInfo info = decodeScenarioFile(garbage(3000, seed));
        for (const auto& t : info.description) EXPECT_LE(t.length(), 255);
        decodeScoreFile(garbage(kScoreFileSize, seed));
        LastEntries l = decodeLastEntries(garbage(kLastEntriesFileSize, seed), diag);
        EXPECT_GE(l.pool, 0);
        EXPECT_LE(l.pool, 4);
        const Bytes g = garbage(64, seed);
        Settings s = decodeSettings(std::string(g.begin(), g.end()), diag);
        EXPECT_GE(s.gameSpeed, 0);
        EXPECT_LE(s.gameSpeed, 1000);
        // Every warning names its file.
        for (const auto& w : diag.warnings) EXPECT_NE(w.find(".dat: "), std::string::npos) << w;
    }
}

TEST(HostileFiles, OversizedFilesAreReadUpToTheirLayout) {
    Bytes un = sampleBytes("un1.dat");
    un.resize(un.size() + 1000, 0xEE);
    Diagnostics diag;
    UnitFileData d = decodeUnitFile(un, "un1.dat", diag);
    ASSERT_EQ(diag.warnings.size(), 1u);
    EXPECT_NE(diag.warnings[0].find("longer"), std::string::npos);
    EXPECT_EQ(encodeUnitFile(d), sampleBytes("un1.dat"));
}

TEST(HostileFiles, LoadersSurviveDamagedCampaignFolders) {
    ScratchDir dir;
    writeBytes(dir / "un1.dat", garbage(5000, 7));
    writeBytes(dir / "d1_1.dat", garbage(300, 8));
    writeBytes(dir / "m1_1.dat", garbage(10, 9));
    auto g = std::make_unique<GameState>();
    Diagnostics diag;
    EXPECT_TRUE(readUnitFile(*g, dir.path(), diag));
    EXPECT_TRUE(readStageFiles(*g, dir.path(), diag));
    EXPECT_FALSE(diag.warnings.empty());
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kSlots; ++j) {
            const UnitRecord& u = g->unit(s, j);
            EXPECT_GE(u.shipCount(), 0);
            EXPECT_LE(u.shipCount(), 500);
            EXPECT_GE(u.commander(), 0);
            EXPECT_LE(u.commander(), 20);
        }
    }
    for (auto k : g->stageMap) EXPECT_LE(k, 4);

    // A folder where the data file's name is taken by a folder: reported, not fatal.
    ScratchDir odd;
    fs::create_directory(odd / "un1.dat");
    fs::create_directory(odd / "d1_1.dat");
    Diagnostics diag2;
    EXPECT_FALSE(readUnitFile(*g, odd.path(), diag2));
    EXPECT_FALSE(readStageFiles(*g, odd.path(), diag2));
    EXPECT_EQ(diag2.warnings.size(), 2u);
}
