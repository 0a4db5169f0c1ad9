// compile SRC DIR and decompile DIR SRC.
#include <cstdio>
#include <iostream>

#include "CampaignSource.h"
#include "Commands.h"

namespace qel::data {

using namespace qel::campaign;

int runCompile(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::cerr << "usage: qelvarin-data compile SRC DIR\n";
        return 2;
    }
    try {
        Campaign c = loadSource(args[0]);
        auto written = writeData(c, args[1]);
        std::cout << "compiled " << c.size() << " scenario(s), " << written.size() << " files into "
                  << args[1] << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}

int runDecompile(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::cerr << "usage: qelvarin-data decompile DIR SRC\n";
        return 2;
    }
    try {
        Diagnostics diag;
        Campaign c = readData(args[0], diag);
        if (c.empty()) {
            std::cerr << args[0] << ": no campaign files found\n";
            return 1;
        }
        writeSource(c, args[1]);
        for (const std::string& w : diag.warnings) std::cerr << "warning: " << w << "\n";
        std::cout << "decompiled " << c.size() << " scenario(s) into " << args[1] << "\n";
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
        "Errors name the source file and line. See docs/authoring.md.\n");
}

void printDecompileHelp() {
    std::printf(
        "Usage: qelvarin-data decompile DIR SRC\n\n"
        "Reads the campaign files of DIR and writes readable sources below SRC; compiling them\n"
        "again gives the same bytes. What the sources cannot hold is reported as a warning.\n");
}

}  // namespace qel::data
