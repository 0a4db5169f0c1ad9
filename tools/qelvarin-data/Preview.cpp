// preview DIR --scenario N --operation K OUT.png: drawn by qelvarin-preview,
// the program built next to this one with the game's drawing code (this tool
// itself has no window code). The arguments are handed over as they are,
// without a shell.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "Commands.h"

namespace qel::data {

namespace fs = std::filesystem;

namespace {

fs::path previewProgram() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path() / "qelvarin-preview";
}

}  // namespace

void printPreviewHelp() {
    std::printf(
        "Usage: qelvarin-data preview DIR --scenario N --operation K OUT.png\n\n"
        "Draws operation K of scenario N of the campaign folder DIR as the map and the\n"
        "radar show it when the operation starts (terrain, units, their labels and\n"
        "ranges), without a window, and writes the picture to OUT.png. Done by the\n"
        "program qelvarin-preview next to qelvarin-data (built with the game).\n");
}

int runPreview(const std::vector<std::string>& args) {
    const fs::path program = previewProgram();
    if (program.empty() || ::access(program.c_str(), X_OK) != 0) {
        std::cerr << "qelvarin-data preview: the program qelvarin-preview is not next to qelvarin-data ("
                  << program.string() << "); it is built with the game\n";
        return 1;
    }
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::cout.flush();
    ::execv(program.c_str(), argv.data());
    std::cerr << "qelvarin-data preview: cannot start " << program.string() << ": " << std::strerror(errno)
              << "\n";
    return 1;
}

}  // namespace qel::data
