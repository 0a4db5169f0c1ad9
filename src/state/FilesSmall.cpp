// The small files the game writes for itself: high-score tables, the
// settings and the last entries of the new-game dialog.
#include "state/FilesSmall.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "state/ByteIO.h"
#include "state/FilesCheck.h"
#include "state/FilesIo.h"

namespace qel {

// --------------------------------------------------------------- score file

namespace {
constexpr std::size_t kScoreEntrySize = 515;
}

ScoreTable decodeScoreFile(const std::vector<std::uint8_t>& bytes) {
    ScoreTable table{};
    ByteReader r(bytes);
    for (std::size_t k = 0; k < table.size(); ++k) {
        // An entry the file does not reach stays empty; a partly present one
        // is read as far as it goes.
        if (k * kScoreEntrySize >= bytes.size()) break;
        r.seek(k * kScoreEntrySize);
        ScoreEntry& e = table[k];
        e.used = r.s8();
        e.commanderName = r.text();
        e.points = r.s16();
        e.date = r.text();
    }
    return table;
}

std::vector<std::uint8_t> encodeScoreFile(const ScoreTable& table) {
    ByteWriter w;
    for (const auto& e : table) {
        w.s8(e.used);
        w.text(e.commanderName);
        w.s16(e.points);
        w.text(e.date);
    }
    return std::move(w.data());
}

int insertScore(ScoreTable& table, const Text& commanderName, std::int16_t points, const Text& date) {
    for (std::size_t k = 0; k < table.size(); ++k) {
        // The first row that is empty or holds fewer points takes the score,
        // so an equal score goes below the existing one.
        if (table[k].used > 0 && table[k].points >= points) continue;
        for (std::size_t m = table.size() - 1; m > k; --m) table[m] = table[m - 1];
        ScoreEntry& e = table[k];
        e.used = static_cast<std::int8_t>(k + 1);
        e.commanderName = commanderName;
        e.points = points;
        e.date = date;
        return static_cast<int>(k + 1);
    }
    return -1;
}

std::optional<ScoreTable> readScoreFile(const fs::path& path, Problem* problem) {
    if (pathAbsent(path)) return ScoreTable{};
    // A score file is 2575 bytes; anything far larger is not one.
    auto bytes = readFileBytes(path, problem, 64 * 1024);
    if (!bytes) return std::nullopt;
    return decodeScoreFile(*bytes);
}

bool writeScoreFile(const fs::path& path, const ScoreTable& table, Problem* problem) {
    return writeFileAtomically(path, encodeScoreFile(table), problem);
}

// ------------------------------------------------------------ settings file

namespace {

// Reads the integer at the start of a line (blanks around it allowed).
// Returns false when the line does not start with a number.
bool leadingInteger(std::string_view line, long long* value, bool* trailing) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const char* first = line.data() + i;
    const char* last = line.data() + line.size();
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, *value);
    if (ec == std::errc::result_out_of_range) {
        // Far too many digits: saturate, the caller clamps anyway.
        *value = (*first == '-') ? INT64_MIN : INT64_MAX;
        while (ptr != last && (std::isdigit(static_cast<unsigned char>(*ptr)) || *ptr == '-')) ++ptr;
    } else if (ec != std::errc()) {
        return false;
    }
    while (ptr != last && (*ptr == ' ' || *ptr == '\t')) ++ptr;
    *trailing = ptr != last;
    return true;
}

}  // namespace

Settings decodeSettings(const std::string& text, Diagnostics& diag) {
    const std::string file = kSettingsFileName;
    Settings s;
    std::vector<std::string_view> lines;
    std::string_view rest(text);
    while (!rest.empty() && lines.size() < 2) {
        std::size_t end = rest.find_first_of("\r\n");
        std::string_view line = rest.substr(0, end);
        // Blank lines before a value are skipped, as the number reader skips
        // line breaks.
        bool blank = line.find_first_not_of(" \t") == std::string_view::npos;
        if (!blank) lines.push_back(line);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    long long v = 0;
    bool trailing = false;
    if (lines.empty() || !leadingInteger(lines[0], &v, &trailing)) {
        diag.warn(file, "gameSpeed", "no number on the first line; the default 100 is used");
    } else {
        if (trailing) diag.warn(file, "gameSpeed", "text after the number is ignored");
        // Game speed sets the timer interval (limits::kGameSpeed).
        const long long c = limits::kGameSpeed.bounded(v);
        if (c != v)
            diag.warn(file, "gameSpeed",
                      std::to_string(v) + " is outside " + limits::kGameSpeed.rangeText() + ", clamped to " +
                          std::to_string(c));
        s.gameSpeed = static_cast<int>(c);
    }
    if (lines.size() < 2 || !leadingInteger(lines[1], &v, &trailing)) {
        diag.warn(file, "bgmEnabled", "no number on the second line; music stays on");
    } else {
        if (trailing) diag.warn(file, "bgmEnabled", "text after the number is ignored");
        // Music is on exactly when the second number is 1.
        s.bgmEnabled = v == 1;
    }
    return s;
}

std::string encodeSettings(const Settings& s) {
    return std::to_string(s.gameSpeed) + "\r\n" + (s.bgmEnabled ? "1" : "0") + "\r\n";
}

Settings readSettings(const fs::path& path, Diagnostics& diag) {
    if (pathAbsent(path)) return Settings{};
    Problem problem;
    // Two short lines; anything large is not a settings file.
    auto bytes = readFileBytes(path, &problem, 64 * 1024);
    if (!bytes) {
        diag.warn(kSettingsFileName, "file", problem.text() + "; the default settings are used");
        return Settings{};
    }
    return decodeSettings(std::string(bytes->begin(), bytes->end()), diag);
}

bool writeSettings(const fs::path& path, const Settings& s, Problem* problem) {
    const std::string text = encodeSettings(s);
    return writeFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()), problem);
}

// ---------------------------------------------------------- last entries file

LastEntries decodeLastEntries(const std::vector<std::uint8_t>& bytes, Diagnostics& diag) {
    const std::string file = kLastEntriesFileName;
    filecheck::checkSize(bytes.size(), kLastEntriesFileSize, diag, file);
    LastEntries e;
    ByteReader r(bytes);
    for (auto& p : e.points) p = r.s32();
    e.pool = r.s32();
    e.name = r.text();
    // The dialog hands out four bonus points: every count lies in 0..4 and
    // together they make four. Anything else (the pool count also bounds a
    // drawing loop) gives the fresh distribution; the name is kept.
    static const char* const names[] = {"points[leadership]", "points[attack]", "points[defence]",
                                        "points[mobility]"};
    long long sum = e.pool;
    const ValueLimit& count = limits::kBonusPoints;
    bool sound = count.contains(e.pool);
    if (!sound) diag.warn(file, "pool", std::to_string(e.pool) + " is outside " + count.rangeText());
    for (std::size_t i = 0; i < e.points.size(); ++i) {
        sum += e.points[i];
        if (!count.contains(e.points[i])) {
            diag.warn(file, names[i], std::to_string(e.points[i]) + " is outside " + count.rangeText());
            sound = false;
        }
    }
    if (sound && sum != 4) {
        diag.warn(file, "pool", "points and pool add up to " + std::to_string(sum) + " instead of 4");
        sound = false;
    }
    if (!sound) {
        diag.warn(file, "points", "the fresh distribution (no points given, pool 4) is used");
        e.points = {0, 0, 0, 0};
        e.pool = 4;
    }
    return e;
}

std::vector<std::uint8_t> encodeLastEntries(const LastEntries& e) {
    ByteWriter w;
    for (auto p : e.points) w.s32(p);
    w.s32(e.pool);
    w.text(e.name);
    return std::move(w.data());
}

LastEntries readLastEntries(const fs::path& path, Diagnostics& diag) {
    if (pathAbsent(path)) return LastEntries{};
    Problem problem;
    auto bytes = readFileBytes(path, &problem, 64 * 1024);
    if (!bytes) {
        diag.warn(kLastEntriesFileName, "file", problem.text() + "; the fresh entries are used");
        return LastEntries{};
    }
    return decodeLastEntries(*bytes, diag);
}

bool writeLastEntries(const fs::path& path, const LastEntries& e, Problem* problem) {
    return writeFileAtomically(path, encodeLastEntries(e), problem);
}

}  // namespace qel
