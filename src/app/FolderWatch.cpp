#include "app/FolderWatch.h"

#include <algorithm>
#include <string_view>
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
    // "<prefix><n>[_<n>...].dat" with `parts` numbers joined by '_'.
    auto numbered = [&](std::string_view prefix, int parts) {
        std::string_view s(name);
        if (!s.starts_with(prefix) || !s.ends_with(".dat")) return false;
        s = s.substr(prefix.size(), s.size() - prefix.size() - 4);
        for (int p = 0; p < parts; ++p) {
            std::size_t digits = 0;
            while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
            if (digits == 0) return false;
            s.remove_prefix(digits);
            if (p + 1 < parts) {
                if (s.empty() || s.front() != '_') return false;
                s.remove_prefix(1);
            }
        }
        return s.empty();
    };
    return numbered("c", 1) || numbered("un", 1) || numbered("d", 2) || numbered("m", 2) || numbered("e", 3) ||
           name == "rc1.bmp" || name == "rc1m.bmp" || (name.size() > 4 && name.ends_with(".mid"));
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
