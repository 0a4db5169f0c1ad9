// High-score tables, settings and the last new-game entries.
#include <gtest/gtest.h>

#include "files_test_util.h"
#include "state/FilesIo.h"
#include "state/FilesSmall.h"

using namespace qel;
using namespace qel::testutil;

namespace {

// Fills the first rows in list order, with each row's used set to its 1-based position and a fixed
// name and date. Rows past the list stay value-initialised. Points are narrowed to int16_t.
ScoreTable tableOf(std::initializer_list<int> points) {
    ScoreTable t{};
    int k = 0;
    for (int p : points) {
        t[static_cast<size_t>(k)].used = static_cast<std::int8_t>(k + 1);
        t[static_cast<size_t>(k)].commanderName = sj("先客");
        t[static_cast<size_t>(k)].points = static_cast<std::int16_t>(p);
        t[static_cast<size_t>(k)].date = sj("2026/01/01");
        ++k;
    }
    return t;
}

// Maps every row to its points, or to -99999 when used is not positive, so free rows compare equal
// regardless of their other fields. For example, a table holding 500 and 300 gives {500, 300,
// -99999, -99999, -99999}.
std::vector<int> pointsOf(const ScoreTable& t) {
    std::vector<int> v;
    for (const auto& e : t) v.push_back(e.used > 0 ? e.points : -99999);
    return v;
}

}  // namespace

// Each case gives the points already present, the new score, the expected 1-based row (-1 when not
// entered) and the resulting column. A tie goes below the existing equal score: inserting 300 into
// {500, 300, 100} returns row 3. On a full table a score equal to the lowest is rejected.
TEST(InsertScore, Cases) {
    constexpr int E = -99999;  // empty row
    struct Case {
        const char* what;
        std::vector<int> before;
        int points;
        int row;
        std::vector<int> after;
    } cases[] = {
        {"first win", {}, 500, 1, {500, E, E, E, E}},
        {"higher than all", {300, 200}, 400, 1, {400, 300, 200, E, E}},
        {"equal score goes below", {500, 300, 100}, 300, 3, {500, 300, 300, 100, E}},
        {"lower fills the free row", {500, 300}, 10, 3, {500, 300, 10, E, E}},
        {"full table, last row pushed out", {500, 400, 300, 200, 100}, 250, 4, {500, 400, 300, 250, 200}},
        {"sixth lowest is not entered", {500, 400, 300, 200, 100}, 50, -1, {500, 400, 300, 200, 100}},
        {"equal to the fifth is not entered", {500, 400, 300, 200, 100}, 100, -1, {500, 400, 300, 200, 100}},
        {"negative score into a free row", {10}, -20, 2, {10, -20, E, E, E}},
        {"negative above a lower negative", {10, -50}, -20, 2, {10, -20, -50, E, E}},
    };
    for (const auto& c : cases) {
        // Prefilled rows get only used and points; their names and dates stay default.
        ScoreTable t{};
        if (!c.before.empty()) {
            int k = 0;
            for (int p : c.before) {
                t[static_cast<size_t>(k)].used = static_cast<std::int8_t>(k + 1);
                t[static_cast<size_t>(k)].points = static_cast<std::int16_t>(p);
                ++k;
            }
        }
        // Comparing encoded bytes lets a rejected score prove that no field changed at all, not
        // only the points.
        const auto bytesBefore = encodeScoreFile(t);
        const int row =
            insertScore(t, sj("新田"), static_cast<std::int16_t>(c.points), sj("2026/12/12 15:00:00"));
        EXPECT_EQ(row, c.row) << c.what;
        EXPECT_EQ(pointsOf(t), c.after) << c.what;
        // An entered row takes the row number it lands on as its used value, plus the new name and
        // date.
        if (row > 0) {
            const ScoreEntry& e = t[static_cast<size_t>(row - 1)];
            EXPECT_EQ(e.used, row) << c.what;
            EXPECT_EQ(e.commanderName.toUtf8(), "新田") << c.what;
            EXPECT_EQ(e.date.toUtf8(), "2026/12/12 15:00:00") << c.what;
        } else {
            EXPECT_EQ(encodeScoreFile(t), bytesBefore) << c.what;
        }
    }
}

// Rows pushed down keep all their fields, so used no longer matches position. Inserting 400 into
// {500, 300} moves the 300 row to index 2 with used still 2.
TEST(InsertScore, MovedEntriesKeepAllTheirFields) {
    ScoreTable t = tableOf({500, 300});
    t[1].used = 2;
    t[1].commanderName = sj("二番");
    t[1].date = sj("昨日");
    ASSERT_EQ(insertScore(t, sj("新"), 400, sj("今日")), 2);
    EXPECT_EQ(t[2].used, 2);  // the row number it had when it was made
    EXPECT_EQ(t[2].commanderName.toUtf8(), "二番");
    EXPECT_EQ(t[2].date.toUtf8(), "昨日");
    EXPECT_EQ(t[2].points, 300);
}

// With 515-byte entries, a prefix of size bytes holds size / 515 whole entries and touches one
// more when the division leaves a remainder. For size 1000, whole is 1 and touched is 2. Entry 0
// is checked, entry 1 is partial and left unchecked, and entries 2 to 4 must read as empty. For
// size 2574, only the fifth entry is partial.
TEST(ScoreFile, ShortFileFillsOnlyTheEntriesItHolds) {
    auto full = encodeScoreFile(tableOf({900, 800, 700, 600, 500}));
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{515}, std::size_t{1000}, std::size_t{2574}}) {
        std::vector<std::uint8_t> b(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        ScoreTable t = decodeScoreFile(b);
        const std::size_t whole = size / 515, touched = (size + 514) / 515;
        for (std::size_t k = 0; k < 5; ++k) {
            if (k < whole) {
                EXPECT_EQ(t[k].points, 900 - 100 * static_cast<int>(k)) << size;
            }
            if (k >= touched) {
                EXPECT_EQ(t[k].used, -1) << size << " entry " << k;
            }
        }
    }
}

// The text holds a speed line then a music line, with blank lines and surrounding blanks skipped.
// Speed is clamped to 0..1000 and falls back to 100 when unparsable. Music is on only for "1", and
// stays on when its line is missing. Each problem adds one warning: "5000" becomes 1000 with one
// warning, "70 ms" keeps 70 but still warns, and empty text gives both defaults with two warnings.
TEST(Settings, ReadingAndClamps) {
    struct Case {
        const char* text;
        int speed;
        bool bgm;
        std::size_t warnings;
    } cases[] = {
        {"0\r\n1\r\n", 0, true, 0},
        {"1000\r\n0\r\n", 1000, false, 0},
        {"100\r\n2\r\n", 100, false, 0},      // only 1 means music on
        {"250\n1\n", 250, true, 0},           // bare line feeds
        {"\r\n  40 \r\n\r\n1", 40, true, 0},  // blank lines and blanks skipped
        {"5000\r\n1\r\n", 1000, true, 1},
        {"-3\r\n1\r\n", 0, true, 1},
        {"99999999999999999999999\r\n0\r\n", 1000, false, 1},
        {"fast\r\n0\r\n", 100, false, 1},
        {"70 ms\r\n1\r\n", 70, true, 1},
        {"70\r\n", 70, true, 1},  // music line missing: stays on
        {"", 100, true, 2},
    };
    for (const auto& c : cases) {
        Diagnostics diag;
        Settings s = decodeSettings(c.text, diag);
        EXPECT_EQ(s.gameSpeed, c.speed) << c.text;
        EXPECT_EQ(s.bgmEnabled, c.bgm) << c.text;
        EXPECT_EQ(diag.warnings.size(), c.warnings) << c.text;
        // rfind with position 0 only matches at the start, so this is a starts-with test.
        for (const auto& w : diag.warnings) EXPECT_EQ(w.text().rfind("s91.dat: ", 0), 0u) << w;
    }
}

// A missing file gives the defaults without a warning. Writing produces CRLF-terminated lines, so
// {7, false} becomes the six bytes checked below.
TEST(Settings, FileRoundTripAndMissingFile) {
    ScratchDir dir;
    Diagnostics diag;
    Settings d = readSettings(dir / "s91.dat", diag);
    EXPECT_EQ(d.gameSpeed, 100);
    EXPECT_TRUE(d.bgmEnabled);
    EXPECT_TRUE(diag.warnings.empty());
    Problem error;
    ASSERT_TRUE(writeSettings(dir / "s91.dat", {7, false}, &error)) << error;
    EXPECT_EQ(*readFileBytes(dir / "s91.dat", &error),
              (std::vector<std::uint8_t>{'7', '\r', '\n', '0', '\r', '\n'}));
    Settings s = readSettings(dir / "s91.dat", diag);
    EXPECT_EQ(s.gameSpeed, 7);
    EXPECT_FALSE(s.bgmEnabled);
}

// Every kept case has four values plus pool totalling exactly 4 with none negative. Each rejected
// case breaks one of these: the total is 2000000004, 8 or 0, or a value is -1. A rejected case is
// replaced by zero points and a pool of 4, the name survives, and a warning starts with "s92.dat:
// ".
TEST(LastEntries, OutOfRangeCountsGiveTheFreshDistribution) {
    struct Case {
        std::array<std::int32_t, 4> points;
        std::int32_t pool;
        bool kept;
    } cases[] = {
        {{4, 0, 0, 0}, 0, true},   {{1, 1, 1, 1}, 0, true},
        {{0, 0, 0, 0}, 4, true},   {{0, 0, 0, 0}, 2000000000, false},  // the pool bounds a drawing loop
        {{-1, 0, 0, 0}, 5, false}, {{2, 2, 2, 2}, 0, false},  // more points than the dialog hands out
        {{0, 0, 0, 0}, 0, false},
    };
    for (const auto& c : cases) {
        LastEntries e;
        e.points = c.points;
        e.pool = c.pool;
        e.name = sj("東条");
        Diagnostics diag;
        // Encoding first makes decode see the values as a file would hold them.
        LastEntries r = decodeLastEntries(encodeLastEntries(e), diag);
        EXPECT_EQ(r.name.toUtf8(), "東条");
        if (c.kept) {
            EXPECT_EQ(r.points, c.points);
            EXPECT_EQ(r.pool, c.pool);
            EXPECT_TRUE(diag.warnings.empty());
        } else {
            EXPECT_EQ(r.points, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
            EXPECT_EQ(r.pool, 4);
            ASSERT_FALSE(diag.warnings.empty());
            EXPECT_EQ(diag.warnings[0].text().rfind("s92.dat: ", 0), 0u);
        }
    }
}

// A missing score file reads as a table of empty rows (used -1) rather than failing. The written
// file has exactly kScoreFileSize bytes and reads back to identical bytes.
TEST(SmallFiles, ScoreAndLastEntriesFiles) {
    ScratchDir dir;
    Problem error;
    auto none = readScoreFile(dir / "sc1_1.dat", &error);
    ASSERT_TRUE(none);
    for (const auto& e : *none) EXPECT_EQ(e.used, -1);
    ScoreTable t = *none;
    ASSERT_EQ(insertScore(t, sj("新田"), 120, sj("2026/12/12")), 1);
    ASSERT_TRUE(writeScoreFile(dir / "sc1_1.dat", t, &error)) << error;
    EXPECT_EQ(fs::file_size(dir / "sc1_1.dat"), kScoreFileSize);
    auto back = readScoreFile(dir / "sc1_1.dat", &error);
    ASSERT_TRUE(back);
    EXPECT_EQ(encodeScoreFile(*back), encodeScoreFile(t));
    // A directory at the path is a read error, unlike an absent file.
    fs::create_directory(dir / "sc1_2.dat");
    EXPECT_FALSE(readScoreFile(dir / "sc1_2.dat", &error));

    Diagnostics diag;
    // A missing s92.dat gives the fresh distribution, with pool 4 and an empty name.
    LastEntries fresh = readLastEntries(dir / "s92.dat", diag);
    EXPECT_EQ(fresh.pool, 4);
    EXPECT_TRUE(fresh.name.empty());
    LastEntries e;
    e.points = {0, 3, 0, 0};
    e.pool = 1;
    e.name = sj("東条");
    ASSERT_TRUE(writeLastEntries(dir / "s92.dat", e, &error)) << error;
    EXPECT_EQ(fs::file_size(dir / "s92.dat"), kLastEntriesFileSize);
    LastEntries r = readLastEntries(dir / "s92.dat", diag);
    EXPECT_EQ(r.points, e.points);
    EXPECT_EQ(r.pool, 1);
    EXPECT_EQ(r.name.toUtf8(), "東条");
    EXPECT_TRUE(diag.warnings.empty());
}
