// Loading a slot as an operation to resume: a save taken in the middle of a
// battle continues exactly as the saved game would have, and every load that
// fails leaves the running game as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "files_test_util.h"
#include "sim/StateHash.h"
#include "sim_fixture.h"
#include "state/FilesSave.h"
#include "state/SaveSlots.h"

using namespace qel;
using namespace qel::testutil;

namespace {

// Builds a computer-fought battle from the fixture's standard setup with the given seed, runs the
// given number of steps, then one extra tick. Nonzero scenario and operation values are set
// because the save verification refuses scenario 0 and operation 0.
std::unique_ptr<GameState> battleAtStep(int steps, std::uint32_t seed) {
    auto g = std::make_unique<GameState>();
    g->scenario = 1;
    g->operation = 2;
    g->operationCount = 3;
    qel::testing::setUpBattle(*g, qel::testing::standardBattle(), seed);
    qel::testing::flagshipOrAllFleets(*g);
    HeadlessHost host;
    qel::testing::runSteps(*g, host, steps);
    // Stop at a tick that is not a simulation step's first, so the resumed
    // tick phase differs from the running one.
    SimulationTick(*g, host);
    return g;
}

}  // namespace

TEST(ResumeSave, ASaveFromTheMiddleOfABattleGoesOnIdentically) {
    ScratchDir dir;
    for (std::uint32_t seed : {11u, 4242u}) {
        auto running = battleAtStep(180, seed);
        // Requiring losses makes the save carry a battle in progress rather than its opening
        // position.
        ASSERT_GT(running->initialFleetShips[0] + running->initialFleetShips[1],
                  running->fleetShips[0] + running->fleetShips[1])
            << "the save should be taken after ships were lost";
        Problem error;
        ASSERT_TRUE(writeSaveFile(*running, dir / "s2.dat", &error)) << error;

        // Another process: a fresh state, the same generator state.
        auto loaded = std::make_unique<GameState>();
        ASSERT_TRUE(loadSavedOperation(*loaded, dir / "s2.dat", &error)) << error;
        // The loaded state encodes to the same bytes as the running one, so every field the file
        // holds came back.
        EXPECT_EQ(encodeSaveFile(*loaded), encodeSaveFile(*running));
        // The generator state is not part of the save (a read keeps random.seed), so it is copied
        // over to model a process that continues with the same generator.
        loaded->random = running->random;

        // The player saves and goes on; the loaded game resumes.
        prepareResumedOperation(*running);
        prepareResumedOperation(*loaded);
        ASSERT_EQ(stateHash(*loaded), stateHash(*running)) << "seed " << seed;
        HeadlessHost a, b;
        // The loop stops once host a closes; the check after the loop requires b to have closed at
        // the same time.
        for (int step = 1; step <= 300 && !a.closed; ++step) {
            qel::testing::runSteps(*running, a, 1);
            qel::testing::runSteps(*loaded, b, 1);
            ASSERT_EQ(stateHash(*loaded), stateHash(*running)) << "seed " << seed << " step " << step;
        }
        EXPECT_EQ(a.closed, b.closed);
    }
}

TEST(ResumeSave, FailingLoadsLeaveTheRunningGameUntouched) {
    ScratchDir dir;
    auto saved = battleAtStep(60, 99u);
    const auto good = encodeSaveFile(*saved);
    // Copies of a valid state whose gameMode is title or story rather than operation; their saves
    // must be refused with an error naming gameMode.
    auto title = std::make_unique<GameState>(*saved);
    title->gameMode = kModeTitle;
    auto between = std::make_unique<GameState>(*saved);
    between->gameMode = kModeStory;
    auto damaged = good;
    // blockOff(0,0,10) is 820000+10*2, and the +1 selects the high byte. Writing 0x7F there makes
    // shipCount at least 0x7F00, which is 32512.
    damaged[820000 + 10 * 2 + 1] = 0x7F;  // unit[0][0].shipCount far above 500

    std::vector<std::uint8_t> garbage(kSaveFileSize);
    Random r;
    r.seed = 5;
    // A fixed seed makes the garbage bytes the same on every run.
    for (auto& b : garbage) b = static_cast<std::uint8_t>(r.next(256));

    // Each case builds its bad input only when make() is called and names a word the error text
    // must contain. The missing case uses s1.dat, which has not been written at that point.
    struct Case {
        const char* what;
        std::function<fs::path()> make;
        const char* mentions;
    } cases[] = {
        {"missing", [&] { return dir / "s1.dat"; }, "not found"},
        {"truncated",
         [&] {
             writeBytes(dir / "s2.dat", std::vector<std::uint8_t>(good.begin(), good.begin() + 1000));
             return dir / "s2.dat";
         },
         "size"},
        {"too long",
         [&] {
             auto b = good;
             b.push_back(0);
             writeBytes(dir / "s3.dat", b);
             return dir / "s3.dat";
         },
         "size"},
        {"garbage",
         [&] {
             writeBytes(dir / "s4.dat", garbage);
             return dir / "s4.dat";
         },
         "s4.dat"},
        {"damaged field",
         [&] {
             writeBytes(dir / "s5.dat", damaged);
             return dir / "s5.dat";
         },
         "shipCount"},
        {"a directory",
         [&] {
             fs::create_directory(dir / "d1");
             return dir / "d1";
         },
         "not a regular file"},
        {"title screen save",
         [&] {
             writeBytes(dir / "t0.dat", encodeSaveFile(*title));
             return dir / "t0.dat";
         },
         "gameMode"},
        {"between operations",
         [&] {
             writeBytes(dir / "t1.dat", encodeSaveFile(*between));
             return dir / "t1.dat";
         },
         "gameMode"},
    };
    auto running = battleAtStep(30, 7u);
    const std::uint64_t before = stateHash(*running);
    const auto beforeBytes = encodeSaveFile(*running);
    for (const Case& c : cases) {
        Problem error;
        // A refused load must leave both the hash and the encoded bytes of the running game
        // exactly as they were before.
        EXPECT_FALSE(loadSavedOperation(*running, c.make(), &error)) << c.what;
        EXPECT_NE(error.text().find(c.mentions), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(stateHash(*running), before) << c.what;
        EXPECT_EQ(encodeSaveFile(*running), beforeBytes) << c.what;
    }
    // No permission to read (root reads anything).
    if (::geteuid() != 0) {
        writeBytes(dir / "s1.dat", good);
        ::chmod((dir / "s1.dat").c_str(), 0);
        Problem error;
        EXPECT_FALSE(loadSavedOperation(*running, dir / "s1.dat", &error));
        EXPECT_FALSE(error.text().empty());
        EXPECT_EQ(stateHash(*running), before);
    }
    // The good file loads.
    writeBytes(dir / "s1.dat", good);
    ::chmod((dir / "s1.dat").c_str(), 0644);
    Problem error;
    EXPECT_TRUE(loadSavedOperation(*running, dir / "s1.dat", &error)) << error;
    // After a successful load the running game holds exactly the saved bytes.
    EXPECT_EQ(encodeSaveFile(*running), good);
}
