#pragma once
// Every file the game reads or writes: names, plain data structs for each
// layout, byte-exact encoders and decoders, and the loaders that apply them
// to the GameState. Decoders never trust their input: values that would
// later index memory are clamped or refused with a warning that names the
// file and the field.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "state/GameState.h"

namespace qel {

namespace fs = std::filesystem;

// Warnings and errors collected while reading outside input.
struct Diagnostics {
    std::vector<std::string> warnings;
    void warn(const std::string& file, const std::string& field, const std::string& message) {
        warnings.push_back(file + ": " + field + ": " + message);
    }
};

// ---- file names (numbers in decimal, no leading zeros) ----
std::string scenarioFileName(int scenario);                         // c1.dat
std::string unitFileName(int scenario);                             // un1.dat
std::string terrainFileName(int scenario, int operation);           // m1_1.dat
std::string stageFileName(int scenario, int operation);             // d1_1.dat
std::string scriptFileName(int scenario, int operation, int part);  // e1_1_1.dat
std::string saveFileName(int slot);                                 // s1.dat .. s5.dat
std::string scoreFileName(int scenario, int operation);             // sc1_1.dat
inline constexpr const char* kSettingsFileName = "s91.dat";
inline constexpr const char* kLastEntriesFileName = "s92.dat";
inline constexpr const char* kFallbackUnitFileName = "un0.dat";

// ---- whole-file I/O ----
// Reads a file whole. Files larger than maxBytes are refused.
std::optional<std::vector<std::uint8_t>> readFileBytes(const fs::path& path, std::string* error,
                                                       std::size_t maxBytes = 4u << 20);
// Writes to a temporary file beside the target and renames it into place, so
// a failed write never destroys the old file. Returns false with a message.
bool writeFileAtomically(const fs::path& path, const std::vector<std::uint8_t>& data, std::string* error);

// ---- unit file (14224 bytes) ----
constexpr std::size_t kUnitFileSize = 14224;
struct UnitFileData {
    std::array<ShipType, kShipTypes + 1> shipTypes{};                 // 1..8 used
    PerSide<std::array<CommanderRecord, kRosterSize + 1>> rosters{};  // 1..20 used
};
UnitFileData decodeUnitFile(const std::vector<std::uint8_t>& bytes, const std::string& fileName,
                            Diagnostics& diag);
std::vector<std::uint8_t> encodeUnitFile(const UnitFileData& data);
// Reads "un<scenario>.dat" (else "un0.dat") from dir into the ship types and
// both rosters, keeping the player's commander (side 0, entry 1). Returns
// false when neither file exists (the state is then unchanged).
bool readUnitFile(GameState& g, const fs::path& dir, Diagnostics& diag);
// What readUnitFile does with a decoded file: ship types and both rosters,
// keeping the player's commander.
void applyUnitFile(GameState& g, const UnitFileData& d);

// ---- terrain file (441 bytes) ----
constexpr std::size_t kTerrainFileSize = 441;
using TerrainData = std::array<std::uint8_t, kTerrainFileSize>;
TerrainData decodeTerrainFile(const std::vector<std::uint8_t>& bytes, const std::string& fileName,
                              Diagnostics& diag);
std::vector<std::uint8_t> encodeTerrainFile(const TerrainData& data);

// ---- stage file (784 bytes) ----
constexpr std::size_t kStageFileSize = 784;
struct StageUnitEntry {
    std::int16_t x = 0, y = 0, shipCount = 0, heading = 0, inUse = 0, commander = 0;
};
struct StageFileData {
    PerSide<std::uint8_t> winByFlagship{}, winByAllFleets{}, winByTime{};
    PerSide<std::int32_t> timeLimit{};
    PerSide<std::array<std::uint8_t, kBatteries>> winByBattery{};
    Text music;
    Text text2;
    PerSide<std::int16_t> fleetShipType{}, batteryShipType{};
    PerSide<std::array<StageUnitEntry, kSlots>> units{};
};
StageFileData decodeStageFile(const std::vector<std::uint8_t>& bytes, const std::string& fileName,
                              Diagnostics& diag);
std::vector<std::uint8_t> encodeStageFile(const StageFileData& data);
// Reads the terrain file (optional) and the stage file of the current
// scenario and operation into the state. Returns false when the stage file
// does not exist (the victory and unit data are then left as they were).
bool readStageFiles(GameState& g, const fs::path& dir, Diagnostics& diag);
// What readStageFiles does with a decoded stage file: victory conditions,
// time limits (their progress and the clock restart), music, second text,
// ship types and the unit entries.
void applyStageFile(GameState& g, const StageFileData& d);

// ---- scenario file (text: title, description up to the first empty line) ----
struct ScenarioInfo {
    Text title;
    std::vector<Text> description;  // includes the closing empty line when present
};
std::optional<ScenarioInfo> readScenarioFile(const fs::path& path, Diagnostics& diag);
ScenarioInfo decodeScenarioFile(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> encodeScenarioFile(const ScenarioInfo& info);  // CR LF lines

// ---- event script (records of 256 bytes) ----
using ScriptRecords = std::vector<Text>;
ScriptRecords decodeScriptFile(const std::vector<std::uint8_t>& bytes, const std::string& fileName,
                               Diagnostics& diag);
std::vector<std::uint8_t> encodeScriptFile(const ScriptRecords& records);

// ---- save file (857856 bytes) ----
constexpr std::size_t kSaveFileSize = 857856;
std::vector<std::uint8_t> encodeSaveFile(const GameState& g);
// Verifies the whole file first (size, counts, indices, orders); on success
// resets the units and applies it. On failure the state is left untouched
// and the error names the file and the field.
bool decodeSaveFile(GameState& g, const std::vector<std::uint8_t>& bytes, const std::string& fileName,
                    std::string* error, Diagnostics* diag = nullptr);
bool writeSaveFile(const GameState& g, const fs::path& path, std::string* error);
// `diag`, when given, receives a warning for every heading wrapped into 0..359.
bool readSaveFile(GameState& g, const fs::path& path, std::string* error, Diagnostics* diag = nullptr);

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
std::optional<ScoreTable> readScoreFile(const fs::path& path, std::string* error);
bool writeScoreFile(const fs::path& path, const ScoreTable& table, std::string* error);

// ---- settings "s91.dat" (text: game speed, music on/off) ----
struct Settings {
    int gameSpeed = 100;  // 0..1000
    bool bgmEnabled = true;
};
Settings decodeSettings(const std::string& text, Diagnostics& diag);
std::string encodeSettings(const Settings& s);                   // "100\r\n1\r\n"
Settings readSettings(const fs::path& path, Diagnostics& diag);  // missing file: defaults
bool writeSettings(const fs::path& path, const Settings& s, std::string* error);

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
bool writeLastEntries(const fs::path& path, const LastEntries& e, std::string* error);

}  // namespace qel
