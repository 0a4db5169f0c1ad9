#pragma once
// The subcommands of qelvarin-data. Each takes the arguments after its name
// and returns the process exit code (0 success, 1 failure, 2 usage error).
#include <string>
#include <vector>

namespace qel::data {

// dump FILE [--type T] [--no-ships]: any file of the game as JSON.
int runDump(const std::vector<std::string>& args);
void printDumpHelp();

// Further subcommands (compile, decompile, check) are declared here and
// listed in the command table of main.cpp.

}  // namespace qel::data
