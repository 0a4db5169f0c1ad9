#pragma once
// Reading and writing the game's files: their names, whole-file reads with a
// size limit, atomic writes, and the diagnostics the decoders fill. Decoders
// never trust their input: values that would later index memory are clamped
// or refused with a warning that names the file and the field.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace qel
