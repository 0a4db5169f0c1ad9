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

#include "state/Problem.h"

namespace qel {

namespace fs = std::filesystem;

// Warnings and errors collected while reading outside input.
struct Diagnostics {
    std::vector<Problem> warnings;
    void warn(const std::string& file, const std::string& field, const std::string& message) {
        warnings.push_back(Problem{file, field, 0, 0, message});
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

// ---- looking at outside paths ----
// Every look at a path that came from outside (the game folder, a command
// line, a data file) goes through these: they use the error_code overloads of
// std::filesystem only, so nothing throws, and a path that cannot be looked at
// (a symbolic link loop, a folder on the way that may not be searched, a name
// too long) is told apart from one that is simply not there.
enum class PathKind { Absent, File, Folder, Other, Unreachable };
struct PathInfo {
    PathKind kind = PathKind::Absent;
    std::string problem;      // why it cannot be read as a file ("" for a regular file)
    std::uintmax_t size = 0;  // of a regular file
    bool absent() const { return kind == PathKind::Absent; }
    bool file() const { return kind == PathKind::File; }
    bool folder() const { return kind == PathKind::Folder; }
};
PathInfo inspectPath(const fs::path& path);
// Nothing at all is there; a path that cannot be looked at is not absent.
inline bool pathAbsent(const fs::path& path) {
    return inspectPath(path).absent();
}
inline bool isFolder(const fs::path& path) {
    return inspectPath(path).folder();
}

// The entries of a folder, sorted by name, each already inspected (links
// followed). Returns nullopt with a message naming the folder when it cannot
// be listed.
struct FolderEntry {
    fs::path path;
    PathInfo info;
};
std::optional<std::vector<FolderEntry>> listFolder(const fs::path& dir, Problem* problem);

// ---- whole-file I/O ----
// Reads a file whole. Files larger than maxBytes are refused.
std::optional<std::vector<std::uint8_t>> readFileBytes(const fs::path& path, Problem* problem,
                                                       std::size_t maxBytes = 4u << 20);
// Writes to a temporary file beside the target and renames it into place, so
// a failed write never destroys the old file. Returns false with the problem.
bool writeFileAtomically(const fs::path& path, const std::vector<std::uint8_t>& data, Problem* problem);

}  // namespace qel
