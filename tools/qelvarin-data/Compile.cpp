// compile SRC DIR: readable campaign sources -> the data files of the game.
#include <cstdio>
#include <iostream>

#include "CampaignSource.h"
#include "Commands.h"

namespace qel::data {

using namespace qel::campaign;

int runCompile(const std::vector<std::string>& args) {
    // Runs in order: load the sources, write every data file, then delete the leftover data files
    // of the compiled scenarios. Load warnings go to stderr and do not stop the run; any exception
    // from these steps ends it with its message and exit code 1.
    if (args.size() != 2) {
        // Exactly SRC and DIR are taken; any other count is a usage error with exit code 2.
        std::cerr << "usage: qelvarin-data compile SRC DIR\n";
        return 2;
    }
    try {
        std::vector<Problem> warnings;
        Campaign c = loadSource(args[0], warnings);
        for (const Problem& w : warnings) std::cerr << w << "\n";
        auto written = writeData(c, args[1]);
        // removeStaleData must come after writeData, because it skips the names writeData
        // returned; files written just now are therefore never removed.
        for (const std::string& name : removeStaleData(c, args[1], written))
            std::cout << "removed " << name << " (no longer in the sources)\n";
        // c.size() counts scenarios, written.size() counts files. For example, one scenario with
        // two operations, each with stage, terrain and both scripts, plus its c and un files gives
        // 2 + 2*4 = 10.
        std::cout << "compiled " << c.size() << " scenario(s), " << written.size() << " files into "
                  << args[1] << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}

void printCompileHelp() {
    std::printf(
        "Usage: qelvarin-data compile SRC DIR\n\n"
        "Reads the campaign sources below SRC (folders scenario<n> holding scenario.toml and\n"
        "operation<k>.toml, UTF-8) and writes the data files of the game into DIR: c<n>.dat,\n"
        "un<n>.dat, d<n>_<k>.dat, m<n>_<k>.dat, e<n>_<k>_1.dat and e<n>_<k>_2.dat.\n"
        "Errors name the source file, line and column and the allowed range; warnings (names\n"
        "longer than the game shows them, values outside the advised range) are printed too.\n"
        "The icon strip and the music come\n"
        "from 'qelvarin-assets all SRC DIR'; then 'qelvarin-data check DIR', or do all three\n"
        "with 'qelvarin-data build SRC DIR'. See docs/authoring.md.\n");
}

}  // namespace qel::data
