// decompile DIR SRC: the data files of a campaign folder -> readable sources.
#include <cstdio>
#include <iostream>

#include "CampaignSource.h"
#include "Commands.h"

namespace qel::data {

using namespace qel::campaign;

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
        for (const Problem& w : diag.warnings) std::cerr << "warning: " << w << "\n";
        std::cout << "decompiled " << c.size() << " scenario(s) into " << args[1] << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}

void printDecompileHelp() {
    std::printf(
        "Usage: qelvarin-data decompile DIR SRC\n\n"
        "Reads the campaign files of DIR and writes readable sources below SRC; compiling them\n"
        "again gives the same bytes. What the sources cannot hold is reported as a warning.\n");
}

}  // namespace qel::data
