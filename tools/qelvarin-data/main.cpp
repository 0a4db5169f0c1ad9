// qelvarin-data: the data tool of the game. Subcommands work on the files of
// a campaign (see --help).
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"

namespace {

// One subcommand. run gets the arguments after the command name, and its return value is the
// process exit code. help prints that command's own usage.
struct Command {
    const char* name;
    const char* summary;
    int (*run)(const std::vector<std::string>&);
    void (*help)();
};

// The command table. New subcommands (compile, decompile, check) are added
// here, with their declarations in Commands.h.
const Command kCommands[] = {
    {"dump", "print any file of the game as JSON", qel::data::runDump, qel::data::printDumpHelp},
    {"compile", "compile campaign sources into data files", qel::data::runCompile,
     qel::data::printCompileHelp},
    {"decompile", "turn a campaign folder back into sources", qel::data::runDecompile,
     qel::data::printDecompileHelp},
    {"check", "report every problem of a campaign folder", qel::data::runCheck, qel::data::printCheckHelp},
    {"build", "compile, build icons and music, check; replace DIR only when all succeed", qel::data::runBuild,
     qel::data::printBuildHelp},
    {"preview", "draw an operation's map and radar into a PNG file", qel::data::runPreview,
     qel::data::printPreviewHelp},
};

void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: qelvarin-data COMMAND [ARGS...]\n"
                 "       qelvarin-data COMMAND --help\n\n"
                 "Commands:\n");
    // Lists the commands in table order, with names padded to ten columns.
    for (const auto& c : kCommands) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
}

}  // namespace

int main(int argc, char** argv) {
    // With no command, usage goes to stderr and the exit code is 2, the same as for an unknown
    // command.
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    // The bare word help is accepted too; it prints to stdout and exits with 0.
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return 0;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& c : kCommands) {
        if (name != c.name) continue;
        // A --help or -h anywhere among the arguments wins over running the command, whatever its
        // position.
        for (const auto& a : args) {
            if (a == "--help" || a == "-h") {
                c.help();
                return 0;
            }
        }
        return c.run(args);
    }
    // Names are matched exactly, with no prefix matching.
    std::fprintf(stderr, "qelvarin-data: unknown command '%s'\n\n", name.c_str());
    printUsage(stderr);
    return 2;
}
