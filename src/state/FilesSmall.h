#pragma once
// The player's small files: the high-score tables, the settings ("s91.dat")
// and the last new-game entries ("s92.dat").
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/FilesIo.h"
#include "state/Text.h"

namespace qel {

// ---- score file (2575 bytes: five entries of 515) ----
constexpr std::size_t kScoreFileSize = 2575;
struct ScoreEntry {
    std::int8_t used = -1;
    Text commanderName;
    std::int16_t points = 0;
    Text date;
};
using ScoreTable = std::array<ScoreEntry, 5>;
ScoreTable decodeScoreFile(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> encodeScoreFile(const ScoreTable& table);
// Enters a score; returns its row 1..5, or -1 when it is lower than five
// existing entries (the table is then unchanged).
int insertScore(ScoreTable& table, const Text& commanderName, std::int16_t points, const Text& date);
// A missing file reads as five empty entries; a short one fills the entries
// it holds. Returns nullopt (with a message) only when the file exists but
// cannot be read.
std::optional<ScoreTable> readScoreFile(const fs::path& path, Problem* problem);
bool writeScoreFile(const fs::path& path, const ScoreTable& table, Problem* problem);

// ---- settings "s91.dat" (text: game speed, music on/off) ----
struct Settings {
    int gameSpeed = 100;  // 0..1000
    bool bgmEnabled = true;
};
Settings decodeSettings(const std::string& text, Diagnostics& diag);
std::string encodeSettings(const Settings& s);                   // "100\r\n1\r\n"
Settings readSettings(const fs::path& path, Diagnostics& diag);  // missing file: defaults
bool writeSettings(const fs::path& path, const Settings& s, Problem* problem);

// ---- last new-game entries "s92.dat" (276 bytes) ----
constexpr std::size_t kLastEntriesFileSize = 276;
struct LastEntries {
    std::array<std::int32_t, 4> points{};  // leadership, attack, defence, mobility
    std::int32_t pool = 4;
    Text name;
};
LastEntries decodeLastEntries(const std::vector<std::uint8_t>& bytes, Diagnostics& diag);
std::vector<std::uint8_t> encodeLastEntries(const LastEntries& e);
// A missing file gives the fresh entries (no points given, pool 4, no name).
LastEntries readLastEntries(const fs::path& path, Diagnostics& diag);
bool writeLastEntries(const fs::path& path, const LastEntries& e, Problem* problem);

}  // namespace qel
