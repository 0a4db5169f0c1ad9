// Every file the game writes, against a disk that fails: a write that stops
// half-way (the process's file size limit) and a disk that is full (a small
// tmpfs in a private mount namespace of a child process). In both cases the
// write is reported as failed with the file's name, the old file stays whole
// and no temporary file is left behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "files_test_util.h"
#include "small_disk.h"
#include "sim/Replay.h"
#include "state/FilesIo.h"
#include "state/FilesSave.h"
#include "state/FilesSmall.h"

using namespace qel;
using namespace qel::testutil;
using qel::testsupport::fillDisk;
using qel::testsupport::onSmallDisk;

namespace {

// One kind of file: its name and a write of its old and of its new contents.
struct Writer {
    const char* file;
    std::function<bool(const fs::path&, Problem*)> writeOld, writeNew;
};

std::vector<Writer> writers() {
    return {
        {"s3.dat",
         [](const fs::path& p, Problem* e) {
             auto g = std::make_unique<GameState>();
             g->operationTime = 10;
             return writeSaveFile(*g, p, e);
         },
         [](const fs::path& p, Problem* e) {
             auto g = std::make_unique<GameState>();
             g->operationTime = 20;
             g->viewX = 300;
             return writeSaveFile(*g, p, e);
         }},
        {"sc1_2.dat",
         [](const fs::path& p, Problem* e) { return writeScoreFile(p, ScoreTable{}, e); },
         [](const fs::path& p, Problem* e) {
             ScoreTable t{};
             insertScore(t, sj("司令官"), 120, sj("2026/12/13"));
             return writeScoreFile(p, t, e);
         }},
        {"s91.dat", [](const fs::path& p, Problem* e) { return writeSettings(p, {100, true}, e); },
         [](const fs::path& p, Problem* e) { return writeSettings(p, {5, false}, e); }},
        {"s92.dat",
         [](const fs::path& p, Problem* e) { return writeLastEntries(p, LastEntries{}, e); },
         [](const fs::path& p, Problem* e) {
             LastEntries l;
             l.points = {2, 1, 1, 0};
             l.pool = 0;
             l.name = sj("新しい名前");
             return writeLastEntries(p, l, e);
         }},
        {"20261213-120000-s1-o1.qrp",
         [](const fs::path& p, Problem* e) {
             Replay r;
             r.scenario = 1;
             r.operation = 1;
             return writeReplayFile(p, r, e);
         },
         [](const fs::path& p, Problem* e) {
             auto g = std::make_unique<GameState>();
             Replay r;
             r.scenario = 1;
             r.operation = 1;
             r.start = encodeReplayState(*g);
             r.endTick = 900;
             return writeReplayFile(p, r, e);
         }},
    };
}

std::vector<std::uint8_t> bytesOf(const fs::path& p) {
    Problem error;
    auto b = readFileBytes(p, &error);
    return b ? *b : std::vector<std::uint8_t>{};
}

// What must hold after the new write failed; empty when it does.
std::string afterFailedWrite(const fs::path& dir, const Writer& w, bool ok, const Problem& error,
                             const std::vector<std::uint8_t>& old, const char* filler) {
    if (ok) return std::string(w.file) + ": the failed write was reported as a success";
    if (error.text().find(w.file) == std::string::npos) return std::string(w.file) + ": message without the file: " + error.text();
    if (bytesOf(dir / w.file) != old) return std::string(w.file) + ": the old file was not kept whole";
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name != w.file && name != (filler ? filler : "")) return std::string(w.file) + ": left behind " + name;
    }
    return {};
}

// On a small disk of its own: writes the old file, spoils the disk
// (`spoil` answers "" or "SKIP: why"), then writes the new file, which must
// fail as afterFailedWrite says. `filler` is a file spoil leaves there.
std::string failOnSpoiledDisk(const fs::path& dir, const Writer& w, const std::function<std::string()>& spoil,
                              const char* filler) {
    return onSmallDisk(dir, 2u << 20, [&]() -> std::string {
        Problem error;
        if (!w.writeOld(dir / w.file, &error)) return std::string(w.file) + ": old write failed: " + error.text();
        const auto old = bytesOf(dir / w.file);
        if (std::string spoiled = spoil(); !spoiled.empty()) return spoiled;
        error = Problem{};
        const bool ok = w.writeNew(dir / w.file, &error);
        return afterFailedWrite(dir, w, ok, error, old, filler);
    });
}

}  // namespace

TEST(FailingDisk, AWriteThatStopsHalfWayKeepsEveryOldFile) {
    for (const Writer& w : writers()) {
        ScratchDir dir;
        Problem error;
        ASSERT_TRUE(w.writeOld(dir / w.file, &error)) << error;
        const auto old = bytesOf(dir / w.file);

        struct rlimit saved {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 2;  // every file here is longer: the write stops after two bytes
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        error = Problem{};
        const bool ok = w.writeNew(dir / w.file, &error);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_EQ(afterFailedWrite(dir.path(), w, ok, error, old, nullptr), "");
    }
}

TEST(FailingDisk, AFullDiskKeepsEveryOldFile) {
    for (const Writer& w : writers()) {
        ScratchDir dir;
        const std::string result = failOnSpoiledDisk(
            dir.path(), w,
            [&] {
                fillDisk(dir / "filler");
                return std::string();
            },
            "filler");
        if (result.starts_with("SKIP: ")) GTEST_SKIP() << result.substr(6);
        EXPECT_EQ(result, "");
    }
}

// A missing or read-only game folder: nothing is written, the failure is told.
TEST(FailingDisk, AFolderThatIsGoneOrReadOnlyIsReported) {
    for (const Writer& w : writers()) {
        ScratchDir dir;
        Problem error;
        EXPECT_FALSE(w.writeNew(dir / "gone" / w.file, &error)) << w.file;
        EXPECT_NE(error.text().find(w.file), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(dir / "gone"));
    }
    // Root writes into read-only folders; a read-only mount stops it too.
    for (const Writer& w : writers()) {
        ScratchDir dir;
        const std::string result = failOnSpoiledDisk(
            dir.path(), w,
            [&] {
                if (::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0)
                    return std::string();
                return std::string("SKIP: read-only remount: ") + std::strerror(errno);
            },
            nullptr);
        if (result.starts_with("SKIP: ")) GTEST_SKIP() << result.substr(6);
        EXPECT_EQ(result, "");
    }
}
