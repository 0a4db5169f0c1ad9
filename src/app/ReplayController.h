#pragma once
// Recording and playback of operations in the window. Every order the player
// gives goes through giveOrder into the core and into the recording of the
// running operation; a finished recording is stored in the game folder's
// replay folder (sim/ReplayFolder.h). A replay plays on the battle screen
// with its orders applied at their ticks and its checkpoints verified; the
// command panel shows but takes no orders meanwhile.
#include <QObject>
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>

#include "sim/Orders.h"
#include "sim/Replay.h"
#include "state/GameState.h"

namespace qel {

class BattleScreen;

class ReplayController : public QObject {
    Q_OBJECT
public:
    // What playback asks of the window around it.
    class Owner {
    public:
        virtual ~Owner() = default;
        // A replay takes the battle screen (caption, screens, music, menus).
        virtual void replayStarted(const QString& fileName) = 0;
        // The menus follow whether a replay plays.
        virtual void playbackChanged() = 0;
        virtual int modalMessage(const QString& title, const QString& text) = 0;
    };

    ReplayController(GameState& g, std::filesystem::path gameDir, Owner& owner, QObject* parent = nullptr);
    ~ReplayController() override;
    void attach(BattleScreen& battle) { battle_ = &battle; }

    std::filesystem::path folder() const;
    // Where the last replay was written (empty when none).
    const std::filesystem::path& lastFile() const { return lastFile_; }
    const ReplayRecorder& recorder() const { return recorder_; }

    // ---- recording ----
    // Applies a player's order through the core and records it; false (and
    // nothing changed) when the core refuses it or a replay is playing.
    bool giveOrder(const Order& o);
    // Records the operation on the battle screen from its first tick.
    void startRecording();
    // Ends the recording with the state as it is and writes the file.
    void endRecording(bool decided);
    // The end of the recording as the state is now, kept before a dialog
    // that may replace the state (load, new game).
    std::optional<Replay> snapshot();
    // The state was replaced after a snapshot: the recording ends with it.
    void finishWith(const Replay& ending);
    void beforeTick();
    // After a recorded tick; the tick that decided the operation ends it.
    void afterTick();

    // ---- playback ----
    bool playing() const { return playback_ != nullptr; }
    // Opens a replay file and plays it on the battle screen; false with a
    // message when the file cannot be played.
    bool play(const std::filesystem::path& file);
    void playbackTick();
    // The viewer's pause.
    void togglePlaybackHold();
    void stopPlayback();
    // How the playback ended: empty while it runs, else the text shown.
    QString playbackResult() const;

private:
    void write(const Replay& r);

    GameState& g_;
    std::filesystem::path gameDir_;
    Owner& owner_;
    BattleScreen* battle_ = nullptr;
    std::filesystem::path lastFile_;
    ReplayRecorder recorder_;
    struct Playback {
        std::unique_ptr<ReplayPlayer> player;
        bool held = false;  // the viewer's pause
        bool ended = false;
        QString result;   // shown when it ends
        QString problem;  // the first checkpoint or order that went wrong
    };
    std::unique_ptr<Playback> playback_;
};

}  // namespace qel
