#include "sim/ReplayFolder.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace qel {

namespace fs = std::filesystem;

fs::path replayFolder(const fs::path& gameDir) {
    return gameDir / "replays";
}

bool isOwnReplayName(const std::string& name) {
    const std::string suffix = kReplaySuffix;
    return name.size() > 20 && name.rfind("20", 0) == 0 && name.find("-s") != std::string::npos &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

fs::path newReplayPath(const fs::path& dir, const std::string& stamp, int scenario, int operation) {
    const std::string stem = stamp + "-s" + std::to_string(scenario) + "-o" + std::to_string(operation);
    fs::path path = dir / (stem + kReplaySuffix);
    std::error_code ec;
    for (int n = 2; fs::exists(path, ec); ++n) path = dir / (stem + "-" + std::to_string(n) + kReplaySuffix);
    return path;
}

namespace {

// The age of one of the game's recordings: the time stamp its name starts
// with, then the number added to a name already taken in that second (none
// counts as 1; "-10" is newer than "-9", which plain name order gets wrong),
// then, for recordings of other operations in the same second, when the
// file was written.
struct ReplayAge {
    std::string stamp;
    long number = 1;
    fs::file_time_type written;
    std::string name;

    explicit ReplayAge(const fs::path& p) : name(p.filename().string()) {
        stamp = name.substr(0, 15);
        const std::string stem = name.substr(0, name.size() - std::string(kReplaySuffix).size());
        const std::size_t op = stem.find("-o", 15);
        const std::size_t extra = op == std::string::npos ? std::string::npos : stem.find('-', op + 2);
        if (extra != std::string::npos) number = std::strtol(stem.c_str() + extra + 1, nullptr, 10);
        std::error_code ec;
        written = fs::last_write_time(p, ec);
    }
    bool operator>(const ReplayAge& o) const {
        return std::tie(stamp, number, written, name) > std::tie(o.stamp, o.number, o.written, o.name);
    }
};

}  // namespace

void pruneReplays(const fs::path& dir, int keep) {
    std::error_code ec;
    std::vector<std::pair<ReplayAge, fs::path>> own;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file(ec) && isOwnReplayName(e.path().filename().string()))
            own.emplace_back(ReplayAge(e.path()), e.path());
    std::sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = static_cast<size_t>(std::max(keep, 0)); i < own.size(); ++i) fs::remove(own[i].second, ec);
}

fs::path storeReplay(const fs::path& gameDir, const std::string& stamp, const Replay& r, Problem* problem) {
    const fs::path dir = replayFolder(gameDir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path path = newReplayPath(dir, stamp, r.scenario, r.operation);
    if (!writeReplayFile(path, r, problem)) return {};
    pruneReplays(dir);
    return path;
}

}  // namespace qel
