#pragma once
// A whole campaign as the authoring tools see it: per scenario its title,
// description, ship types and rosters, and per operation its stage data,
// terrain and the two scripts. It is loaded from the readable TOML sources
// (one folder "scenario<n>" per scenario holding scenario.toml and
// operation<k>.toml) or from a compiled campaign folder, and written to
// either. Compiling a decompiled campaign gives the same bytes.
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "state/FilesIo.h"
#include "state/FilesUnitStage.h"
#include "state/Problem.h"

namespace qel::campaign {

namespace fs = std::filesystem;

// A problem in a source file, with its place (what() is its text:
// "file:line:column: message").
struct SourceError : std::runtime_error {
    explicit SourceError(Problem p) : std::runtime_error(p.text()), problem(std::move(p)) {}
    Problem problem;
};

struct OperationSource {
    StageFileData stage;
    std::optional<TerrainData> terrain;     // no terrain file when absent
    std::optional<ScriptRecords> briefing;  // phase 1; no file when absent
    std::optional<ScriptRecords> epilogue;  // phase 2
};

struct ScenarioSource {
    int number = 0;
    std::optional<ScenarioInfo> info;   // c<n>.dat; absent for a folder that only holds units
    std::optional<UnitFileData> units;  // un<n>.dat
    std::map<int, OperationSource> operations;
};

using Campaign = std::map<int, ScenarioSource>;

// Names of the unit slots in the sources, slot 0..9.
extern const char* const kSlotKeys[kSlots];

// Reads every "scenario<n>" folder below srcDir. Throws SourceError. The second form also
// collects warnings (with their place; the message starts with "warning: ") about what the game
// accepts but does not show as written (names longer than the panel shows).
Campaign loadSource(const fs::path& srcDir);
Campaign loadSource(const fs::path& srcDir, std::vector<Problem>& warnings);
// Reads one source file held in memory; fileName is used in the messages.
// Text that is not UTF-8 is refused before parsing (with how to convert a
// file saved in Shift-JIS). Throws SourceError.
OperationSource parseOperationSource(std::string_view text, const std::string& fileName);
// The source line of each record of an operation file's "briefing" or
// "epilogue" (empty when the file or the key cannot be read).
std::vector<int> scriptRecordLines(const fs::path& operationFile, const std::string& key);
void parseScenarioSource(std::string_view text, const std::string& fileName, ScenarioSource& sc);
// The same, collecting the warnings as loadSource does.
OperationSource parseOperationSource(std::string_view text, const std::string& fileName,
                                     std::vector<Problem>& warnings);
void parseScenarioSource(std::string_view text, const std::string& fileName, ScenarioSource& sc,
                         std::vector<Problem>& warnings);
// Writes every file of the campaign into dir (created when missing).
// Returns the names of the files written. Throws std::runtime_error.
std::vector<std::string> writeData(const Campaign& c, const fs::path& dir);
// Removes the campaign files in dir of the scenarios in c that writeData did
// not write (an operation deleted from the sources must not stay playable).
// Returns the names removed.
std::vector<std::string> removeStaleData(const Campaign& c, const fs::path& dir,
                                         const std::vector<std::string>& written);
// Reads every campaign file of a compiled folder. Things the sources cannot
// hold (bytes behind a text's length, records after an empty script record)
// are reported in diag.
Campaign readData(const fs::path& dir, Diagnostics& diag);
// Writes the readable sources below srcDir. Throws std::runtime_error.
void writeSource(const Campaign& c, const fs::path& srcDir);

// Parses the decimal number a file name carries: "d12_3.dat" with prefix
// "d" gives {12, 3}; nullopt when the name does not fit the pattern.
std::optional<std::vector<int>> parseNumberedName(const std::string& name, const std::string& prefix,
                                                  int parts);

}  // namespace qel::campaign
