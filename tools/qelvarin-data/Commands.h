#pragma once
// The subcommands of qelvarin-data. Each takes the arguments after its name
// and returns the process exit code (0 success, 1 failure, 2 usage error).
#include <string>
#include <vector>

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

}  // namespace qel::data
