// Orders and replays in the window: every order goes through the core and
// into the recording of the operation; a finished recording is written to
// replays/ of the game folder (the newest 50 are kept); a replay plays on the
// battle screen with the orders applied at their ticks, the command panel
// showing but not taking orders.
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "app/MainWindow.h"
#include "platform/Platform.h"
#include "sim/Simulation.h"

namespace qel {

namespace {

constexpr int kReplaysKept = 50;
constexpr const char* kReplaySuffix = ".qrp";

// Replays this game wrote: "<date>-<time>-s<N>-o<K>[-n].qrp". Only these are
// ever removed when old replays are pruned.
bool isOwnReplayName(const std::string& name) {
    return name.size() > 20 && name.rfind("20", 0) == 0 && name.find("-s") != std::string::npos &&
           name.size() >= 4 && name.compare(name.size() - 4, 4, kReplaySuffix) == 0;
}

}  // namespace

bool TForm1::giveOrder(const Order& o) {
    if (playingReplay()) return false;
    if (!applyOrder(*g_, o)) return false;
    recorder_.order(*g_, o);
    return true;
}

void TForm1::startRecording() {
    // A recording still running here lost its state without being ended (a
    // path that replaced the game without a word): keep what it verified.
    if (recorder_.active()) writeReplay(recorder_.finishAtLastCheckpoint());
    recorder_.start(*g_);
}

void TForm1::endRecording(bool decided) {
    if (!recorder_.active()) return;
    writeReplay(recorder_.finish(*g_, decided));
}

std::optional<Replay> TForm1::recordingSnapshot() {
    if (!recorder_.active()) return std::nullopt;
    return recorder_.snapshot(*g_, false);
}

void TForm1::writeReplay(const Replay& r) {
    namespace fs = std::filesystem;
    const fs::path dir = replayFolder();
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string stem =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString() + "-s" +
        std::to_string(r.scenario) + "-o" + std::to_string(r.operation);
    fs::path path = dir / (stem + kReplaySuffix);
    for (int n = 2; fs::exists(path, ec); ++n) path = dir / (stem + "-" + std::to_string(n) + kReplaySuffix);
    std::string error;
    if (!writeReplayFile(path, r, &error)) {
        // The game goes on; the replay is lost, and the player is told.
        std::fprintf(stderr, "qelvarin: the replay was not written: %s\n", error.c_str());
        showStatusMessage(QStringLiteral("リプレイを保存できませんでした"));
        return;
    }
    lastReplayFile = path;
    // The newest replays are kept; names start with the date, so they sort
    // by age.
    std::vector<fs::path> own;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file(ec) && isOwnReplayName(e.path().filename().string())) own.push_back(e.path());
    std::sort(own.begin(), own.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() > b.filename(); });
    for (size_t i = kReplaysKept; i < own.size(); ++i) fs::remove(own[i], ec);
}

void TForm1::updateReplayMenu() {
    if (!KR1) return;
    // A replay replaces the state: it opens when no operation is being played.
    KR1->setEnabled(g_->gameMode == 0 || playingReplay());
    if (playingReplay()) KS1->setEnabled(false);
}

void TForm1::KR1Click() {
    if (!KR1->isEnabled()) return;
    const bool wasEnabled = Timer1.enabled();
    Timer1.setEnabled(false);
    std::error_code ec;
    std::filesystem::create_directories(replayFolder(), ec);
    QFileDialog dialog(this, QStringLiteral("リプレイ再生"), QString::fromStdString(replayFolder().string()),
                       QStringLiteral("リプレイ (*.qrp)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const bool chosen = platform::showModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (!chosen || !playReplay(dialog.selectedFiles().front().toStdString())) Timer1.setEnabled(wasEnabled);
}

bool TForm1::playReplay(const std::filesystem::path& file) {
    std::string error;
    auto replay = readReplayFile(file, &error);
    // The staged copy keeps the star field, camera and settings.
    auto staged = std::make_unique<GameState>(*g_);
    if (!replay || !loadReplayStart(*staged, *replay, &error)) {
        if (replay) error = file.filename().string() + ": " + error;
        modalMessage(QStringLiteral("リプレイ再生"),
                     QStringLiteral("リプレイを再生できません。\n%1").arg(QString::fromStdString(error)));
        return false;
    }
    if (recorder_.active()) endRecording(false);
    Timer1.setInterval(0);
    Timer1.setEnabled(false);
    stopViewTimer();
    // Watched at the viewer's speed and with the viewer's music setting.
    staged->gameSpeed = g_->gameSpeed;
    staged->bgmEnabled = g_->bgmEnabled;
    *g_ = std::move(*staged);
    playback_ = std::make_unique<Playback>();
    playback_->player = std::make_unique<ReplayPlayer>(std::make_shared<const Replay>(std::move(*replay)));

    GameState& g = *g_;
    title_of_game(QString::fromStdString(captionLabel("リプレイ") + " " + file.filename().string()));
    free_panel(2);
    create_panel(1);
    redrawMapAndRadar(true);
    com_win(0);
    bgm();
    menu_reset();
    showStatusMessage(QStringLiteral("リプレイ再生"));
    Timer1.setInterval(g.gameSpeed + 1);
    Timer1.setEnabled(true);
    if (playback_->player->atEnd()) replayTick();
    return true;
}

void TForm1::replayTick() {
    Playback& p = *playback_;
    GameState& g = *g_;
    if (p.ended || p.held) {
        Timer1.setEnabled(false);
        return;
    }
    if (!p.player->atEnd()) {
        if (auto why = p.player->applyDue(g); why && p.problem.isEmpty())
            p.problem = QString::fromStdString(*why);
        SimulationTick(g, *this);
        if (auto bad = p.player->afterTick(g); bad && p.problem.isEmpty())
            p.problem = QStringLiteral("%1 tick 目で不一致").arg(bad->tick);
        if (!p.player->atEnd()) return;
    }
    if (auto bad = p.player->finish(g); bad && p.problem.isEmpty())
        p.problem = QStringLiteral("終了時に不一致");
    p.ended = true;
    Timer1.setInterval(0);
    Timer1.setEnabled(false);
    p.result = p.problem.isEmpty() ? QStringLiteral("リプレイ終了 (検証一致)")
                                   : QStringLiteral("リプレイ終了 (") + p.problem + QStringLiteral(")");
    if (!p.problem.isEmpty()) std::fprintf(stderr, "qelvarin: replay: %s\n", p.problem.toUtf8().constData());
    com_win(0);
    showStatusMessage(p.result);
}

void TForm1::replayPauseClick() {
    Playback& p = *playback_;
    if (p.ended) return;
    p.held = !p.held;
    Timer1.setInterval(g_->gameSpeed + 1);
    Timer1.setEnabled(!p.held);
    panel->SpeedButton18->setText(p.held ? QStringLiteral(" 停止解除 ") : QStringLiteral(" 一時停止 "));
    panel->setCommandHints(p.held);
    showStatusMessage(p.held ? QStringLiteral("一時停止") : QStringLiteral("再生再開"));
}

QString TForm1::playbackResult() const {
    return playback_ ? playback_->result : QString();
}

void TForm1::stopPlayback() {
    if (!playback_) return;
    playback_.reset();
    Timer1.setInterval(0);
    Timer1.setEnabled(false);
    updateReplayMenu();
}

}  // namespace qel
