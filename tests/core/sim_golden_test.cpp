#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "sim/Operation.h"
#include "sim/Replay.h"
#include "sim/StateDiff.h"
#include "sim/StateHash.h"
#include "sim_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

constexpr std::uint64_t kGolden250 = 0x1d6dc556bc55b4b6ull;

// The state the fixed battle reaches after 250 steps, stored beside its hash
// so that a failing comparison names what differs: a replay of no ticks whose
// start state is that state. QEL_WRITE_GOLDEN=1 writes it anew from the run.
const std::filesystem::path kGoldenState250 =
    std::filesystem::path(QEL_TEST_DATA_DIR) / "golden" / "fixed_battle_250.qrp";

std::unique_ptr<GameState> fixedBattle(int steps) {
    auto g = std::make_unique<GameState>();
    setUpBattle(*g, standardBattle(), 20261212u);
    flagshipOrAllFleets(*g);
    roughMiddle(*g);
    HeadlessHost host;
    runSteps(*g, host, steps);
    return g;
}

std::uint64_t runFixedBattle(int steps) {
    return stateHash(*fixedBattle(steps));
}

std::unique_ptr<GameState> readStoredState(const std::filesystem::path& file, Problem* error) {
    auto g = std::make_unique<GameState>();
    const auto replay = readReplayFile(file, error);
    if (!replay || !loadReplayStart(*g, *replay, error)) return nullptr;
    return g;
}

// The state's hash against the golden one; when they differ, the message
// names the globals and records that differ from the stored state.
::testing::AssertionResult matchesGolden(const GameState& g, std::uint64_t golden,
                                         const std::filesystem::path& stored) {
    const std::uint64_t h = stateHash(g);
    if (h == golden) return ::testing::AssertionSuccess();
    char hashes[80];
    std::snprintf(hashes, sizeof hashes, "state hash 0x%016llx, golden 0x%016llx",
                  static_cast<unsigned long long>(h), static_cast<unsigned long long>(golden));
    auto failure = ::testing::AssertionFailure() << hashes;
    Problem error;
    const auto expected = readStoredState(stored, &error);
    if (!expected) return failure << "; the stored state cannot be read: " << error;
    return failure << "; what differs from the stored state:\n" << joinLines(stateDifferences(*expected, g));
}

}  // namespace

TEST(SimGolden, FixedBattleReachesStoredState) {
    const auto g = fixedBattle(250);
    if (std::getenv("QEL_WRITE_GOLDEN")) {
        Replay r;
        r.start = encodeReplayState(*g);
        r.checkpoints.push_back({0, replayHash(*g)});
        r.endHash = replayHash(*g);
        Problem error;
        std::filesystem::create_directories(kGoldenState250.parent_path());
        ASSERT_TRUE(writeReplayFile(kGoldenState250, r, &error)) << error;
    }
    std::printf("state hash after 250 steps: 0x%016llx\n", static_cast<unsigned long long>(stateHash(*g)));
    EXPECT_TRUE(matchesGolden(*g, kGolden250, kGoldenState250));
}

// The stored state is the one the golden hash pins, and a change to any
// global or record of the battle is named by the comparison.
TEST(SimGolden, AFailingComparisonNamesWhatDiffers) {
    Problem error;
    const auto stored = readStoredState(kGoldenState250, &error);
    ASSERT_TRUE(stored) << error;
    EXPECT_EQ(stateHash(*stored), kGolden250);

    const auto base = fixedBattle(250);
    struct Change {
        const char* named;
        void (*change)(GameState&);
    };
    const Change changes[] = {
        {"courseCooldown[1][2]: expected ", [](GameState& g) { g.courseCooldown[1][2] ^= 1; }},
        {"operationTime: expected 250, actual 251", [](GameState& g) { ++g.operationTime; }},
        {"seed: expected ", [](GameState& g) { g.random.seed ^= 1u; }},
        {"unit[1][4].ships[30].reload: expected ", [](GameState& g) { g.unit(1, 4).ships[30].reload() ^= 1; }},
        {"roster[0][3].leadership: expected 500, actual 499", [](GameState& g) { --g.roster[0][3].leadership(); }},
    };
    for (const Change& c : changes) {
        auto g = std::make_unique<GameState>(*base);
        c.change(*g);
        const ::testing::AssertionResult r = matchesGolden(*g, kGolden250, kGoldenState250);
        EXPECT_FALSE(r);
        EXPECT_NE(std::string(r.message()).find(c.named), std::string::npos) << r.message();
    }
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
    EXPECT_EQ(*run.decidedAt, 371);
    // Judged on step 370 by the clock of the step in progress; closed on the
    // next step, when the panel shows 371.
    EXPECT_EQ(run.steps, *run.decidedAt);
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
