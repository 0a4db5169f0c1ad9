#include <gtest/gtest.h>

#include <cstdio>

#include "sim/Operation.h"
#include "sim/StateHash.h"
#include "sim_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

std::uint64_t runFixedBattle(int steps) {
    GameState g;
    setUpBattle(g, standardBattle(), 20261212u);
    flagshipOrAllFleets(g);
    roughMiddle(g);
    HeadlessHost host;
    runSteps(g, host, steps);
    return stateHash(g);
}

}  // namespace

TEST(SimGolden, FixedBattleReachesStoredState) {
    const std::uint64_t h = runFixedBattle(250);
    std::printf("state hash after 250 steps: 0x%016llx\n", static_cast<unsigned long long>(h));
    EXPECT_EQ(h, 0x1d6dc556bc55b4b6ull);
}

TEST(SimGolden, FixedBattleEndsAsStored) {
    GameState g;
    setUpBattle(g, standardBattle(), 20261212u);
    flagshipOrAllFleets(g);
    roughMiddle(g);
    HeadlessHost host;
    OperationRun run = runOperation(g, host, 5000);
    std::printf("outcome %d decided at %d after %ld steps, hash 0x%016llx\n", static_cast<int>(run.outcome),
                run.decidedAt.value_or(-1), run.steps, static_cast<unsigned long long>(stateHash(g)));
    EXPECT_TRUE(host.closed);
    EXPECT_EQ(run.outcome, OperationOutcome::EnemyWon);
    ASSERT_TRUE(run.decidedAt.has_value());
    EXPECT_EQ(*run.decidedAt, 370);
    EXPECT_EQ(run.steps, *run.decidedAt + 1);  // closed one step after the judging step
    EXPECT_EQ(stateHash(g), 0xf287af4de1ff74e6ull);
}

TEST(SimGolden, SameSeedSameBattleTwice) {
    EXPECT_EQ(runFixedBattle(150), runFixedBattle(150));
}

TEST(SimGolden, HashSeesEverySimulatedChange) {
    GameState g;
    setUpBattle(g, standardBattle(), 7u);
    const std::uint64_t base = stateHash(g);
    GameState a = g;
    a.unit(1, 4).ships[30].reload() = 1;
    GameState b = g;
    b.random.seed ^= 1u;
    GameState c = g;
    c.courseCooldown[1][2] = 3;
    EXPECT_NE(stateHash(a), base);
    EXPECT_NE(stateHash(b), base);
    EXPECT_NE(stateHash(c), base);
    EXPECT_EQ(stateHash(g), base);
}
