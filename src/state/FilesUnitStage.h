#pragma once
// The files of a scenario and its operations: the unit file (ship types and
// rosters), the terrain and stage files of an operation, the scenario text
// and the event scripts. Layouts as plain structs, byte-exact encoders and
// decoders, and the loaders that apply them to the GameState.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/FilesIo.h"
#include "state/GameState.h"
#include "state/Text.h"

namespace qel {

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

}  // namespace qel
