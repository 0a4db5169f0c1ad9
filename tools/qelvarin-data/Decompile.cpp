// decompile DIR SRC: the data files of a campaign folder -> readable sources.
#include <cstdio>
#include <iostream>

#include "CampaignSource.h"
#include "Commands.h"

namespace qel::data {

using namespace qel::campaign;

namespace {

// The icon strip, its mask and the music go into art/ and music/ as they are,
// so that building the decompiled sources gives the same folder again.
int copyAssets(const fs::path& dir, const fs::path& src, Diagnostics& diag) {
    int copied = 0;
    auto copy = [&](const fs::path& from, const fs::path& to) {
        Problem problem;
        auto bytes = readFileBytes(from, &problem, 16u << 20);
        if (!bytes) {
            diag.warn(from.filename().string(), "-", "not copied: " + problem.message);
            return;
        }
        fs::create_directories(to.parent_path());
        if (!writeFileAtomically(to, *bytes, &problem)) throw std::runtime_error(problem.text());
        ++copied;
    };
    for (const char* strip : {"rc1.bmp", "rc1m.bmp"})
        if (!pathAbsent(dir / strip)) copy(dir / strip, src / "art" / strip);
    Problem problem;
    // A failed listing leaves the music uncopied without a warning, since the Problem filled here
    // is never reported.
    for (const FolderEntry& e : listFolder(dir, &problem).value_or(std::vector<FolderEntry>{}))
        if (e.info.file() && e.path.extension() == ".mid") copy(e.path, src / "music" / e.path.filename());
    return copied;
}

}  // namespace

int runDecompile(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::cerr << "usage: qelvarin-data decompile DIR SRC\n";
        return 2;
    }
    try {
        Diagnostics diag;
        // readData throws on an unreadable campaign file, so a partial set of sources is never
        // written.
        Campaign c = readData(args[0], diag);
        // A folder with no c, un or d files stops here with exit code 1, before anything is
        // written under SRC.
        if (c.empty()) {
            std::cerr << args[0] << ": no campaign files found\n";
            return 1;
        }
        writeSource(c, args[1]);
        const int assets = copyAssets(args[0], args[1], diag);
        // Warnings are printed only after copyAssets, so asset copy warnings come out together
        // with those from reading the data.
        for (const Problem& w : diag.warnings) std::cerr << "warning: " << w << "\n";
        std::cout << "decompiled " << c.size() << " scenario(s) and " << assets << " picture and music files into "
                  << args[1] << "\n";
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
        "again gives the same bytes. The icon strip (rc1.bmp, rc1m.bmp) and the music (*.mid)\n"
        "are copied as they are into SRC/art and SRC/music, so 'build' of SRC gives the same\n"
        "folder. What the sources cannot hold is reported as a warning.\n");
}

}  // namespace qel::data
