// Writes that survive a crash: a child process writes one kind of file over
// and over, alternating between two versions, and is killed with SIGKILL at a
// random moment. Whatever moment the kill hits (before the temporary file,
// while it is written or synced, between the rename and the folder sync),
// the file under its own name is one of the two versions, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "files_test_util.h"
#include "sim/Replay.h"
#include "sim_fixture.h"
#include "state/FilesSave.h"
#include "state/FilesSmall.h"
#include "state/FilesUnitStage.h"

using namespace qel;
using namespace qel::testutil;

namespace {

using Bytes = std::vector<std::uint8_t>;

// One kind of file: how the game writes version 0 or 1 of it.
struct WriteKind {
    const char* what;
    const char* file;
    std::function<bool(const fs::path&, int version)> write;
};

std::unique_ptr<GameState> battle(std::uint32_t seed, int steps) {
    auto g = std::make_unique<GameState>();
    qel::testing::setUpBattle(*g, {{0, 0, 600, 1000, 300, 90}, {1, 0, 1400, 1000, 300, 270}}, seed);
    HeadlessHost host;
    for (int i = 0; i < steps; ++i) SimulationTick(*g, host);
    return g;
}

Bytes fileBytes(const fs::path& p) {
    Problem error;
    return readFileBytes(p, &error, 64u << 20).value_or(Bytes{});
}

int leftoverTemporaries(const fs::path& dir) {
    int n = 0;
    for (const FolderEntry& e : listFolder(dir, nullptr).value_or(std::vector<FolderEntry>{}))
        if (e.path.filename().string().find(".tmp-") != std::string::npos) {
            ++n;
            std::error_code ec;
            fs::remove(e.path, ec);
        }
    return n;
}

}  // namespace

TEST(CrashWrites, EveryKillLeavesTheOldOrTheNewFileWhole) {
    constexpr int kKillsPerKind = 200;  // 1,000 in all
    auto states = std::array{battle(3u, 5), battle(4u, 40)};
    std::array<Replay, 2> replays;
    for (int v = 0; v < 2; ++v) {
        Replay& r = replays[static_cast<size_t>(v)];
        r.scenario = 1;
        r.operation = 1;
        r.endTick = 100u + static_cast<std::uint32_t>(v);
        r.start = encodeReplayState(*states[static_cast<size_t>(v)]);
        r.checkpoints = {{0, replayHash(*states[static_cast<size_t>(v)])}};
        r.endHash = 7u + static_cast<std::uint64_t>(v);
    }
    const std::vector<WriteKind> kinds = {
        {"save", "s1.dat",
         [&](const fs::path& p, int v) {
             return writeSaveFile(*states[static_cast<size_t>(v)], p, nullptr);
         }},
        {"scores", "sc1_1.dat",
         [](const fs::path& p, int v) {
             ScoreTable t{};
             insertScore(t, Text::fromUtf8(v ? "新" : "旧"), static_cast<std::int16_t>(1000 + v),
                         Text::fromUtf8("2026/12/13"));
             return writeScoreFile(p, t, nullptr);
         }},
        {"settings", "s91.dat",
         [](const fs::path& p, int v) {
             Settings s;
             s.gameSpeed = v ? 250 : 100;
             s.bgmEnabled = v == 0;
             return writeSettings(p, s, nullptr);
         }},
        {"replay", "last.qrp",
         [&](const fs::path& p, int v) {
             return writeReplayFile(p, replays[static_cast<size_t>(v)], nullptr);
         }},
        // What qelvarin-data compile and build write: the data files of a campaign.
        {"build", "d1_1.dat",
         [](const fs::path& p, int v) {
             StageFileData d{};
             d.timeLimit = {100 + v, 200 + v};
             return writeFileAtomically(p, encodeStageFile(d), nullptr);
         }},
    };

    std::mt19937 random(20261213u);
    ScratchDir dir;
    for (const WriteKind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const fs::path target = dir / kind.file;
        std::array<Bytes, 2> version;
        for (int v = 0; v < 2; ++v) {
            ASSERT_TRUE(kind.write(target, v));
            version[static_cast<size_t>(v)] = fileBytes(target);
        }
        ASSERT_NE(version[0], version[1]);
        // Kills land anywhere within about one and a half writes after the start.
        const auto start = std::chrono::steady_clock::now();
        for (int i = 1; i <= 5; ++i) kind.write(target, i % 2);  // ends with version 1
        const auto oneWrite =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) /
            5;
        const long window = std::max<long>(200, oneWrite.count() * 3 / 2);

        // Each child starts from what the one before left and writes the
        // other version first, so every kill can land on a change.
        std::array<int, 2> saw{};
        int temporaries = 0;
        int last = 1;
        // A loaded machine starts the child late: until both outcomes and a
        // write in flight have been seen, more kills follow with a wider window.
        for (int k = 0; k < kKillsPerKind || ((saw[1] == 0 || temporaries == 0) && k < 10 * kKillsPerKind); ++k) {
            std::uniform_int_distribution<long> delay(0, window * (1 + k / kKillsPerKind));
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                for (int n = 1;; ++n) kind.write(target, (last + n) % 2);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own";
            const Bytes now = fileBytes(target);
            const int before = last;
            if (now == version[0])
                last = 0;
            else if (now == version[1])
                last = 1;
            else
                FAIL() << "kill " << k << ": " << now.size() << " bytes, neither version";
            ++saw[static_cast<size_t>(last == before ? 0 : 1)];
            temporaries += leftoverTemporaries(dir.path());
        }
        // The kills hit the writes in flight, not only before or between them.
        EXPECT_GT(saw[1], 0);
        EXPECT_GT(temporaries, 0);
        std::printf(
            "[ kills    ] %-8s %3d: unchanged %3d, changed %3d, in the middle of a write %3d (write %ld "
            "us)\n",
            kind.what, saw[0] + saw[1], saw[0], saw[1], temporaries, static_cast<long>(oneWrite.count()));
    }
}
