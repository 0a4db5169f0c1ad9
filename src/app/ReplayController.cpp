/*
 * Stands between the window, the core and the replay folder. While no replay plays, giveOrder
 * applies each order and feeds the recorder; a recording starts with startRecording, follows each
 * battle tick through beforeTick and afterTick, and ends through endRecording, finishWith or the
 * tick that decided the operation, each end handing a Replay to write. play swaps the game state
 * for the replay's start, and playbackTick then advances it one tick per call while checking it.
 * attach must be given the battle screen before play, playbackTick, togglePlaybackHold or
 * stopPlayback, which use it unchecked.
 */
#include "app/ReplayController.h"

#include <QDateTime>
#include <cstdio>

#include "app/BattleScreen.h"
#include "sim/ReplayFolder.h"

namespace qel {

ReplayController::ReplayController(GameState& g, std::filesystem::path gameDir, Owner& owner, QObject* parent)
    : QObject(parent), g_(g), gameDir_(std::move(gameDir)), owner_(owner) {}

ReplayController::~ReplayController() = default;

std::filesystem::path ReplayController::folder() const {
    return replayFolder(gameDir_);
}

// The order is recorded only after the core accepted it, so a refused order leaves no trace in the
// recording.
bool ReplayController::giveOrder(const Order& o) {
    if (playing()) return false;
    if (!applyOrder(g_, o)) return false;
    recorder_.order(g_, o);
    return true;
}

void ReplayController::startRecording() {
    // A recording still running here lost its state without being ended (a
    // path that replaced the game without a word): keep what it verified.
    if (recorder_.active()) write(recorder_.finishAtLastCheckpoint());
    recorder_.start(g_);
}

void ReplayController::endRecording(bool decided) {
    // Does nothing without an active recording, so a second call writes no second file.
    if (!recorder_.active()) return;
    write(recorder_.finish(g_, decided));
}

std::optional<Replay> ReplayController::snapshot() {
    // The snapshot is taken as undecided and the recording keeps running; finishWith later writes
    // this snapshot in place of it.
    if (!recorder_.active()) return std::nullopt;
    return recorder_.snapshot(g_, false);
}

void ReplayController::finishWith(const Replay& ending) {
    // The live recording now follows a replaced state, so it is dropped and the earlier snapshot
    // is written instead.
    recorder_.abandon();
    write(ending);
}

void ReplayController::beforeTick() {
    recorder_.beforeTick(g_);
}

void ReplayController::afterTick() {
    if (!recorder_.active()) return;
    // The check comes after recorder_.afterTick, so the deciding tick is part of the recording.
    recorder_.afterTick(g_);
    // The tick that decided the operation closed it.
    if (g_.gameMode == kModeTitle && g_.outcome != kUndecided) endRecording(true);
}

void ReplayController::write(const Replay& r) {
    // The local time to the second is the stamp passed to storeReplay.
    const std::string stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    Problem error;
    const std::filesystem::path path = storeReplay(gameDir_, stamp, r, &error);
    // An empty path marks a failed store; lastFile_ then keeps its earlier value.
    if (path.empty()) {
        // The game goes on; the replay is lost, and the player is told.
        std::fprintf(stderr, "qelvarin: the replay was not written: %s\n", error.text().c_str());
        if (battle_) battle_->showStatusMessage(QStringLiteral("リプレイを保存できませんでした"));
        return;
    }
    lastFile_ = path;
}

bool ReplayController::play(const std::filesystem::path& file) {
    Problem error;
    auto replay = readReplayFile(file, &error);
    // The staged copy keeps the star field, camera and settings.
    auto staged = std::make_unique<GameState>(g_);
    if (!replay || !loadReplayStart(*staged, *replay, &error)) {
        // The start state's problems name a part of the replay; the file goes first.
        if (replay) {
            const std::string name = file.filename().string();
            // The file name is prefixed, e.g. file "a.qrp" with error.file "x" gives "a.qrp: x".
            error.file = error.file.empty() ? name : name + ": " + error.file;
        }
        owner_.modalMessage(QStringLiteral("リプレイ再生"),
                            QStringLiteral("リプレイを再生できません。\n%1").arg(QString::fromStdString(error.text())));
        return false;
    }
    // A live recording is written as undecided before the state it records is replaced.
    if (recorder_.active()) endRecording(false);
    battle_->stop();
    // Watched at the viewer's speed and with the viewer's music setting.
    staged->gameSpeed = g_.gameSpeed;
    staged->bgmEnabled = g_.bgmEnabled;
    g_ = std::move(*staged);
    playback_ = std::make_unique<Playback>();
    playback_->player = std::make_unique<ReplayPlayer>(std::make_shared<const Replay>(std::move(*replay)));

    owner_.replayStarted(QString::fromStdString(file.filename().string()));
    battle_->redrawMapAndRadar(true);
    battle_->refreshCommandPanel();
    owner_.playbackChanged();
    battle_->showStatusMessage(QStringLiteral("リプレイ再生"));
    battle_->run();
    // A replay already at its end is finished here at once, so its result shows without waiting
    // for a timer event.
    if (playback_->player->atEnd()) playbackTick();
    return true;
}

void ReplayController::playbackTick() {
    Playback& p = *playback_;
    platform::Timer& timer = battle_->timer();
    // A held or ended playback stops the timer, so a later timer event does nothing.
    if (p.ended || p.held) {
        timer.setEnabled(false);
        return;
    }
    if (!p.player->atEnd()) {
        // Only the first problem is kept; later orders and ticks still run to the end.
        if (auto why = p.player->applyDue(g_); why && p.problem.isEmpty()) p.problem = QString::fromStdString(*why);
        battle_->simulate();
        if (auto bad = p.player->afterTick(g_); bad && p.problem.isEmpty())
            p.problem = QStringLiteral("%1 tick 目で不一致").arg(bad->tick);
        // Returns after each tick until the end; the final check runs in the same call as the last
        // tick.
        if (!p.player->atEnd()) return;
    }
    if (auto bad = p.player->finish(g_); bad && p.problem.isEmpty()) p.problem = QStringLiteral("終了時に不一致");
    p.ended = true;
    battle_->stop();
    p.result = p.problem.isEmpty() ? QStringLiteral("リプレイ終了 (検証一致)")
                                   : QStringLiteral("リプレイ終了 (") + p.problem + QStringLiteral(")");
    std::fprintf(stderr, "qelvarin: replay: %s\n", p.result.toUtf8().constData());
    battle_->refreshCommandPanel();
    battle_->showStatusMessage(p.result);
    owner_.playbackChanged();
}

void ReplayController::togglePlaybackHold() {
    Playback& p = *playback_;
    if (p.ended) return;
    p.held = !p.held;
    platform::Timer& timer = battle_->timer();
    // Resuming restarts at the current speed, gameSpeed + 1 ms.
    timer.setInterval(g_.gameSpeed + 1);
    timer.setEnabled(!p.held);
    battle_->showReplayHeld(p.held);
    battle_->showStatusMessage(p.held ? QStringLiteral("一時停止") : QStringLiteral("再生再開"));
}

QString ReplayController::playbackResult() const {
    return playback_ ? playback_->result : QString();
}

void ReplayController::stopPlayback() {
    if (!playback_) return;
    // With playback_ gone, playing() is false and giveOrder takes orders again.
    playback_.reset();
    battle_->stop();
    owner_.playbackChanged();
}

}  // namespace qel
