// Saves taken in the middle of real battles: every one must pass the load
// verification and read back to the same bytes. This guards the verification
// against refusing states the simulation really produces.
#include <gtest/gtest.h>

#include <memory>

#include "files_test_util.h"
#include "sim/HeadlessHost.h"
#include "sim/Simulation.h"
#include "sim_fixture.h"
#include "state/FilesIo.h"
#include "state/FilesSave.h"
#include "state/FilesUnitStage.h"
#include "state/StageSetup.h"

using namespace qel;
using namespace qel::testutil;

namespace {

// Ships of the state with a shot in flight.
int pendingShots(const GameState& g) {
    int n = 0;
    for (const auto& u : g.unitStore)
        for (const auto& s : u.ships) n += s.shotPending() != 0;
    return n;
}

// Saves the state, loads it into a fresh state and compares the bytes.
void expectSaveLoads(const GameState& g, const std::string& where) {
    const auto bytes = encodeSaveFile(g);
    auto loaded = std::make_unique<GameState>();
    Problem error;
    Diagnostics diag;
    ASSERT_TRUE(decodeSaveFile(*loaded, bytes, "s1.dat", &error, &diag)) << where << ": " << error;
    EXPECT_TRUE(diag.warnings.empty()) << where << ": " << diag.warnings.front();
    EXPECT_EQ(encodeSaveFile(*loaded), bytes) << where;
}

}  // namespace

TEST(SaveDuringBattle, SampleOperationSavesLoadAtEveryStage) {
    auto g = std::make_unique<GameState>();
    g->scenario = 1;
    g->operation = 1;
    g->operationCount = 1;
    setPlayerCommander(*g, sj("新田　勇"), 0, 2, 1, 1);
    Diagnostics diag;
    ASSERT_TRUE(readUnitFile(*g, sampleDir(), diag));
    ASSERT_TRUE(enterOperation(*g, sampleDir(), diag, 640, 480));
    EXPECT_TRUE(diag.warnings.empty());
    for (int j = 0; j < kSlots; ++j) g->unit(0, j).direct() = 0;  // the computer fights both sides
    g->random.seed = 20261212;
    expectSaveLoads(*g, "at the start");
    HeadlessHost host;
    int withShots = 0, lostShips = 0;
    for (int step = 1; step <= 1500 && !host.closed; ++step) {
        qel::testing::runSteps(*g, host, 1);
        if (step % 25 == 0) {
            expectSaveLoads(*g, "step " + std::to_string(step));
            withShots += pendingShots(*g) > 0;
        }
    }
    expectSaveLoads(*g, "at the end");
    lostShips = g->initialFleetShips[0] + g->initialFleetShips[1] - g->fleetShips[0] - g->fleetShips[1];
    // The saves covered a real fight: shots in flight and lost ships.
    EXPECT_GT(withShots, 0);
    EXPECT_GT(lostShips, 0);
}

TEST(SaveDuringBattle, ComputerBattlesSaveAndLoad) {
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        auto g = std::make_unique<GameState>();
        g->scenario = 2;
        g->operation = 3;
        g->operationCount = 5;
        qel::testing::setUpBattle(*g, qel::testing::standardBattle(), seed * 104729u);
        qel::testing::flagshipOrAllFleets(*g);
        HeadlessHost host;
        for (int step = 1; step <= 900 && !host.closed; ++step) {
            qel::testing::runSteps(*g, host, 1);
            if (step % 30 == 0)
                expectSaveLoads(*g, "battle " + std::to_string(seed) + " step " + std::to_string(step));
        }
    }
}
