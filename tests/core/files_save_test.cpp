// Save files: the layout, a populated state read back field by field, the
// verification that refuses a damaged file without touching the state, and
// the atomic write that never destroys the old file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <memory>

#include "files_test_util.h"
#include "state/FilesIo.h"
#include "state/FilesSave.h"
#include "state/FilesSmall.h"
#include "state/Real48.h"

using namespace qel;
using namespace qel::testutil;

namespace {

// Offsets of the save layout (unit block words and ship words by their
// index in the record arrays).
std::size_t shipOff(int s, int j, int k, int word) {
    // The ship area holds 20 units × 500 ships × 82 bytes (41 words). Ships are numbered from 1,
    // hence k-1, and the area ends at 820000. Example: shipOff(0,0,5,15) is 4*82+30 = 358.
    return static_cast<std::size_t>(((s * 10 + j) * 500 + (k - 1)) * 82 + word * 2);
}
std::size_t blockOff(int s, int j, int idx) {
    // The 20 unit blocks are 82 bytes each, starting at 820000 and ending at 821640, where the
    // order arrays begin.
    return static_cast<std::size_t>(820000 + (s * 10 + j) * 82 + idx * 2);
}
std::size_t orderOff(int s, int j, int k) {
    // Each order array holds 501 words (1002 bytes) indexed 0 to 500; the 20 arrays end at 841680.
    return static_cast<std::size_t>(821640 + (s * 10 + j) * 1002 + k * 2);
}
std::size_t rosterWordOff(int s, int i, int word) {
    // Roster records are 300 bytes, 20 per side, numbered from 1, with their words starting at
    // 258. The 40 records end at 853680, where the globals begin.
    return static_cast<std::size_t>(841680 + (s * 20 + i - 1) * 300 + 258 + word * 2);
}

// Writes v as 16 bits, low byte first. A negative value is stored as two's complement, so -30
// becomes 0xE2 then 0xFF.
void put16(std::vector<std::uint8_t>& b, std::size_t off, int v) {
    b[off] = static_cast<std::uint8_t>(v & 0xFF);
    b[off + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// Lists ship k at position pos of the order and fills all 41 words with values derived from seed,
// so a misplaced word shows up in the comparison. It then sets the fields the verification checks
// to valid values, with headings reduced modulo 360.
void putShip(UnitRecord& u, int k, int pos, int type, int seed) {
    u.order[static_cast<size_t>(pos)] = static_cast<std::int16_t>(k);
    ShipRecord& s = u.ships[static_cast<size_t>(k)];
    for (int w = 0; w < 41; ++w) s.w[static_cast<size_t>(w)] = static_cast<std::int16_t>(seed * 41 + w);
    s.alive() = 1;
    s.shotPending() = 0;
    s.type() = static_cast<std::int16_t>(type);
    s.heading() = static_cast<std::int16_t>((seed * 7) % 360);
    s.stationHeading() = static_cast<std::int16_t>((seed * 11) % 360);
    s.relativeHeading() = static_cast<std::int16_t>((seed * 13) % 360);
}

// A state in the middle of an operation: units of both sides in play with
// shuffled formation orders, a shot in flight, grown commanders, globals.
void populate(GameState& g) {
    g.scenario = 4;
    g.operation = 2;
    g.operationCount = 3;
    // gameMode must be operation here; saves in the title or story modes are refused on load.
    g.gameMode = kModeOperation;
    g.scenarioTitle = sj("演習シナリオ");
    g.stageMusic = sj("bgm2.mid");
    g.stageText2 = sj("第二");
    // The map bytes cycle through kinds 0 to 4; a 5 is refused on load.
    for (std::size_t i = 0; i < g.stageMap.size(); ++i) g.stageMap[i] = static_cast<std::uint8_t>(i % 5);

    UnitRecord& a = g.unit(0, 0);
    a.inUse() = 1;
    a.shipCount() = 3;
    a.commander() = 1;
    a.slot() = 0;
    a.target() = 2;
    a.formation() = 1;
    a.heading() = 270;
    a.orderedHeading() = 250;
    a.x() = 640;
    a.y() = 1010;
    a.disorder() = 40;
    a.w[40] = -9;  // a reserved word rides along
    // The orders list ships 5, 2 and 9 in positions 1 to 3, out of numeric order, which matches
    // shipCount 3.
    putShip(a, 5, 1, 1, 1);
    putShip(a, 2, 2, 1, 2);
    putShip(a, 9, 3, 1, 3);
    // The shot points at unit slot 2 and ship 1, values inside what the verification accepts; slot
    // 10, ship 0 and ship 501 are all refused below.
    a.ships[2].shotPending() = 1;
    a.ships[2].shotUnit() = 2;
    a.ships[2].shotShip() = 1;
    // Ship 7 is neither alive nor listed in the order, yet its words are still saved and compared.
    a.ships[7].durability() = -4;  // a lost ship keeps its words
    UnitRecord& b = g.unit(1, 2);
    b.inUse() = 1;
    b.shipCount() = 2;
    b.commander() = 3;
    b.slot() = 2;
    b.target() = 0;
    b.formation() = 2;
    putShip(b, 1, 1, 2, 4);
    putShip(b, 2, 2, 2, 5);
    UnitRecord& c = g.unit(1, 6);
    c.inUse() = 1;
    c.shipCount() = 1;
    c.commander() = 5;
    c.slot() = 6;
    c.formation() = 0;
    putShip(c, 1, 1, 7, 6);
    // An unused unit may keep a ship count and a commander; of the damage cases for such units,
    // only a count of -1 is refused.
    g.unit(0, 4).shipCount() = 120;  // out of play, count left from the stage file
    g.unit(0, 4).commander() = 7;

    for (int s = 0; s < kSides; ++s) {
        for (int i = 1; i <= kRosterSize; ++i) {
            CommanderRecord& r = g.roster[static_cast<size_t>(s)][static_cast<size_t>(i)];
            r.name = sj(s == 0 ? "自軍司令" : "敵軍司令");
            // A byte beyond the name's length is set so the round trip proves that the whole
            // 256-byte name field is stored.
            r.name.bytes[200] = static_cast<std::uint8_t>(i);  // bytes behind the length ride along
            r.portrait = static_cast<std::int16_t>(i);
            for (int w = 0; w < 21; ++w)
                r.w[static_cast<size_t>(w)] = static_cast<std::int16_t>(s * 100 + i + w);
            // Every commander gets unitSlot -1 except roster[0][1], which set below to 0 matches
            // unit(0,0) and its commander 1. fleetSlot stays in 0 to 4 and status in -1 to 1.
            r.unitSlot() = -1;
            r.fleetSlot() = static_cast<std::int16_t>(i % 5);
            r.status() = static_cast<std::int16_t>(i % 3 - 1);
        }
    }
    g.roster[0][1].unitSlot() = 0;

    g.selectedSlot = 0;
    g.rebuildFormation[1][2] = 1;
    g.initialFleetShips = {200, 150};
    g.fleetShips = {3, 2};
    g.initialBatteries = {1, 2};
    g.batteries = {0, 1};
    g.winByFlagship = {1, 0};
    g.winByBattery[0] = {0, 1, 0, 0, 0};
    g.winByAllFleets = {0, 1};
    g.winByTime = {0, 1};
    g.timeLimit = {0, 3000};
    g.flagshipDestroyed = {0, 1};
    g.batteryTargetDestroyed = {1, 0};
    g.allFleetsDestroyed = {0, 0};
    g.operationTime = 1234;
    g.viewX = 320;
    g.viewY = 770;
    g.tracking = 1;
    g.viewWidth = 700;
    g.viewHeight = 520;
    g.fleetShipType = {1, 2};
    g.batteryShipType = {0, 7};
    // Ship types run from 0 to kShipTypes inclusive, and word w of type t holds t*11+w.
    for (int t = 0; t <= kShipTypes; ++t) {
        g.shipTypes[static_cast<size_t>(t)].name = sj("艦種");
        for (int w = 0; w < 11; ++w)
            g.shipTypes[static_cast<size_t>(t)].w[static_cast<size_t>(w)] =
                static_cast<std::int16_t>(t * 11 + w);
    }
    // Fractional and negative values exercise the six-byte real encoding, and the comparison after
    // loading is exact.
    g.operationPoints[0] = {100.0, 20.0, -1.0};
    g.operationPoints[1] = {12.5, -3.25, 0.0};
    g.operationPoints[3] = {-19.875, 7.0, 0.5};
}

// A state full of other values that a refused load must leave alone.
std::unique_ptr<GameState> bystander() {
    // Differs from populate in every field it sets, so any partial write by a refused load shows
    // up. random.seed is not part of the save bytes, so it is checked on its own.
    auto g = std::make_unique<GameState>();
    g->scenario = 9;
    g->unit(0, 5).inUse() = 1;
    g->unit(0, 5).shipCount() = 1;
    g->unit(0, 5).commander() = 2;
    g->roster[1][4].name = sj("残る");
    g->random.seed = 4242;
    g->operationTime = 77;
    return g;
}

// The ship comparison uses ASSERT, so the first mismatch ends the test instead of reporting
// thousands of ships.
void expectSameSavedState(const GameState& a, const GameState& b) {
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kSlots; ++j) {
            const UnitRecord& u = a.unit(s, j);
            const UnitRecord& v = b.unit(s, j);
            // Whole word arrays are compared, reserved words included.
            EXPECT_EQ(u.w, v.w) << "unit block " << s << "," << j;
            EXPECT_EQ(u.order, v.order) << "order " << s << "," << j;
            for (int k = 1; k <= kMaxShips; ++k)
                ASSERT_EQ(u.ships[static_cast<size_t>(k)].w, v.ships[static_cast<size_t>(k)].w)
                    << "ship " << s << "," << j << "," << k;
        }
        for (int i = 1; i <= kRosterSize; ++i) {
            const auto& r = a.roster[static_cast<size_t>(s)][static_cast<size_t>(i)];
            const auto& q = b.roster[static_cast<size_t>(s)][static_cast<size_t>(i)];
            EXPECT_EQ(r.w, q.w);
            EXPECT_EQ(r.name.bytes, q.name.bytes);
            EXPECT_EQ(r.portrait, q.portrait);
        }
    }
    EXPECT_EQ(a.scenario, b.scenario);
    EXPECT_EQ(a.operation, b.operation);
    EXPECT_EQ(a.operationCount, b.operationCount);
    EXPECT_EQ(a.gameMode, b.gameMode);
    EXPECT_EQ(a.scenarioTitle.bytes, b.scenarioTitle.bytes);
    EXPECT_EQ(a.stageMusic.bytes, b.stageMusic.bytes);
    EXPECT_EQ(a.stageText2.bytes, b.stageText2.bytes);
    EXPECT_EQ(a.stageMap, b.stageMap);
    EXPECT_EQ(a.selectedSlot, b.selectedSlot);
    EXPECT_EQ(a.rebuildFormation, b.rebuildFormation);
    EXPECT_EQ(a.initialFleetShips, b.initialFleetShips);
    EXPECT_EQ(a.fleetShips, b.fleetShips);
    EXPECT_EQ(a.initialBatteries, b.initialBatteries);
    EXPECT_EQ(a.batteries, b.batteries);
    EXPECT_EQ(a.winByFlagship, b.winByFlagship);
    EXPECT_EQ(a.winByBattery, b.winByBattery);
    EXPECT_EQ(a.winByAllFleets, b.winByAllFleets);
    EXPECT_EQ(a.winByTime, b.winByTime);
    EXPECT_EQ(a.timeLimit, b.timeLimit);
    EXPECT_EQ(a.flagshipDestroyed, b.flagshipDestroyed);
    EXPECT_EQ(a.batteryTargetDestroyed, b.batteryTargetDestroyed);
    EXPECT_EQ(a.allFleetsDestroyed, b.allFleetsDestroyed);
    EXPECT_EQ(a.operationTime, b.operationTime);
    EXPECT_EQ(a.viewX, b.viewX);
    EXPECT_EQ(a.viewY, b.viewY);
    EXPECT_EQ(a.tracking, b.tracking);
    EXPECT_EQ(a.viewWidth, b.viewWidth);
    EXPECT_EQ(a.viewHeight, b.viewHeight);
    EXPECT_EQ(a.fleetShipType, b.fleetShipType);
    EXPECT_EQ(a.batteryShipType, b.batteryShipType);
    for (int t = 0; t <= kShipTypes; ++t) {
        EXPECT_EQ(a.shipTypes[static_cast<size_t>(t)].w, b.shipTypes[static_cast<size_t>(t)].w);
        EXPECT_EQ(a.shipTypes[static_cast<size_t>(t)].name.bytes,
                  b.shipTypes[static_cast<size_t>(t)].name.bytes);
    }
    for (std::size_t p = 0; p < a.operationPoints.size(); ++p) {
        EXPECT_EQ(a.operationPoints[p].x, b.operationPoints[p].x) << p;
        EXPECT_EQ(a.operationPoints[p].y, b.operationPoints[p].y) << p;
        EXPECT_EQ(a.operationPoints[p].z, b.operationPoints[p].z) << p;
    }
}

}  // namespace

TEST(SaveFile, LayoutSizeAndOffsets) {
    auto g = std::make_unique<GameState>();
    populate(*g);
    auto b = encodeSaveFile(*g);
    ASSERT_EQ(b.size(), kSaveFileSize);
    // shipOff(0,0,5,15) = 4*82+15*2 = 358.
    EXPECT_EQ(b[shipOff(0, 0, 5, 15)], 1);          // ship 5 of own flagship fleet: alive
    EXPECT_EQ(b[blockOff(0, 0, 10)], 3);            // shipCount
    EXPECT_EQ(b[orderOff(0, 0, 1)], 5);             // order[1]
    // The length byte reads 8 because the name has four double-byte characters.
    EXPECT_EQ(b[841680], 8);                        // own commander 1: name length (4 double-byte)
    EXPECT_EQ(b[841680 + 256], 1);                  // portrait
    EXPECT_EQ(b[853680], 0);                        // selectedSlot
    // rebuildFormation is stored as rows of five bytes starting at 853681, so [1][2] is at
    // 853681+5+2.
    EXPECT_EQ(b[853681 + 5 + 2], 1);                // rebuildFormation[1][2]
    EXPECT_EQ(b[853691], 200);                      // initialFleetShips[0]
    // Reads only the low 16 bits of operationTime, which is enough for 1234.
    EXPECT_EQ(b[853737] | (b[853738] << 8), 1234);  // operationTime
    EXPECT_EQ(b[853741], 2);                        // gameMode
    EXPECT_EQ(b[853742], 2);                        // operation
    EXPECT_EQ(b[853743], 3);                        // operationCount
    EXPECT_EQ(b[853758 + 7], 2);                    // stageMap[7]
    EXPECT_EQ(b[854207], 4);                        // scenario
    EXPECT_EQ(b[854976 + 256 + 2], 1);              // ship type 0, word 1
    // The expected bytes are compared as six-byte reals: x at 857478 and y six bytes later.
    const std::array<std::uint8_t, 6> hundred = {0x87, 0, 0, 0, 0, 0x48};
    EXPECT_TRUE(std::equal(hundred.begin(), hundred.end(), b.begin() + 857478));  // operationPoints[0].x
    const std::array<std::uint8_t, 6> twenty = {0x85, 0, 0, 0, 0, 0x20};
    EXPECT_TRUE(std::equal(twenty.begin(), twenty.end(), b.begin() + 857484));
}

TEST(SaveFile, PopulatedStateReadsBackFieldByField) {
    auto g = std::make_unique<GameState>();
    populate(*g);
    ScratchDir dir;
    Problem error;
    ASSERT_TRUE(writeSaveFile(*g, dir / "s3.dat", &error)) << error;
    EXPECT_EQ(fs::file_size(dir / "s3.dat"), kSaveFileSize);

    auto h = bystander();
    // starField is not in the save, so it is set here to show that a load keeps it.
    h->starField[10] = {1.0, 2.0, 3.0};
    ASSERT_TRUE(readSaveFile(*h, dir / "s3.dat", &error)) << error;
    expectSameSavedState(*g, *h);
    // What a save does not hold: reset (names, ship 0, tick tables) or kept.
    EXPECT_EQ(h->unit(1, 7).name.toUtf8(), "砲台３");
    EXPECT_EQ(h->unit(0, 5).ships[0].w, ShipRecord{}.w);
    // simPhases is set to this fixed pattern on load rather than kept from before.
    EXPECT_EQ(h->simPhases, (std::array<std::uint8_t, 9>{1, 0, 0, 1, 0, 0, 1, 0, 0}));
    // random and starField come through the load untouched.
    EXPECT_EQ(h->random.seed, 4242u);
    EXPECT_EQ(h->starField[10].y, 2.0);
    // Saving the loaded state gives the same bytes.
    EXPECT_EQ(encodeSaveFile(*h), encodeSaveFile(*g));
}

TEST(SaveFile, HeadingsOutsideTheCircleAreWrapped) {
    auto g = std::make_unique<GameState>();
    populate(*g);
    auto b = encodeSaveFile(*g);
    // 400 and -30 lie outside 0 to 359 and are wrapped by 360 to 40 and 330. Each one gives a
    // warning rather than a refusal.
    put16(b, blockOff(0, 0, 12), 400);    // heading
    put16(b, shipOff(1, 2, 2, 35), -30);  // relativeHeading
    auto h = std::make_unique<GameState>();
    Problem error;
    Diagnostics diag;
    ASSERT_TRUE(decodeSaveFile(*h, b, "s1.dat", &error, &diag)) << error;
    EXPECT_EQ(h->unit(0, 0).heading(), 40);
    EXPECT_EQ(h->unit(1, 2).ships[2].relativeHeading(), 330);
    ASSERT_EQ(diag.warnings.size(), 2u);
    // rfind with position 0 tests a prefix: the warning starts with the file name and then the
    // field.
    EXPECT_EQ(diag.warnings[0].text().rfind("s1.dat: unit[0][0].heading:", 0), 0u) << diag.warnings[0];
}

// Each damaged file is refused with an error naming the field, and the
// state is left exactly as it was.
TEST(SaveFile, DamagedFilesAreRefusedAndTheStateIsUntouched) {
    auto g = std::make_unique<GameState>();
    populate(*g);
    const auto good = encodeSaveFile(*g);
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* field;
    };
    // The globals start right after the last roster record.
    const std::size_t globals = 853680;
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, "size"},
        {"one byte short", [](Bytes& b) { b.pop_back(); }, "size"},
        {"one byte long", [](Bytes& b) { b.push_back(0); }, "size"},
        {"half a file", [](Bytes& b) { b.resize(b.size() / 2); }, "size"},
        {"ship count 501", [](Bytes& b) { put16(b, blockOff(0, 0, 10), 501); }, "unit[0][0].shipCount"},
        {"in use without ships", [](Bytes& b) { put16(b, blockOff(1, 6, 10), 0); }, "unit[1][6].shipCount"},
        {"unused count -1", [](Bytes& b) { put16(b, blockOff(0, 4, 10), -1); }, "unit[0][4].shipCount"},
        {"inUse 2", [](Bytes& b) { put16(b, blockOff(0, 3, 27), 2); }, "unit[0][3].inUse"},
        {"commander 21", [](Bytes& b) { put16(b, blockOff(1, 2, 34), 21); }, "unit[1][2].commander"},
        {"commander 0 in use", [](Bytes& b) { put16(b, blockOff(0, 0, 34), 0); }, "unit[0][0].commander"},
        {"target 10", [](Bytes& b) { put16(b, blockOff(0, 0, 19), 10); }, "unit[0][0].target"},
        {"target -2", [](Bytes& b) { put16(b, blockOff(1, 9, 19), -2); }, "unit[1][9].target"},
        {"formation 3", [](Bytes& b) { put16(b, blockOff(1, 2, 22), 3); }, "unit[1][2].formation"},
        {"slot 10", [](Bytes& b) { put16(b, blockOff(1, 6, 9), 10); }, "unit[1][6].slot"},
        {"order entry 501", [](Bytes& b) { put16(b, orderOff(0, 8, 300), 501); }, "unit[0][8].order[300]"},
        {"order entry -1", [](Bytes& b) { put16(b, orderOff(1, 1, 0), -1); }, "unit[1][1].order[0]"},
        {"order lists ship 0", [](Bytes& b) { put16(b, orderOff(0, 0, 2), 0); }, "unit[0][0].order[2]"},
        {"order repeats a ship", [](Bytes& b) { put16(b, orderOff(0, 0, 3), 5); }, "unit[0][0].order[3]"},
        {"order lists a lost ship", [](Bytes& b) { put16(b, orderOff(1, 2, 2), 3); },
         "unit[1][2].ship[3].alive"},
        {"live ship not listed", [](Bytes& b) { put16(b, shipOff(1, 2, 40, 15), 1); },
         "unit[1][2].ship[40].alive"},
        {"live ship type 9", [](Bytes& b) { put16(b, shipOff(0, 0, 9, 17), 9); }, "unit[0][0].ship[9].type"},
        {"unit turn rate -1", [](Bytes& b) { put16(b, blockOff(0, 0, 28), -1); }, "unit[0][0].turnRate"},
        {"live ship turn rate -22005", [](Bytes& b) { put16(b, shipOff(0, 0, 9, 20), -22005); },
         "unit[0][0].ship[9].turnRate"},
        {"live ship turn rate 1003", [](Bytes& b) { put16(b, shipOff(0, 0, 9, 20), 1003); },
         "unit[0][0].ship[9].turnRate"},
        {"shot at slot 10", [](Bytes& b) { put16(b, shipOff(0, 0, 2, 29), 10); },
         "unit[0][0].ship[2].shotUnit"},
        {"shot at ship 0", [](Bytes& b) { put16(b, shipOff(0, 0, 2, 30), 0); },
         "unit[0][0].ship[2].shotShip"},
        {"shot at ship 501",
         [](Bytes& b) {
             put16(b, shipOff(1, 5, 400, 16), 1);
             put16(b, shipOff(1, 5, 400, 29), 3);
             put16(b, shipOff(1, 5, 400, 30), 501);
         },
         "unit[1][5].ship[400].shotShip"},
        {"unitSlot 10", [](Bytes& b) { put16(b, rosterWordOff(0, 6, 7), 10); }, "roster[0][6].unitSlot"},
        {"fleetSlot 5", [](Bytes& b) { put16(b, rosterWordOff(1, 20, 8), 5); }, "roster[1][20].fleetSlot"},
        {"selectedSlot 5", [&](Bytes& b) { b[globals] = 5; }, "selectedSlot"},
        {"fleetShips -1", [&](Bytes& b) { put16(b, globals + 19, -1); }, "fleetShips[0]"},
        {"batteries 6", [&](Bytes& b) { put16(b, globals + 25, 6); }, "batteries[1]"},
        {"timeLimit -1", [&](Bytes& b) { put16(b, globals + 43, -1), put16(b, globals + 45, -1); },
         "timeLimit[0]"},
        {"operationTime -1", [&](Bytes& b) { put16(b, 853737, -1), put16(b, 853739, -1); }, "operationTime"},
        {"gameMode 3", [](Bytes& b) { b[853741] = 3; }, "gameMode"},
        {"operation 0", [](Bytes& b) { b[853742] = 0; }, "operation"},
        {"operationCount 21", [](Bytes& b) { b[853743] = 21; }, "operationCount"},
        {"terrain kind 5", [](Bytes& b) { b[853758 + 440] = 5; }, "stageMap[440]"},
        {"fleet type 0 with fleets", [](Bytes& b) { put16(b, 854199, 0); }, "fleetShipType[0]"},
        {"battery type 9", [](Bytes& b) { put16(b, 854205, 9); }, "batteryShipType[1]"},
        {"scenario 0", [](Bytes& b) { b[854207] = 0; }, "scenario"},
        {"scenario 100", [](Bytes& b) { b[854207] = 100; }, "scenario"},
    };
    for (const auto& c : cases) {
        // Each case damages a fresh copy, so the damages never add up.
        Bytes b = good;
        c.damage(b);
        auto h = bystander();
        const auto before = encodeSaveFile(*h);
        Problem error;
        EXPECT_FALSE(decodeSaveFile(*h, b, "s2.dat", &error)) << c.what;
        // The error must begin with the file name, then the field and a colon.
        EXPECT_EQ(error.text().rfind(std::string("s2.dat: ") + c.field + ":", 0), 0u) << c.what << ": " << error;
        EXPECT_EQ(encodeSaveFile(*h), before) << c.what;
        // The seed and the in-use flag are checked on their own, because encodeSaveFile does not
        // cover the seed.
        EXPECT_EQ(h->random.seed, 4242u);
        EXPECT_EQ(h->unit(0, 5).inUse(), 1) << c.what;
    }
    // The undamaged file passes.
    auto h = bystander();
    Problem error;
    // The good bytes pass, so each refusal above came from its damage alone.
    EXPECT_TRUE(decodeSaveFile(*h, good, "s2.dat", &error)) << error;
}

TEST(SaveFile, GarbageNeverCrashes) {
    Random r;
    r.seed = 12345;
    // Random bytes may happen to pass the verification; only refused rounds are checked, and the
    // test mainly requires that none of them crash.
    for (int round = 0; round < 4; ++round) {
        std::vector<std::uint8_t> b(kSaveFileSize);
        for (auto& x : b) x = static_cast<std::uint8_t>(r.next(256));
        auto h = bystander();
        const auto before = encodeSaveFile(*h);
        Problem error;
        if (!decodeSaveFile(*h, b, "s4.dat", &error)) {
            EXPECT_FALSE(error.text().empty());
            EXPECT_EQ(encodeSaveFile(*h), before);
        }
    }
    ScratchDir dir;
    Problem error;
    auto h = bystander();
    EXPECT_FALSE(readSaveFile(*h, dir / "s5.dat", &error));  // missing slot
    EXPECT_NE(error.text().find("s5.dat"), std::string::npos);
    writeBytes(dir / "s1.dat", std::vector<std::uint8_t>(kSaveFileSize * 3, 0));
    // A file three times the save size is refused as too large, and the state is not touched.
    EXPECT_FALSE(readSaveFile(*h, dir / "s1.dat", &error));  // far too large
    EXPECT_NE(error.text().find("too large"), std::string::npos) << error;
    EXPECT_EQ(h->scenario, 9);
}

TEST(AtomicWrite, ReplacesTheFileAndLeavesNoTemporary) {
    ScratchDir dir;
    writeBytes(dir / "s1.dat", {1, 2, 3});
    writeBytes(dir / "s1.dat", {4, 5});
    Problem error;
    EXPECT_EQ(*readFileBytes(dir / "s1.dat", &error), (std::vector<std::uint8_t>{4, 5}));
    int files = 0;
    // A single entry in the folder means that no temporary file was left next to s1.dat.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST(AtomicWrite, MissingFolderIsReported) {
    ScratchDir dir;
    Problem error;
    EXPECT_FALSE(writeFileAtomically(dir / "no/such/folder/s1.dat", {1}, &error));
    EXPECT_NE(error.text().find("s1.dat"), std::string::npos) << error;
    // A failed write creates none of the missing folders.
    EXPECT_FALSE(fs::exists(dir / "no"));
}

// A write that fails half-way (here: the file size limit of the process)
// reports the failure and keeps the old file whole.
TEST(AtomicWrite, FailedWriteKeepsTheOldFile) {
    ScratchDir dir;
    auto g = std::make_unique<GameState>();
    populate(*g);
    Problem error;
    ASSERT_TRUE(writeSaveFile(*g, dir / "s2.dat", &error)) << error;
    const auto old = *readFileBytes(dir / "s2.dat", &error);

    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored, so going past the limit makes the write fail with an error instead of
    // ending the process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // 4096 bytes is far below kSaveFileSize, so the write stops partway.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto h = std::make_unique<GameState>();
    populate(*h);
    // A different operationTime makes the new contents differ from the old file.
    h->operationTime = 99999;
    const bool ok = writeSaveFile(*h, dir / "s2.dat", &error);
    // The limit and the signal handler are restored before any assertion, so later writes in the
    // test run are unaffected.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_NE(error.text().find("s2.dat"), std::string::npos) << error;
    EXPECT_EQ(*readFileBytes(dir / "s2.dat", &error), old);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1) << "the temporary file was left behind";
}

TEST(AtomicWrite, ReadOnlyFolderKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders";
    ScratchDir dir;
    writeBytes(dir / "s91.dat", {'1', '\r', '\n'});
    // Read and execute only: no new file, a temporary one included, can be created in the folder.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    Problem error;
    EXPECT_FALSE(writeSettings(dir / "s91.dat", {5, false}, &error));
    EXPECT_FALSE(error.text().empty());
    // Permissions are restored before the read and before ScratchDir removes the folder.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(*readFileBytes(dir / "s91.dat", &error), (std::vector<std::uint8_t>{'1', '\r', '\n'}));
}
