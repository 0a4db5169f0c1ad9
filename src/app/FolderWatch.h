#pragma once
// Watches a game folder for a new campaign: `qelvarin-data build` replaces
// the whole folder (a new one renamed into place), `compile` rewrites its
// files. What the game itself writes there (saves, settings, scores,
// replays) is no new campaign and is ignored. Used by --watch, the author's
// quick loop: the operation starts again whenever its data change.
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

namespace qel {

class FolderWatch : public QObject {
public:
    // `changed` runs (from the event loop) after the campaign files of dir
    // have changed and then stayed as they are for a moment.
    FolderWatch(std::filesystem::path dir, std::function<void()> changed, QObject* parent = nullptr);

    // The campaign files' identity: the folder itself and the name, size and
    // time of each file the game reads a campaign from.
    static std::string fingerprint(const std::filesystem::path& dir);

    // Compares the folder with what was last seen; runs `changed` when it
    // differs. The watcher's signals end here after a short settling time;
    // tests call it directly.
    bool check();

private:
    void rearm();

    std::filesystem::path dir_;
    std::function<void()> changed_;
    std::string seen_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
};

}  // namespace qel
