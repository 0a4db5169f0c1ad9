// build SRC DIR: compile the sources, build the icons and the music, check
// the result, and only then put it in place of DIR. Everything is made in a
// temporary folder next to DIR; a failed stage leaves DIR as it was, so a
// failed build never leaves data behind that looks current. A DIR that may
// not be written is refused before anything is made, a symlinked DIR is
// followed (the folder it names is replaced, the link stays), and no
// temporary or old copy is left beside it.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

bool onReadOnlyFileSystem(const fs::path& p) {
    struct statvfs v {};
    return ::statvfs(p.c_str(), &v) == 0 && (v.f_flag & ST_RDONLY) != 0;
}

// Why the folder `f` may not be emptied and replaced: it belongs to another
// user, or its permissions deny writing. A folder without its owner's write
// permission is taken as protected on purpose, even for root, who could
// write it anyway. Empty when it may.
std::string folderProblem(const fs::path& f) {
    struct stat st {};
    if (::lstat(f.c_str(), &st) != 0) return std::string("cannot be examined (") + std::strerror(errno) + ")";
    if (st.st_uid != ::geteuid()) return "belongs to another user";
    if ((st.st_mode & S_IWUSR) == 0 || ::access(f.c_str(), W_OK | X_OK) != 0) return "is read-only";
    return {};
}

// Why the destination folder `dir` (symlinks already followed) may not be
// replaced; empty when it may. Every folder inside it is examined too: the
// old copy of each is removed once the new one is in place.
std::string destinationProblem(const fs::path& dir) {
    std::error_code ec;
    const fs::path parent = dir.parent_path();
    const bool exists = fs::exists(fs::symlink_status(dir, ec));
    if (exists && !fs::is_directory(dir, ec)) return "it is not a folder";
    if (onReadOnlyFileSystem(exists ? dir : parent)) return "it is on a read-only file system";
    if (exists) {
        std::string why = folderProblem(dir);
        if (!why.empty()) return "the folder " + why;
        fs::recursive_directory_iterator it(dir, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
            why = folderProblem(it->path());
            if (!why.empty()) return "its folder " + it->path().string() + " " + why;
        }
        if (ec) return "its contents cannot be read (" + ec.message() + ")";
    }
    if (!fs::is_directory(parent, ec)) return "the folder to hold it, " + parent.string() + ", does not exist";
    if (::access(parent.c_str(), W_OK | X_OK) != 0)
        return "the folder holding it, " + parent.string() + ", is read-only";
    return {};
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
    // A symlinked destination is followed: the folder it names is built and
    // replaced, and the link keeps naming it.
    const fs::path named = dir;
    const bool linked = fs::is_symlink(fs::symlink_status(dir, ec));
    if (linked) {
        dir = fs::weakly_canonical(dir, ec);
        if (ec) {
            std::cerr << "build: " << named.string() << " was left unchanged: the link cannot be followed ("
                      << ec.message() << ")\n";
            return 1;
        }
    }
    dir = fs::absolute(dir, ec);
    if (!dir.has_filename() || !dir.has_parent_path() || dir.parent_path() == dir) {
        std::cerr << "build: DIR must name a folder of its own, not '" << args[1] << "'\n";
        return 2;
    }
    if (const std::string why = destinationProblem(dir); !why.empty()) {
        std::cerr << "build: " << named.string() << " was left unchanged: " << why << "\n";
        return 1;
    }
    TempDir work;
    try {
        work.path = freshSibling(dir, "build");
        // What the folder already holds (saves, settings, scores, other scenarios) is carried
        // over, with the folder's own permissions; the campaign files of the compiled
        // scenarios are then replaced.
        if (fs::is_directory(dir)) {
            fs::copy(dir, work.path, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            fs::permissions(work.path, fs::status(dir).permissions());
        }

        // 1. compile
        std::vector<Problem> warnings;
        Campaign c;
        try {
            c = loadSource(src, warnings);
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return failed("compile", named);
        }
        for (const Problem& w : warnings) std::cerr << w << "\n";
        auto written = writeData(c, work.path);
        auto removed = removeStaleData(c, work.path, written);
        std::cout << "compiled " << c.size() << " scenario(s): " << written.size() << " data files";
        if (!removed.empty()) std::cout << ", " << removed.size() << " removed (no longer in the sources)";
        std::cout << "\n";

        // 2. icons and music
        assets::AssetReport a = assets::buildAllAssets(src, work.path);
        for (const std::string& e : a.errors) std::cerr << e << "\n";
        if (!a.errors.empty()) return failed("the icons and music", named);
        std::cout << "built " << a.written.size() << " icon and music files\n";

        // 3. check
        const CheckReport report = checkFolder(work.path, src);
        for (const Problem& p : report.problems) std::cout << p << "\n";
        for (const Problem& advice : report.advice) std::cerr << advice << "\n";
        if (!report.problems.empty())
            return failed("check (" + std::to_string(report.problems.size()) + " problems)", named);
        std::cout << (report.advice.empty() ? "check: OK\n" : "check: OK (with warnings)\n");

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
        if (!old.empty()) {
            fs::remove_all(old, ec);
            if (ec) {
                std::cerr << "build: wrote " << named.string() << ", but its old copy " << old.string()
                          << " could not be removed (" << ec.message() << ")\n";
                return 1;
            }
        }
        std::cout << "wrote " << named.string();
        if (linked) std::cout << " (the folder it links to, " << dir.string() << ")";
        std::cout << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "build: " << e.what() << "\n";
        return failed("writing", named);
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
        "stage prints its messages, leaves DIR unchanged and exits with status 1.\n\n"
        "DIR is refused, before anything is made, when it may not be written: when it is\n"
        "not a folder, is on a read-only file system, belongs to another user, or it (or\n"
        "a folder inside it, or the folder holding it) is read-only. A DIR that is a\n"
        "symbolic link is followed: the folder it names is replaced and the link kept.\n"
        "No temporary or old copy is left next to DIR, whether the build succeeds or not.\n");
}

}  // namespace qel::data
