// build SRC DIR: compile the sources, build the icons and the music, check
// the result, and only then put it in place of DIR. Everything is made in a
// temporary folder next to DIR; a failed stage leaves DIR as it was, so a
// failed build never leaves data behind that looks current.
#include <cstdio>
#include <iostream>
#include <random>

#include "../qelvarin-assets/AssetBuild.h"
#include "CampaignSource.h"
#include "Commands.h"

namespace qel::data {

namespace fs = std::filesystem;
using namespace qel::campaign;

namespace {

// A fresh folder next to `dir` (same file system, so the final renames are atomic).
fs::path freshSibling(const fs::path& dir, const std::string& tag) {
    std::random_device rd;
    const fs::path parent = dir.parent_path().empty() ? fs::path(".") : dir.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(1, '.');
        name += dir.filename().string();
        name += '.';
        name += tag;
        name += '-';
        name += std::to_string(rd() % 1000000);
        fs::path p = parent / name;
        if (fs::create_directory(p)) return p;
    }
    throw std::runtime_error("cannot make a temporary folder next to " + dir.string());
}

struct TempDir {
    fs::path path;
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

int failed(const std::string& stage, const fs::path& dir) {
    std::cerr << "build: " << stage << " failed; " << dir.string() << " was left unchanged\n";
    return 1;
}

}  // namespace

int runBuild(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::cerr << "usage: qelvarin-data build SRC DIR\n";
        return 2;
    }
    const fs::path src = args[0];
    fs::path dir = args[1];
    while (!dir.empty() && !dir.has_filename()) dir = dir.parent_path();  // "out/" -> "out"
    if (dir.empty() || dir == "." || dir == "..") {
        std::cerr << "build: DIR must name a folder of its own, not '" << args[1] << "'\n";
        return 2;
    }
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
        std::cerr << "build: " << dir.string() << " is not a folder\n";
        return 1;
    }
    TempDir work;
    try {
        work.path = freshSibling(dir, "build");
        // What the folder already holds (saves, settings, scores, other scenarios) is carried
        // over; the campaign files of the compiled scenarios are then replaced.
        if (fs::is_directory(dir))
            fs::copy(dir, work.path, fs::copy_options::recursive | fs::copy_options::copy_symlinks);

        // 1. compile
        std::vector<std::string> warnings;
        Campaign c;
        try {
            c = loadSource(src, warnings);
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return failed("compile", dir);
        }
        for (const std::string& w : warnings) std::cerr << w << "\n";
        auto written = writeData(c, work.path);
        auto removed = removeStaleData(c, work.path, written);
        std::cout << "compiled " << c.size() << " scenario(s): " << written.size() << " data files";
        if (!removed.empty()) std::cout << ", " << removed.size() << " removed (no longer in the sources)";
        std::cout << "\n";

        // 2. icons and music
        assets::AssetReport a = assets::buildAllAssets(src, work.path);
        for (const std::string& e : a.errors) std::cerr << e << "\n";
        if (!a.errors.empty()) return failed("the icons and music", dir);
        std::cout << "built " << a.written.size() << " icon and music files\n";

        // 3. check
        const std::vector<std::string> problems = checkFolder(work.path);
        for (const std::string& p : problems) std::cout << p << "\n";
        if (!problems.empty()) return failed("check (" + std::to_string(problems.size()) + " problems)", dir);
        std::cout << "check: OK\n";

        // 4. into place: the old folder is moved aside, the new one renamed to its name.
        fs::path old;
        if (fs::exists(dir)) {
            old = freshSibling(dir, "old");
            fs::remove(old);
            fs::rename(dir, old);
        }
        try {
            fs::rename(work.path, dir);
        } catch (...) {
            if (!old.empty()) fs::rename(old, dir);
            throw;
        }
        work.path.clear();
        if (!old.empty()) fs::remove_all(old, ec);
        std::cout << "wrote " << dir.string() << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "build: " << e.what() << "\n";
        return failed("writing", dir);
    }
}

void printBuildHelp() {
    std::printf(
        "Usage: qelvarin-data build SRC DIR\n\n"
        "One step from the campaign sources to a checked campaign folder: compiles the\n"
        "sources below SRC (as 'compile'), builds the icon strip and the music from\n"
        "SRC/art/icons.txt and SRC/music/*.txt (as 'qelvarin-assets all') and checks the\n"
        "result (as 'check'), all in a temporary folder next to DIR. Only when every stage\n"
        "succeeded does the result replace DIR; files DIR held besides the compiled\n"
        "scenarios (saves, settings, scores, other scenarios) are carried over. A failed\n"
        "stage prints its messages, leaves DIR unchanged and exits with status 1.\n");
}

}  // namespace qel::data
