// Damaged files of every kind: truncated at many offsets, padded, filled
// with garbage. Each is read as far as it goes, with warnings, and whatever
// it holds ends up inside the bounds the rest of the game relies on. These
// tests also run under AddressSanitizer and UndefinedBehaviorSanitizer.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <sstream>

#include "files_test_util.h"
#include "flow/NewGame.h"
#include "sim/Replay.h"
#include "state/Bmp.h"
#include "state/FilesIo.h"
#include "state/FilesSmall.h"
#include "state/FilesUnitStage.h"
#include "state/OperationJump.h"
#include "state/SaveSlots.h"
#include "state/ScriptJoins.h"
#include "state/StageSetup.h"

using namespace qel;
using namespace qel::testutil;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes come from the game's own Random, seeded with `seed`, with one `r.next(256)` draw cast
// to a byte for each position.
Bytes garbage(std::size_t n, std::uint32_t seed) {
    Random r;
    r.seed = seed;
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(r.next(256));
    return b;
}

// The bounds every loaded unit file must satisfy.
void expectBounded(const UnitFileData& d) {
    // Ship types are indexed from 1 to kShipTypes and weapons `w` from 1 to 5, so index 0 of both
    // arrays is not checked; each weapon value must lie in 0..1000.
    for (int t = 1; t <= kShipTypes; ++t) {
        const ShipType& s = d.shipTypes[static_cast<size_t>(t)];
        for (int w = 1; w <= 5; ++w) {
            EXPECT_GE(s.w[static_cast<size_t>(w)], 0);
            EXPECT_LE(s.w[static_cast<size_t>(w)], 1000);
        }
    }
    // Each commander 1..kRosterSize of every roster must have unitSlot -1..9, fleetSlot 0..4 and
    // status -1..1; leadership only needs to be non-negative, with no upper bound checked.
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
        // These flags record whether a used slot of this side is a fleet slot or a battery slot,
        // which raises the lower bound of fleetShipType or batteryShipType from 0 to 1 further
        // down.
        bool fleets = false, batteries = false;
        for (int j = 0; j < kSlots; ++j) {
            const StageUnitEntry& e = d.units[static_cast<size_t>(s)][static_cast<size_t>(j)];
            // Every slot, used or not, must keep inUse at 0 or 1, shipCount in 0..500 and
            // commander in 0..20.
            EXPECT_TRUE(e.inUse == 0 || e.inUse == 1);
            EXPECT_GE(e.shipCount, 0);
            EXPECT_LE(e.shipCount, 500);
            EXPECT_GE(e.commander, 0);
            EXPECT_LE(e.commander, 20);
            // A used slot must also have a commander and a ship count of at least 1, x and y in
            // 0..1999 and a heading in 0..359.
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
        // For example, a side with a used fleet slot fails with fleetShipType 0; a side with no
        // used fleet slot passes with 0. The upper bound is 8 either way.
        EXPECT_GE(d.fleetShipType[static_cast<size_t>(s)], fleets ? 1 : 0);
        EXPECT_LE(d.fleetShipType[static_cast<size_t>(s)], 8);
        EXPECT_GE(d.batteryShipType[static_cast<size_t>(s)], batteries ? 1 : 0);
        EXPECT_LE(d.batteryShipType[static_cast<size_t>(s)], 8);
    }
}

}  // namespace

// Each sample file is cut at a list of fixed offsets. A cut of 0 gives every decoder empty input.
TEST(HostileFiles, TruncatedAtManyOffsets) {
    const Bytes un = sampleBytes("un1.dat"), d = sampleBytes("d1_1.dat"), m = sampleBytes("m1_1.dat"),
                e = sampleBytes("e1_1_1.dat"), c = sampleBytes("c1.dat");
    const Bytes sc = encodeScoreFile(ScoreTable{}), s92 = encodeLastEntries(LastEntries{});
    for (std::size_t cut : {0,   1,   2,   5,   13,  24,   100,  255,  256,  257,  279,
                            440, 537, 545, 700, 783, 2000, 2224, 2500, 8224, 14223}) {
        Diagnostics diag;
        // `take` keeps the first min(cut, size) bytes, so a cut past the end hands over the whole
        // file.
        auto take = [&](const Bytes& b) {
            return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(cut, b.size())));
        };
        // Only a file that was actually shortened must warn. A whole file (cut >= size) is skipped
        // for the unit, stage and terrain checks, because a whole file need not warn.
        if (cut < un.size()) {
            expectBounded(decodeUnitFile(take(un), "un1.dat", diag));
            EXPECT_FALSE(diag.warnings.empty()) << cut;
        }
        if (cut < d.size()) {
            // Clearing the warnings between decoders keeps one decoder's warnings from satisfying
            // the next decoder's check.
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
        // Script files are read in 256-byte records, and a partial last record still counts as
        // one. For example, 257 bytes give (257+255)/256 = 2 records, and 0 bytes give 0 records.
        EXPECT_EQ(records.size(), (std::min(cut, e.size()) + 255) / 256);
        // A warning is expected exactly when the kept length leaves a partial record. A cut of 256
        // gives no warning; a cut of 257 gives one.
        EXPECT_EQ(diag.warnings.empty(), std::min(cut, e.size()) % 256 == 0) << cut;
        // These three decoders only have to return; their results and warnings are not checked
        // here.
        decodeScenarioFile(take(c));
        decodeScoreFile(take(sc));
        decodeLastEntries(take(s92), diag);
    }
}

TEST(HostileFiles, GarbageOfEveryKind) {
    // For each of twenty seeds, most decoders get garbage of exactly their layout's size, so the
    // content is hostile but the length is not.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        Diagnostics diag;
        expectBounded(decodeUnitFile(garbage(kUnitFileSize, seed), "un1.dat", diag));
        expectBounded(decodeStageFile(garbage(kStageFileSize, seed), "d1_1.dat", diag));
        // Every terrain value read from garbage must be at most 4.
        for (auto k : decodeTerrainFile(garbage(kTerrainFileSize, seed), "m1_1.dat", diag)) EXPECT_LE(k, 4);
        decodeScriptFile(garbage(1000 + seed, seed), "e1_1_1.dat", diag);
        ScenarioInfo info = decodeScenarioFile(garbage(3000, seed));
        // No description line of a garbage scenario file may be longer than 255.
        for (const auto& t : info.description) EXPECT_LE(t.length(), 255);
        decodeScoreFile(garbage(kScoreFileSize, seed));
        LastEntries l = decodeLastEntries(garbage(kLastEntriesFileSize, seed), diag);
        EXPECT_GE(l.pool, 0);
        EXPECT_LE(l.pool, 4);
        const Bytes g = garbage(64, seed);
        // The settings decoder takes text, so the garbage bytes, NUL bytes included, are copied
        // into a std::string.
        Settings s = decodeSettings(std::string(g.begin(), g.end()), diag);
        EXPECT_GE(s.gameSpeed, 0);
        EXPECT_LE(s.gameSpeed, 1000);
        // Every warning names its file.
        for (const auto& w : diag.warnings) EXPECT_NE(w.text().find(".dat: "), std::string::npos) << w;
    }
}

// The sample is padded with 1000 bytes of 0xEE. There must be exactly one warning, mentioning
// "longer", and re-encoding must give back the unpadded sample, so the padding is dropped and
// nothing of the layout is lost.
TEST(HostileFiles, OversizedFilesAreReadUpToTheirLayout) {
    Bytes un = sampleBytes("un1.dat");
    un.resize(un.size() + 1000, 0xEE);
    Diagnostics diag;
    UnitFileData d = decodeUnitFile(un, "un1.dat", diag);
    ASSERT_EQ(diag.warnings.size(), 1u);
    EXPECT_NE(diag.warnings[0].text().find("longer"), std::string::npos);
    EXPECT_EQ(encodeUnitFile(d), sampleBytes("un1.dat"));
}

TEST(HostileFiles, LoadersSurviveDamagedCampaignFolders) {
    ScratchDir dir;
    // The garbage lengths here are not tied to any layout. The loaders still return true and warn,
    // and the loaded units and map must keep the same bounds that expectBounded checks.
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
    // With a folder under each data file's name, both loaders return false and give exactly one
    // warning each, two in all. The `g` from the first part is reused here.
    fs::create_directory(odd / "un1.dat");
    fs::create_directory(odd / "d1_1.dat");
    Diagnostics diag2;
    EXPECT_FALSE(readUnitFile(*g, odd.path(), diag2));
    EXPECT_FALSE(readStageFiles(*g, odd.path(), diag2));
    EXPECT_EQ(diag2.warnings.size(), 2u);
}

namespace {

// What the game says when it reads one of its files, or "" when it says nothing.
struct GameRead {
    const char* what;
    // The read in the lambda targets this file; the other entries of the folder are made hostile
    // in the same way.
    const char* file;  // the file under test; the others of the folder are hostile too
    // The lambda runs the game's read against `dir` and returns what it said: joined warnings or a
    // Problem text.
    std::function<std::string(const fs::path& dir)> read;
};

// Each warning's text gets a trailing newline. With no warnings the result is "", which is what
// GameRead calls saying nothing.
std::string joined(const Diagnostics& d) {
    std::string all;
    for (const auto& w : d.warnings) all += w.text() + "\n";
    return all;
}

// Runs every read of every hostile folder in a child process that may not
// pass folders it has no permission for (root may pass any: the child gives
// up root first) and returns "case|read|message" lines.
std::string readAllAsUnprivileged(const std::vector<std::pair<std::string, fs::path>>& folders,
                                  const std::vector<GameRead>& reads) {
    // The pipe carries the child's lines back to the parent. Each side closes the end it does not
    // use, so the parent's read loop reaches end of file once the child exits.
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // As root, the child drops supplementary groups, then the group, then the user. Groups
        // must go before setuid, which would remove the right to change them. Any failure exits
        // with 3 rather than reading as root.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        std::ostringstream out;
        for (const auto& [name, dir] : folders)
            for (const GameRead& r : reads) {
                std::string said = r.read(dir);
                // Newlines inside a message become spaces, so each case|read pair stays on one
                // line. The parent's search for the next '\n' relies on that.
                for (char& c : said)
                    if (c == '\n') c = ' ';
                out << name << "|" << r.what << "|" << said << "\n";
            }
        const std::string text = out.str();
        std::size_t done = 0;
        // `write` may send only part of the text, so it loops until everything is sent. Zero or an
        // error exits with 4.
        while (done < text.size()) {
            const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0) ::_exit(4);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buf[4096];
    // The parent reads until end of file or an error and collects everything the child sent.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal or any non-zero exit becomes an error string. That string contains none of the
    // expected heads, so the first ASSERT below fails and prints it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed with status " + std::to_string(status);
    return text;
}

}  // namespace

// Every file the game reads, where the folder holds something that cannot be
// read as that file: a symbolic link loop, a link into a folder that may not
// be searched, a link whose target name is too long, a folder. Each read goes
// on and says which file and why; a loop is not reported as a missing file.
TEST(HostileFiles, FilesThatCannotBeReachedAreNamedWithTheCause) {
    const std::vector<GameRead> reads = {
        {"scenario file", "c1.dat",
         [](const fs::path& dir) {
             Diagnostics d;
             EXPECT_FALSE(readScenarioFile(dir / "c1.dat", d));
             return joined(d);
         }},
        {"scenario list", "c1.dat",
         [](const fs::path& dir) {
             Diagnostics d;
             listScenarios(dir, d);
             return joined(d);
         }},
        {"unit file", "un1.dat",
         [](const fs::path& dir) {
             auto g = std::make_unique<GameState>();
             g->scenario = 1;
             Diagnostics d;
             readUnitFile(*g, dir, d);
             return joined(d);
         }},
        {"stage set-up: stage", "d1_1.dat",
         [](const fs::path& dir) {
             auto g = std::make_unique<GameState>();
             g->scenario = 1;
             g->operation = 1;
             Diagnostics d;
             enterOperation(*g, dir, d);
             return joined(d);
         }},
        {"stage set-up: terrain of the operation", "m1_2.dat",
         [](const fs::path& dir) {
             auto g = std::make_unique<GameState>();
             g->scenario = 1;
             g->operation = 2;
             Diagnostics d;
             enterOperation(*g, dir, d);
             return joined(d);
         }},
        {"operation jump: inherited terrain", "m1_1.dat",
         [](const fs::path& dir) {
             auto g = std::make_unique<GameState>();
             g->scenario = 1;
             Diagnostics d;
             // Starting in scenario 1, this prepares a jump to operation 2; the file looked at
             // under its label is m1_1.dat.
             prepareJumpToOperation(*g, dir, 2, d);
             return joined(d);
         }},
        {"script joins", "e1_1_1.dat",
         [](const fs::path& dir) {
             auto g = std::make_unique<GameState>();
             g->scenario = 1;
             Diagnostics d;
             applyJoinsBeforeOperation(*g, dir, 1, d);
             return joined(d);
         }},
        {"save", "s1.dat",
         [](const fs::path& dir) {
             auto g = std::make_unique<GameState>();
             Problem error;
             EXPECT_FALSE(loadSavedOperation(*g, dir / "s1.dat", &error));
             return error.text();
         }},
        {"scores", "sc1_1.dat",
         [](const fs::path& dir) {
             Problem error;
             EXPECT_FALSE(readScoreFile(dir / "sc1_1.dat", &error));
             return error.text();
         }},
        {"settings", "s91.dat",
         [](const fs::path& dir) {
             Diagnostics d;
             readSettings(dir / "s91.dat", d);
             return joined(d);
         }},
        {"last entries", "s92.dat",
         [](const fs::path& dir) {
             Diagnostics d;
             readLastEntries(dir / "s92.dat", d);
             return joined(d);
         }},
        {"icon strip", "rc1.bmp",
         [](const fs::path& dir) {
             bmp::Strip8 strip;
             Problem why;
             EXPECT_FALSE(bmp::readStrip8File(dir / "rc1.bmp", strip, &why));
             return why.text();
         }},
        {"replay", "last.qrp",
         [](const fs::path& dir) {
             Problem error;
             EXPECT_FALSE(readReplayFile(dir / "last.qrp", &error));
             return error.text();
         }},
    };
    // `name` is the case's folder name and line prefix, `says` is the cause text the message must
    // contain, and `make` builds the hostile entry for one file name.
    struct Case {
        const char* name;
        const char* says;
        std::function<void(const fs::path& dir, const std::string& file)> make;
    };
    const std::vector<Case> cases = {
        {"symbolic link loop", "symbolic link loop",
         [](const fs::path& dir, const std::string& f) { fs::create_symlink(f, dir / f); }},
        {"folder that may not be searched", "permission denied",
         [](const fs::path& dir, const std::string& f) {
             fs::create_directories(dir / "locked");
             // The link points into `locked`. Its permissions are removed only after every link of
             // the case is made, so the child cannot search it.
             fs::create_symlink(fs::path("locked") / f, dir / f);
         }},
        {"name too long", "name too long",
         [](const fs::path& dir, const std::string& f) {
             // The link target's first component is 300 characters long, which the path lookup
             // rejects as a name that is too long.
             fs::create_symlink(fs::path(std::string(300, 'x')) / f, dir / f);
         }},
        {"folder in place of the file", "a folder, not a regular file",
         [](const fs::path& dir, const std::string& f) { fs::create_directory(dir / f); }},
    };
    ScratchDir root;
    // The root gets full access for its owner and search-only access for group and others. The
    // unprivileged child can then reach each case folder by name without being able to list the
    // root.
    fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    std::vector<std::pair<std::string, fs::path>> folders;
    for (const Case& c : cases) {
        const fs::path dir = root / c.name;
        fs::create_directories(dir);
        // Every file the reads look at is hostile; the stage files of
        // operations 1 and 2 make both operations count.
        for (const char* f :
             {"c1.dat", "un1.dat", "d1_1.dat", "d1_2.dat", "m1_1.dat", "m1_2.dat", "e1_1_1.dat", "s1.dat",
              "sc1_1.dat", "s91.dat", "s92.dat", "rc1.bmp", "last.qrp"})
            c.make(dir, f);
        // Locking happens once per case folder after its entries exist. The lock is undone before
        // the checks, so the scratch folder can still be removed.
        if (fs::exists(dir / "locked")) fs::permissions(dir / "locked", fs::perms::none);
        folders.emplace_back(c.name, dir);
    }
    // All reads of all cases run in a single child process, one line each.
    const std::string lines = readAllAsUnprivileged(folders, reads);
    for (const Case& c : cases) {
        if (fs::exists(root / c.name / "locked"))
            fs::permissions(root / c.name / "locked", fs::perms::owner_all);
        for (const GameRead& r : reads) {
            // `head` marks a result line, and `said` is the rest of that line up to its newline.
            const std::string head = std::string(c.name) + "|" + r.what + "|";
            const auto at = lines.find(head);
            ASSERT_NE(at, std::string::npos) << head << " missing from:\n" << lines;
            const std::string said = lines.substr(at + head.size(), lines.find('\n', at) - at - head.size());
            SCOPED_TRACE(head + said);
            EXPECT_NE(said.find(r.file), std::string::npos) << "the message does not name the file";
            EXPECT_NE(said.find(c.says), std::string::npos) << "the message does not give the cause";
            // No cause may be reported as "not found"; for the link loop, this is the check that a
            // loop is not mistaken for a missing file.
            EXPECT_EQ(said.find("not found"), std::string::npos);
        }
    }
}
