#include "app/FolderWatch.h"

#include <algorithm>
#include <regex>
#include <sys/stat.h>
#include <vector>

#include "state/FilesIo.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

// The files a campaign is made of: scenario, unit, stage, terrain and
// script files, the icon strip and music. Saves (s1..s5, s91, s92, the
// operation-start save), scores and replays are the game's own.
bool campaignFile(const std::string& name) {
    static const std::regex data(R"((c\d+|un\d+|d\d+_\d+|m\d+_\d+|e\d+_\d+_\d+)\.dat|rc1m?\.bmp|.*\.mid)");
    return std::regex_match(name, data);
}

}  // namespace

FolderWatch::FolderWatch(fs::path dir, std::function<void()> changed, QObject* parent)
    : QObject(parent), dir_(std::move(dir)), changed_(std::move(changed)), seen_(fingerprint(dir_)) {
    // A burst of writes (a build writes dozens of files) is one change.
    settle_.setSingleShot(true);
    settle_.setInterval(400);
    connect(&settle_, &QTimer::timeout, this, [this] { check(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        rearm();
        settle_.start();
    });
    rearm();
}

std::string FolderWatch::fingerprint(const fs::path& dir) {
    std::string out;
    struct stat self {};
    // A folder renamed into place is another folder, even with equal files.
    if (::stat(dir.c_str(), &self) == 0)
        out = std::to_string(self.st_dev) + ":" + std::to_string(self.st_ino) + "\n";
    Problem problem;
    const auto entries = listFolder(dir, &problem);
    if (!entries) return out + "unreadable\n";
    for (const FolderEntry& e : *entries) {
        const std::string name = e.path.filename().string();
        if (!e.info.file() || !campaignFile(name)) continue;
        struct stat st {};
        if (::stat(e.path.c_str(), &st) != 0) continue;
        out += name + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec) + "\n";
    }
    return out;
}

bool FolderWatch::check() {
    std::string now = fingerprint(dir_);
    if (now == seen_) return false;
    seen_ = std::move(now);
    changed_();
    return true;
}

void FolderWatch::rearm() {
    // The folder and the one holding it: a build renames a new folder into
    // place, which the old folder's watch never sees.
    const QStringList paths = {QString::fromStdString(dir_.string()),
                               QString::fromStdString(dir_.parent_path().string())};
    for (const QString& p : paths)
        if (!watcher_.directories().contains(p)) watcher_.addPath(p);
}

}  // namespace qel
