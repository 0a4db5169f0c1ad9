#pragma once
// The subcommands of qelvarin-data. Each takes the arguments after its name
// and returns the process exit code (0 success, 1 failure, 2 usage error).
#include <filesystem>
#include <string>
#include <vector>

#include "state/Problem.h"

namespace qel::data {

// dump FILE [--type T] [--no-ships]: any file of the game as JSON.
int runDump(const std::vector<std::string>& args);
void printDumpHelp();

// compile SRC DIR: readable campaign sources -> the data files of the game.
int runCompile(const std::vector<std::string>& args);
void printCompileHelp();
// decompile DIR SRC: the data files of a campaign folder -> readable sources.
int runDecompile(const std::vector<std::string>& args);
void printDecompileHelp();
// check DIR: one line per problem and exit 1; "OK" and exit 0 when none.
int runCheck(const std::vector<std::string>& args);
void printCheckHelp();
// What check finds in a folder: problems (the folder is broken; build stops)
// and advice (what the game accepts but the author likely did not mean; build
// goes on). Given the folder's sources, a script record's place is its line
// in the source file, and advice compile already gave is left out.
struct CheckReport {
    std::vector<Problem> problems;
    std::vector<Problem> advice;
};
CheckReport checkFolder(const std::filesystem::path& dir, const std::filesystem::path& sources = {});
// build SRC DIR: compile, assets and check into a temporary folder; DIR is
// replaced only when all three succeeded.
int runBuild(const std::vector<std::string>& args);
void printBuildHelp();
// preview DIR --scenario N --operation K OUT.png: the map of an operation as a picture.
int runPreview(const std::vector<std::string>& args);
void printPreviewHelp();

}  // namespace qel::data
