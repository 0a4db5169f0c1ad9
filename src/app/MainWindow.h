#pragma once
// The main window: the battle screen (tactical map, radar, compass, command
// panel, information panel, status line) and the title panel, the menus, the
// two timers' owner and the music. It runs the simulation tick through the
// TickHost interface.
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>

#include "flow/Campaign.h"
#include "flow/FlowHost.h"
#include "flow/Results.h"
#include "platform/KeyState.h"
#include "platform/MediaPlayer.h"
#include "platform/PaintBox.h"
#include "platform/Timer.h"
#include "sim/Orders.h"
#include "sim/Replay.h"
#include "sim/TickHost.h"
#include "state/GameState.h"
#include "ui/CommandPanel.h"
#include "ui/InfoPanel.h"
#include "view/BitmapStore.h"
#include "view/Radar.h"
#include "view/View3D.h"

class QTextBrowser;

namespace qel {

class TForm1 : public QMainWindow, public TickHost, public FlowHost {
    Q_OBJECT
public:
    explicit TForm1(std::filesystem::path gameDir, QWidget* parent = nullptr);
    ~TForm1() override;

    GameState& game() { return *g_; }
    view::TPal& store() { return pal_; }
    const std::filesystem::path& gameDir() const { return gameDir_; }
    // A failed write of the derived icon strip at start-up, waiting to be shown on
    // the status line when the battle screen first opens (empty when none).
    const std::string& pendingStripNotice() const { return stripNotice_; }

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
    // The window half of an operation's start around the state set-up.
    void stage_ini();
    // The battle runs: Timer1 at the game speed, the stage's music, the
    // File menu of an operation in progress.
    void beginBattle();

    // ---- screens, menus, music (frame of the window) ----
    void create_panel(int kind);
    void free_panel(int kind);
    void menu_reset();
    void bgm();
    void MediaPlayer1Notify(bool success);
    // The music file for a name from the data: inside the game folder only.
    std::filesystem::path resolveMusic(const Text& name) const;

    // ---- the scene panel (title screen and the star map between operations) ----
    // The camera scene n (flow/Camera.h) with what it asks of the window.
    void setScene(int n);
    void clear3DView() override;
    void startViewTimer() override;
    void stopViewTimer() override;
    void layoutTitleScreen();
    // Window caption: "Qelvarin " and, with a text, two blanks and the text.
    void title_of_game(const QString& text);
    void Timer2Timer();
    // The camera's step with the keys held now, then draw3DView.
    void advanceCamera();
    // Renders the 3D view into bitmap 4 and shows it, with the title menu.
    void draw3DView();
    // Items not hovered go back to blue.
    void resetMenuHighlight(bool first, bool second);
    // The title caption bitmaps 9 and 10, with the palette.
    void drawTitleCaption();
    // True while a script waits for a click on the scene panel (set by the
    // game flow): with the camera standing still the panel shows cursor 254.
    bool sceneClickable = false;
    // The mouse position in screen coordinates; tests put their own here.
    std::function<QPoint()> cursorPosition;
    // The 3D view's drawing; tests put a failing one here.
    std::function<view::View3DMenu(GameState&, view::TPal&)> view3DDrawer;
    // The keypad and Shift as held now.
    platform::KeyState keys;

    // ---- the campaign (src/app/CampaignFlow.cpp) ----
    Campaign& campaign() { return *campaign_; }
    void K1Click();  // new game
    void K5Click();  // high scores
    // The result dialog of the given kind (1 opening, 2 won, 3 lost, 4
    // resumed, 5 quit?); returns its answer (1 OK, 2 cancel).
    int showResult(int kind, const ResultInfo& result = {});
    void Label20Click();
    void Label44Click();
    void PaintBox4Click();  // a click on the scene panel
    void WriteMemo(const QString& text);
    void WriteMemo2(const QString& text);
    // After the tick that decided an operation: score file, result dialog,
    // then the epilogue or the end of the game.
    void afterOperation(bool won);
    void end_game() { campaign_->endGame(); }

    // ---- FlowHost ----
    void writeMemo(GameState&, const Text& line) override;
    void writeMemo2(GameState&, const Text& line) override;
    void createPanel(GameState&, int kind) override { create_panel(kind); }
    void freePanel(GameState&, int kind) override { free_panel(kind); }
    bool sceneShown() const override { return screenShown[2] != 0; }
    void setScene(GameState&, int n) override { setScene(n); }
    void menuReset(GameState&) override { menu_reset(); }
    void setCaption(const Text& scenarioTitle) override;
    void waitingForClick(GameState&) override;
    void stopSimulation() override;
    bool startOperation(GameState&) override;
    void notify(const std::string& utf8) override;

    // ---- battle screen drawing ----
    void layoutBattleScreen();
    void FormResize();
    void rep_sc();
    void AppOnActivate();
    void AppOnDeactivate();
    // The map image's layers: terrain, ships, batteries (palette in use).
    void drawMapLayers(GameState& g);
    // Terrain, ships, batteries and radar (and the compass), with the palette.
    void redrawMapAndRadar(bool withCompass = false);

    // ---- tick ----
    void Timer1Timer();

    // ---- information panel ----
    void ListBox1Click();
    void showUnitDetails(int side, int slot, bool full);
    void drawAbilityBars(int side, int slot);
    void showVictoryConditions();

    // ---- command panel and orders (src/app/Orders.cpp) ----
    // Refreshes the command panel (part 0: all of it).
    void com_win(int part);
    void SpeedButton2Click(QObject* sender);
    void SpeedButton10Click(QObject* sender);
    void SpeedButton7Click(QObject* sender);
    void SpeedButton18Click();
    void SpeedButton17Click();
    void PaintBox7Click(QPoint pos);  // heading by compass click
    void PaintBox1Click(QPoint pos);  // course by map click
    void PaintBox6MouseDown(QPoint pos);  // the radar drag
    void PaintBox6MouseMove(QPoint pos);
    void PaintBox6MouseUp();
    void SpeedButton1Click(QObject* sender);
    void oneShotRedraw();
    void redrawCompassNow();
    // Every radar drawing of the window: advances the blink phase, then draws
    // the radar into bitmap 2 (the caller holds the palette and shows it).
    void paintRadar(GameState& g);
    void showStatusMessage(const QString& text);

    // ---- orders and replays (src/app/Replays.cpp) ----
    // Applies a player's order through the core and records it; false (and
    // nothing changed) when the core refuses it or a replay is playing.
    bool giveOrder(const Order& o);
    bool playingReplay() const { return playback_ != nullptr; }
    // Opens a replay file and plays it on the battle screen; false with a
    // message when the file cannot be played.
    bool playReplay(const std::filesystem::path& file);
    void KR1Click();  // リプレイ再生...
    void replayPauseClick();
    std::filesystem::path replayFolder() const { return gameDir_ / "replays"; }
    // Recording of the operation on the battle screen.
    void startRecording();
    // Ends the recording with the state as it is and writes the file.
    void endRecording(bool decided);
    // The end of the recording as the state is now, kept before a dialog
    // that may replace the state (load, new game).
    std::optional<Replay> recordingSnapshot();
    void writeReplay(const Replay& r);
    const ReplayRecorder& recorder() const { return recorder_; }
    // Where the last replay was written (empty when none).
    std::filesystem::path lastReplayFile;
    // How the playback ended: empty while it runs, else the text shown.
    QString playbackResult() const;
    QAction* KR1 = nullptr;

    // ---- menu commands ----
    void KC1Click();
    void KH2Click();
    void K4Click();
    void KS1Click();  // save into a slot during an undecided operation
    void K2Click();   // load a slot (also from the title's "ロード")
    void K3Click();   // settings, applied at once
    // Resumes a loaded operation on the battle screen.
    void stage_game();
    // The notice shown before a loaded operation runs on.
    void showResumeNotice();
    // Holds the game while the manual window has the focus, as deactivation
    // does, and resumes it when the player returns.
    void syncManualHold();
    QTextBrowser* manualWindow() const { return help_; }
    // A message box with the simulation timer stopped while it is open.
    int modalMessage(const QString& title, const QString& text);

    // ---- TickHost ----
    void usePalette(GameState&) override;
    void drawTerrain(GameState&) override;
    void drawRadar(GameState&) override;
    void drawShips(GameState&) override;
    void drawShot(GameState&, int fromX, int fromY, int toX, int toY, int side, int targetSlot,
                  int phase) override;
    void drawBatteries(GameState& g) override;
    void showMap(GameState&) override;
    void drawCompass(GameState&) override;
    void releasePalette(GameState&) override;
    void refreshCommandPanel(GameState&) override { com_win(0); }
    void refreshInfoPanel(GameState&) override;
    void setStatusText(const std::string& utf8) override;
    std::uint32_t tickCount() override;
    // A replay drives the timer itself: the paused ticks of the recording play on.
    void setTimerInterval(int ms) override {
        if (!playingReplay()) Timer1.setInterval(ms);
    }
    void setTimerEnabled(bool on) override {
        if (!playingReplay()) Timer1.setEnabled(on);
    }
    void beep() override;
    void showOperationResult(GameState&, bool won) override;
    void operationClosed(GameState&, bool won) override;
    void musicChanged(GameState&) override { bgm(); }

    // Widgets (named as the form names them).
    QWidget* client = nullptr;
    QFrame* Panel1 = nullptr;  // battle screen
    QFrame* Panel5 = nullptr;  // map area
    QFrame* Bevel3 = nullptr;
    platform::PaintBox* PaintBox1 = nullptr;  // tactical map
    QFrame* Panel4 = nullptr;                 // information panel
    std::unique_ptr<ui::InfoPanel> info;
    QFrame* Panel16 = nullptr;  // bottom bar
    QFrame* Panel7 = nullptr;   // bottom bar buttons
    QFrame* Panel17 = nullptr;  // status area
    QFrame* Panel18 = nullptr;
    QLabel* Panel13 = nullptr;                // status line
    QFrame* Panel6 = nullptr;                 // scene panel (title screen)
    platform::PaintBox* PaintBox4 = nullptr;  // 3D view, 220 x 220
    QPlainTextEdit* Memo1 = nullptr;          // the scripts' text box
    QFrame* Panel22 = nullptr;                // title menu
    QLabel* Label20 = nullptr;                // "新規ゲーム"
    QFrame* Shape1 = nullptr;                 // its frame
    QLabel* Label44 = nullptr;                // "ロード"
    QFrame* Shape2 = nullptr;                 // its frame
    std::unique_ptr<ui::CommandPanel> panel;
    QMenu* KF1 = nullptr;
    QAction *K1 = nullptr, *K2 = nullptr, *KS1 = nullptr, *K3 = nullptr, *K5 = nullptr, *KC1 = nullptr;
    QAction *KH2 = nullptr, *K4 = nullptr;

    platform::Timer Timer1;
    platform::Timer Timer2;  // the 3D view's 40 ms step
    platform::MediaPlayer MediaPlayer1;
    int savedTimerInterval = 0;
    bool savedTimerEnabled = false;
    std::array<std::uint8_t, 4> screenShown{};

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildBattleScreen();

    // Orders (src/app/Orders.cpp): the command panel's wiring and the fleet
    // receiving orders.
    void connectOrders();
    QString selectedName();
    UnitRecord& selectedUnit();

    void holdViewTimer();
    void resumeViewTimer();
    bool menuItemHovered(const QLabel* label);
    void setMenuItemColour(int item, bool aqua);

    // Timer2 kept while the application is inactive.
    bool viewTimerHeld_ = false;
    bool viewTimerSavedEnabled_ = false;
    int viewTimerSavedInterval_ = 0;
    bool view3DFailed_ = false;
    std::array<int, 2> menuColour_{-1, -1};  // per item: -1 unset, 0 blue, 1 aqua
    bool sceneCursorShown_ = false;

    std::unique_ptr<GameState> g_;
    std::unique_ptr<Campaign> campaign_;
    int pendingPoints_ = 0;  // the points of the won operation being closed
    view::TPal pal_{10};
    view::RadarPainter radar_;
    std::filesystem::path gameDir_;
    std::string stripNotice_;
    QTextBrowser* help_ = nullptr;
    bool manualHold_ = false;  // the manual window holds the game
    // Radar drag (src/app/Orders.cpp): timer and pause state kept while the button is held.
    bool haveSavedTimer_ = false;
    bool dragging_ = false;
    bool dragTimerEnabled_ = false;
    std::uint8_t dragPaused_ = 0;

    void replayTick();
    void stopPlayback();
    void updateReplayMenu();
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

// Places a dialog over the main window, kept on the screen.
void centreDialog(QWidget* dialog, const QRect& mainWindow, const QSize& screen);
void centreDialog(QWidget* dialog);

}  // namespace qel
