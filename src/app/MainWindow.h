#pragma once
// The main window: the menus, the switching between the battle screen and
// the scene screen, the music, and the host of the campaign flow. The
// screens draw and take the player's input; the replay controller records
// and plays operations; the rules are the core's.
#include <QMainWindow>
#include <QMenu>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/BattleScreen.h"
#include "app/ReplayController.h"
#include "app/TitleScreen.h"
#include "flow/Campaign.h"
#include "flow/FlowHost.h"
#include "flow/Results.h"
#include "platform/MediaPlayer.h"
#include "state/GameState.h"
#include "view/BitmapStore.h"

class QTextBrowser;

namespace qel {

// The dialogs that frame an operation (ui/ResultDialog.h).
enum class ResultKind;

class MainWindow : public QMainWindow,
                   public FlowHost,
                   public BattleScreen::Owner,
                   public TitleScreen::Owner,
                   public ReplayController::Owner {
    Q_OBJECT
public:
    explicit MainWindow(std::filesystem::path gameDir, QWidget* parent = nullptr);
    ~MainWindow() override;

    GameState& game() { return *g_; }
    view::BitmapStore& store() { return store_; }
    const std::filesystem::path& gameDir() const { return gameDir_; }
    Campaign& campaign() { return *campaign_; }
    BattleScreen& battle() { return *battle_; }
    TitleScreen& title() { return *title_; }
    ReplayController& replays() { return *replays_; }
    platform::MediaPlayer& music() { return music_; }
    // A failed write of the derived icon strip at start-up, waiting to be shown on
    // the status line when the battle screen first opens (empty when none).
    const std::string& pendingStripNotice() const { return stripNotice_; }

    // The battle map drawn no more often than the window's screen shows
    // frames (its refresh rate, 60 Hz where it gives none), following the
    // window to another screen. Called once the window is shown.
    void paceFramesToDisplay();

    // ---- starting a game from the command line ----
    // Sets up scenario n, operation k with a fresh player commander and shows
    // the battle screen running. False (with a message) when the stage is missing.
    bool startOperation(int scenario, int operation);
    // A fresh player at operation K of scenario N with what the operations
    // before would have left (commanders who joined, inherited terrain), the
    // caption naming the scenario. False (with a message) without a unit file.
    bool jumpToOperation(int scenario, int operation);
    // Starts the campaign at the briefing of an operation (--briefing): the
    // player sees its script, star map and texts, then fights it.
    bool startBriefing(int scenario, int operation);
    // Drops whatever runs (a battle, a briefing waiting for its click, a
    // replay; a recording is finished as it stands) and starts operation K of
    // scenario N again, or its briefing: --watch after the data changed.
    bool restartAt(int scenario, int operation, bool briefing);
    // Stops the battle and any replay; a recording ends with `ending` (the
    // state it was taken at), when there is one.
    void dropRunningOperation(const std::optional<Replay>& ending);
    // Opens a replay file and plays it on the battle screen.
    bool playReplay(const std::filesystem::path& file) { return replays_->play(file); }

    // ---- the screens, the menus and the music ----
    void showScreen(Screen s);
    void hideScreen(Screen s);
    bool isShown(Screen s) const;
    // Lays the shown screen out in the client area (after a resize).
    void layoutScreens();
    void refreshMenus();
    // Window caption: "Qelvarin " and, with a text, two blanks and the text.
    void setWindowCaption(const QString& text);
    // Redraws what the shown screen shows (after a dialog, on activation).
    void repaintScreens();
    void playMusic();
    void musicNotified(bool success);
    // The music file for a name from the data: inside the game folder only.
    std::filesystem::path resolveMusic(const Text& name) const;
    void applicationActivated();
    void applicationDeactivated();
    // Holds the game while the manual window has the focus, as deactivation
    // does, and resumes it when the player returns.
    void syncManualHold();
    QTextBrowser* manualWindow() const { return help_; }
    // A message box with the battle held while it is open.
    int modalMessage(const QString& title, const QString& text) override;

    // ---- the menu commands (the title's menu reaches the same ones) ----
    void newGame();
    void loadGame();
    void saveGame();
    void openSettings();
    void showHighScores();
    void showVersion();
    void showManual();
    void openReplay();
    // Leaves a replay (playing or ended) for the title.
    void backToTitle();
    void quitGame();
    // A click on the scene: goes on with a script that waits for it.
    void sceneClicked() override;

    // ---- the operation on the battle screen ----
    // The window half of an operation's start around the state set-up.
    void startStage();
    // Resumes a loaded operation on the battle screen.
    void resumeStage();
    // The battle runs: the timer at the game speed, the stage's music, the
    // File menu of an operation in progress, the recording.
    void beginBattle();
    // The dialog of the given kind; returns its answer (1 OK, 2 cancel).
    int showResultDialog(ResultKind kind, const ResultInfo& result = {});
    // After the tick that decided an operation: score file, result dialog,
    // then the epilogue or the end of the game.
    void afterOperation(bool won);
    // 「作戦をやり直す」: the lost operation fought again from the state its
    // battle began with. False (with a message) when that state is not there.
    bool retryOperation();

    // ---- FlowHost ----
    void showScriptLine(GameState&, const Text& line) override;
    void appendScriptLine(GameState&, const Text& line) override;
    void showScreen(GameState&, Screen s) override { showScreen(s); }
    void hideScreen(GameState&, Screen s) override { hideScreen(s); }
    bool sceneShown() const override { return isShown(Screen::Scene); }
    void setScene(GameState&, int n) override;
    void clear3DView() override { title_->clear(); }
    void startViewTimer() override { title_->startTimer(); }
    void stopViewTimer() override { title_->stopTimer(); }
    void refreshMenus(GameState&) override { refreshMenus(); }
    void setCaption(const Text& scenarioTitle) override;
    void waitingForClick(GameState&) override;
    void stopSimulation() override { battle_->stop(); }
    bool startOperation(GameState&) override;
    void notify(const std::string& utf8) override;
    void musicChanged(GameState&) override { playMusic(); }

    // ---- the screens' and the replay controller's requests ----
    void operationDecided(bool won) override { afterOperation(won); }
    void stageMusicChanged() override { playMusic(); }
    void titleMenuChosen(TitleScreen::MenuItem item) override;
    void replayStarted(const QString& fileName) override;
    void playbackChanged() override { refreshMenus(); }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    // The caption of a game in progress: the scenario's title in brackets.
    void showScenarioCaption();

    std::unique_ptr<GameState> g_;
    std::filesystem::path gameDir_;
    view::BitmapStore store_;
    std::unique_ptr<Campaign> campaign_;
    QWidget* client_ = nullptr;
    std::unique_ptr<ReplayController> replays_;
    BattleScreen* battle_ = nullptr;
    TitleScreen* title_ = nullptr;
    platform::MediaPlayer music_;
    std::string stripNotice_;
    QTextBrowser* help_ = nullptr;
    bool manualHold_ = false;  // the manual window holds the game
    // The state the battle on the battle screen began with (a replay's start
    // state), kept for a retry after a loss.
    std::vector<std::uint8_t> operationStart_;

    QMenu* fileMenu_ = nullptr;
    QAction* newGameAction_ = nullptr;
    QAction* loadAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* settingsAction_ = nullptr;
    QAction* highScoreAction_ = nullptr;
    QAction* replayAction_ = nullptr;
    QAction* titleAction_ = nullptr;
    QAction* quitAction_ = nullptr;
    QAction* helpAction_ = nullptr;
    QAction* versionAction_ = nullptr;
};

// Places a dialog over the main window, kept on the screen.
void centreDialog(QWidget* dialog, const QRect& mainWindow, const QSize& screen);
// Places a dialog over the window of its parent (nothing without a parent).
void centreDialog(QWidget* dialog);

}  // namespace qel
