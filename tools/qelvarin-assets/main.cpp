// qelvarin-assets: builds the campaign's icon strip and music from their text sources.
//   qelvarin-assets icons ART.txt OUTDIR     writes OUTDIR/rc1.bmp and OUTDIR/rc1m.bmp
//   qelvarin-assets music SONG.txt OUT.mid   writes one Standard MIDI File
//   qelvarin-assets all CAMPAIGNDIR OUTDIR   art/icons.txt and every music/*.txt
#include <cstring>
#include <iostream>
#include <string>

#include "AssetBuild.h"

using namespace qel::assets;

namespace {

constexpr const char* kUsage =
    "Usage: qelvarin-assets all SRC DIR\n"
    "       qelvarin-assets icons ART.txt DIR\n"
    "       qelvarin-assets music SONG.txt OUT.mid\n"
    "\n"
    "Builds the icon strip and the music of a campaign from their text sources.\n"
    "  all    SRC/art/icons.txt -> DIR/rc1.bmp and DIR/rc1m.bmp, and every\n"
    "         SRC/music/NAME.txt -> DIR/NAME.mid. Each is built on its own: a missing\n"
    "         or broken source is reported and the others are still built.\n"
    "  icons  only the icon strip and its mask.\n"
    "  music  one song.\n"
    "Every file written is named on standard output. Errors are printed as\n"
    "'file:line: message'; exit status 1 when anything could not be built.\n"
    "See docs/authoring.md, chapter 8, for the source formats.\n";

}  // namespace

int main(int argc, char** argv) {
    // Help is looked for in every argument before the count is checked, so "-h" with any other
    // arguments still prints usage to standard output and exits 0.
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::cout << kUsage;
            return 0;
        }
    // Anything but a command and two paths is misuse: usage goes to standard error with status 2,
    // kept apart from status 1 for a failed build.
    if (argc != 4) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string cmd = argv[1];
    try {
        if (cmd == "icons") {
            // The paths are printed only after both files were written; any parse or write error
            // throws to the catch below.
            for (const auto& p : buildIcons(argv[2], argv[3])) std::cout << "wrote " << p.string() << "\n";
        } else if (cmd == "music") {
            buildSong(argv[2], argv[3]);
            std::cout << "wrote " << argv[3] << "\n";
        } else if (cmd == "all") {
            // Failures of single assets come back in the report rather than as exceptions, so
            // files that were written are still listed before the errors.
            AssetReport r = buildAllAssets(argv[2], argv[3]);
            for (const auto& p : r.written) std::cout << "wrote " << p.string() << "\n";
            for (const auto& e : r.errors) std::cerr << "qelvarin-assets: " << e << "\n";
            return r.errors.empty() ? 0 : 1;
        } else {
            std::cerr << kUsage;
            return 2;
        }
    } catch (const std::exception& e) {
        // Exceptions from 'icons' and 'music' end here with status 1; parse errors already carry
        // their 'file:line:' prefix.
        std::cerr << "qelvarin-assets: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
