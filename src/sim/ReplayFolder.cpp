#include "sim/ReplayFolder.h"

#include <algorithm>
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

void pruneReplays(const fs::path& dir, int keep) {
    std::error_code ec;
    std::vector<fs::path> own;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file(ec) && isOwnReplayName(e.path().filename().string())) own.push_back(e.path());
    std::sort(own.begin(), own.end(), [](const fs::path& a, const fs::path& b) { return a.filename() > b.filename(); });
    for (size_t i = static_cast<size_t>(std::max(keep, 0)); i < own.size(); ++i) fs::remove(own[i], ec);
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
