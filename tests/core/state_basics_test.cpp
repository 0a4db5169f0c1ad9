/*
 * Pins the low-level state helpers against fixed values: the stored random generator's sequence
 * and its real-valued output, the six-byte real layout in both directions, CP932 text conversion
 * and its byte limits, a full unit reset, terrain lookup and the text of a problem report. Each
 * test builds its own values, so no test depends on another's state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "state/GameState.h"
#include "state/Problem.h"
#include "state/Random.h"
#include "state/Real48.h"
#include "state/Text.h"

using namespace qel;

TEST(Random, StoredSequenceFromSeedZero) {
    Random r;
    // seed: 0 -> 1 -> 134775814 -> ...
    EXPECT_EQ(r.next(100), 0);
    EXPECT_EQ(r.seed, 1u);
    EXPECT_EQ(r.next(100), static_cast<int>((134775814ull * 100) >> 32));
    std::uint32_t before = r.seed;
    // A range of 0 returns 0 but still advances the seed, so a zero range does not skip a draw in
    // the sequence.
    EXPECT_EQ(r.next(0), 0);
    EXPECT_NE(r.seed, before);
}

TEST(Random, StoredOutputsPinTheGenerator) {
    // Pinned values for seed 1.
    Random p;
    p.seed = 1;
    EXPECT_EQ(p.next(1000), 31);
    EXPECT_EQ(p.next(1000), 861);
    EXPECT_EQ(p.next(1000), 202);
}

TEST(Random, RealVariantInUnitInterval) {
    Random r;
    for (int i = 0; i < 1000; ++i) {
        double v = r.nextReal();
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
    }
    Random z;
    z.seed = 0xFFFFFFFFu;  // next seed: 0xFFFFFFFF*134775813+1 mod 2^32
    double v = z.nextReal();
    // The expected value is computed the same way: the new seed is read as a signed 32-bit number,
    // shifted up by 2^31 and divided by 2^32, which maps it into [0, 1).
    std::uint32_t s = 0xFFFFFFFFu * 134775813u + 1u;
    EXPECT_DOUBLE_EQ(v, (static_cast<double>(static_cast<std::int32_t>(s)) + 2147483648.0) / 4294967296.0);
}

TEST(Real48, KnownLayouts) {
    struct Case {
        double v;
        std::array<std::uint8_t, 6> bytes;
    } cases[] = {
        {100.0, {0x87, 0, 0, 0, 0, 0x48}}, {20.0, {0x85, 0, 0, 0, 0, 0x20}}, {1.0, {0x81, 0, 0, 0, 0, 0x00}},
        {-1.0, {0x81, 0, 0, 0, 0, 0x80}},  {0.0, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(doubleToReal48(c.v), c.bytes) << c.v;
        EXPECT_EQ(real48ToDouble(c.bytes), c.v) << c.v;
    }
    // A zero first byte reads as 0.0, whatever the other five bytes hold.
    EXPECT_EQ(real48ToDouble({0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0.0);
    // Values with no exact six-byte form must survive a round trip within a relative error of
    // 1e-11.
    for (double v : {3.14159, -87.5, 1e-10, 12345.678})
        EXPECT_NEAR(real48ToDouble(doubleToReal48(v)), v, std::fabs(v) * 1e-11);
}

TEST(Text, Cp932RoundTripAndLimits) {
    Text t = Text::fromUtf8("旗艦艦隊～①Ⅰ髙");
    EXPECT_EQ(t.toUtf8(), "旗艦艦隊～①Ⅰ髙");
    // Eight characters give a length of 16 because each one takes two bytes in CP932, and length
    // counts bytes.
    EXPECT_EQ(t.length(), 16);
    Text u;
    EXPECT_FALSE(u.setUtf8("\xF0\x9F\x98\x80"));  // an emoji has no CP932 form
    EXPECT_TRUE(u.empty());
    std::string longText(300, 'a');
    // 300 single-byte characters exceed what a Text holds, so setUtf8 refuses them.
    EXPECT_FALSE(u.setUtf8(longText));
    // setSjis shortens instead of refusing: the two-byte character would need bytes 255 and 256,
    // so it is dropped whole and 254 bytes remain.
    u.setSjis(std::string(254, 'a') + "\x88\x9F");  // a double-byte char crossing 255
    EXPECT_EQ(u.length(), 254);
}

TEST(GameState, ResetUnitsEmptiesEverything) {
    GameState g;
    // One slot's in-use flag, a ship word and an order entry are changed, so the reset has
    // something to undo.
    g.unit(1, 3).inUse() = 1;
    g.unit(1, 3).ships[7].x() = 5;
    g.unit(1, 3).order[2] = 9;
    resetUnits(g);
    for (int s = 0; s < kSides; ++s)
        for (int j = 0; j < kSlots; ++j) {
            const UnitRecord& u = g.unit(s, j);
            EXPECT_EQ(u.inUse(), 0);
            EXPECT_EQ(u.shipCount(), 0);
            EXPECT_EQ(u.target(), -1);
            // The loop includes index kMaxShips: order must hold 0..kMaxShips in sequence, and
            // every word of every ship must be zero.
            for (int k = 0; k <= kMaxShips; ++k) {
                ASSERT_EQ(u.order[static_cast<size_t>(k)], k);
                for (int w = 0; w < 41; ++w) ASSERT_EQ(u.ships[static_cast<size_t>(k)].word(w), 0);
            }
            EXPECT_EQ(u.name.toUtf8(), kSlotNames[j]);
        }
    EXPECT_EQ(g.simPhases, (std::array<std::uint8_t, 9>{1, 0, 0, 1, 0, 0, 1, 0, 0}));
}

TEST(GameState, TerrainCells) {
    GameState g;
    g.stageMap[399] = 4;
    g.stageMap[40] = 3;
    // These two probes touch opposite corners of the map, and they pin which stageMap indices
    // terrainAt reads for them.
    EXPECT_EQ(terrainAt(g, 1999, 0), 4);
    EXPECT_EQ(terrainAt(g, 150, 1999), 3);
}

// The one text of a problem for each kind of place it can have.
TEST(Problem, TextNamesTheFileAndThePlace) {
    struct Case {
        Problem problem;
        const char* text;
    };
    const Case cases[] = {
        {{"s1.dat", "unit[0][3].shipCount", 0, 0, "600 is outside 0..500"},
         "s1.dat: unit[0][3].shipCount: 600 is outside 0..500"},
        {{"/x/c1.dat", {}, 0, 0, "file not found"}, "/x/c1.dat: file not found"},
        {{{}, {}, 0, 0, "short"}, "short"},
        {{"scenario1/operation2.toml", {}, 7, 12, "'x' = 3000 is outside 0..2000"},
         "scenario1/operation2.toml:7:12: 'x' = 3000 is outside 0..2000"},
        {{"scenario1/operation2.toml", {}, 7, 0, "bad"}, "scenario1/operation2.toml:7: bad"},
        {{"src/scenario2", {}, Problem::kWholeFile, 0, "missing"}, "src/scenario2:0: missing"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.problem.text(), c.text);
}
