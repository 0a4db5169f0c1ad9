#include "app/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QTextBrowser>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "app/Keyboard.h"
#include "app/SimulationHold.h"
#include "app/WindowScale.h"
#include "platform/Platform.h"
#include "state/FilesIo.h"
#include "state/FilesSave.h"
#include "state/FilesSmall.h"
#include "state/FilesUnitStage.h"
#include "state/MusicName.h"
#include "state/OperationJump.h"
#include "state/StageSetup.h"
#include "sim/Replay.h"
#include "ui/ResultDialog.h"
#include "ui/SaveSlotDialog.h"
#include "view/GameText.h"

namespace qel {

using view::toQString;

MainWindow::MainWindow(std::filesystem::path gameDir, QWidget* parent)
    : QMainWindow(parent), g_(std::make_unique<GameState>()), gameDir_(std::move(gameDir)) {
    // Every dialog of the game opens centred over the window it belongs to.
    platform::setDialogPlacer([](QWidget& dialog) { centreDialog(&dialog); });
    startUpState(*g_);
    // The star field comes from the generator before any game seeds it.
    makeStars(*g_);
    campaign_ = std::make_unique<Campaign>(*g_, *this, gameDir_);
    setWindowTitle(QStringLiteral("Qelvarin2.0"));
    client_ = new QWidget(this);
    client_->setObjectName("client");
    client_->setMinimumSize(364, 480);
    client_->installEventFilter(this);
    setCentralWidget(client_);
    buildMenus();
    replays_ = std::make_unique<ReplayController>(*g_, gameDir_, *this, this);
    battle_ = new BattleScreen(*g_, store_, *replays_, gameDir_, *this, client_);
    replays_->attach(*battle_);
    title_ = new TitleScreen(*g_, store_, *this, client_);
    installBattleKeys(*battle_, this);
    scale::installScaleMenu(*this, fileMenu_, settingsAction_);

    // Sizes of the fixed images; the map follows the map view's layout.
    auto make = [this](view::Image i, int w, int h) {
        store_.image(i) = QImage(w, h, QImage::Format_RGB32);
        store_.image(i).fill(Qt::black);
    };
    make(view::Image::Radar, 200, 200);
    make(view::Image::RadarBackground, 200, 200);
    make(view::Image::Compass, 79, 63);
    make(view::Image::Scene, 220, 220);
    for (auto i : {view::Image::AttackBar, view::Image::DefenceBar, view::Image::MobilityBar}) make(i, 71, 7);
    make(view::Image::TitleText, 220, 40);
    make(view::Image::TitleMask, 220, 40);
    // The game draws the icons from memory, so a game folder that cannot take the derived
    // strip (read-only, full) stops nothing; the player is told once, without a dialog: on
    // standard error now and on the status line when the battle screen first opens.
    if (const std::string error = store_.buildPalette(gameDir_); !error.empty()) {
        std::fprintf(stderr, "qelvarin: %s\n", error.c_str());
        stripNotice_ = "アイコンを保存できません: " + error;
    }
    {
        Diagnostics diag;
        const Settings settings = readSettings(gameDir_ / kSettingsFileName, diag);
        g_->gameSpeed = static_cast<std::int16_t>(settings.gameSpeed);
        g_->bgmEnabled = settings.bgmEnabled ? 1 : 0;
    }

    music_.onNotify = [this](bool ok) { musicNotified(ok); };
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            applicationActivated();
        else
            applicationDeactivated();
    });

    client_->resize(640, 480);
    resize(640, 480 + menuBar()->sizeHint().height());
    setWindowCaption(QString());
    showScreen(Screen::Scene);
    refreshMenus();
    // The camera moves in from 200 to the title state at 160.
    g_->camera = Camera{};
    g_->camera.distance = 200.0;
    g_->camera.speed = 8.0;
    g_->camera.targetDistance = 160.0;
    title_->startTimer();
}

MainWindow::~MainWindow() {
    battle_->stop();
    title_->stopTimer();
    music_.close();
    delete help_;
    platform::setDialogPlacer(nullptr);
}

void MainWindow::buildMenus() {
    auto action = [this](QMenu* menu, const QString& text, const char* name, void (MainWindow::*slot)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    fileMenu_ = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    fileMenu_->setObjectName("fileMenu");
    newGameAction_ = action(fileMenu_, QStringLiteral("新規ゲーム(&N)..."), "newGameAction", &MainWindow::newGame);
    loadAction_ = action(fileMenu_, QStringLiteral("ロード(&L)..."), "loadAction", &MainWindow::loadGame);
    saveAction_ = action(fileMenu_, QStringLiteral("セーブ(&S)..."), "saveAction", &MainWindow::saveGame);
    saveAction_->setEnabled(false);
    fileMenu_->addSeparator();
    settingsAction_ = action(fileMenu_, QStringLiteral("設定(&R)..."), "settingsAction", &MainWindow::openSettings);
    highScoreAction_ =
        action(fileMenu_, QStringLiteral("ハイスコア(&H)..."), "highScoreAction", &MainWindow::showHighScores);
    replayAction_ = action(fileMenu_, QStringLiteral("リプレイ再生(&P)..."), "replayAction", &MainWindow::openReplay);
    titleAction_ = action(fileMenu_, QStringLiteral("タイトルへ戻る(&T)"), "titleAction", &MainWindow::backToTitle);
    titleAction_->setEnabled(false);
    fileMenu_->addSeparator();
    quitAction_ = action(fileMenu_, QStringLiteral("終了(&X)"), "quitAction", &MainWindow::quitGame);
    QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    helpMenu->setObjectName("helpMenu");
    helpAction_ = action(helpMenu, QStringLiteral("ヘルプ(&H)"), "helpAction", &MainWindow::showManual);
    helpMenu->addSeparator();
    versionAction_ =
        action(helpMenu, QStringLiteral("バージョン情報(&A)..."), "versionAction", &MainWindow::showVersion);
}

// ---------------------------------------------------------------- screens

void MainWindow::showScreen(Screen s) {
    if (isShown(s)) return;
    title_->hideMenu();
    if (s == Screen::Battle) {
        battle_->show();
        title_->hide();
        title_->clear();
        battle_->opened(QString::fromStdString(std::exchange(stripNotice_, std::string())));
    } else {
        battle_->hide();
        title_->show();
        title_->layout();
    }
    update();
}

void MainWindow::hideScreen(Screen s) {
    if (!isShown(s)) return;
    title_->hideMenu();
    if (s == Screen::Battle) {
        battle_->hide();
    } else {
        title_->hide();
        title_->clear();
    }
    update();
}

bool MainWindow::isShown(Screen s) const {
    return s == Screen::Battle ? !battle_->isHidden() : !title_->isHidden();
}

void MainWindow::layoutScreens() {
    if (isShown(Screen::Battle)) battle_->layout();
    if (isShown(Screen::Scene)) title_->layout();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) layoutScreens();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::repaintScreens() {
    if (isShown(Screen::Scene)) title_->drawCaption();
    if (isShown(Screen::Battle)) battle_->repaint();
}

void MainWindow::refreshMenus() {
    bool on;
    switch (g_->gameMode) {
        case kModeTitle:
            on = true;
            saveAction_->setEnabled(false);
            break;
        case kModeStory:
            on = false;
            saveAction_->setEnabled(false);
            break;
        case kModeOperation:
            on = true;
            saveAction_->setEnabled(true);
            break;
        default:
            return;
    }
    fileMenu_->menuAction()->setEnabled(on);
    newGameAction_->setEnabled(on);
    loadAction_->setEnabled(on);
    settingsAction_->setEnabled(on);
    // A replay replaces the state: it opens when no operation is being played.
    replayAction_->setEnabled(g_->gameMode == kModeTitle || replays_->playing());
    titleAction_->setEnabled(replays_->playing());
    if (replays_->playing()) saveAction_->setEnabled(false);
}

void MainWindow::backToTitle() {
    if (!replays_->playing()) return;
    replays_->stopPlayback();
    campaign_->endGame();
}

void MainWindow::setWindowCaption(const QString& text) {
    setWindowTitle(QStringLiteral("Qelvarin ") + (text.isEmpty() ? QString() : QStringLiteral("  ") + text));
}

void MainWindow::showScenarioCaption() {
    setCaption(g_->scenarioTitle);
}

void MainWindow::setCaption(const Text& scenarioTitle) {
    setWindowCaption(QString::fromStdString(scenarioCaption(scenarioTitle)));
}

// ---------------------------------------------------------------- music

std::filesystem::path MainWindow::resolveMusic(const Text& name) const {
    return musicFileIn(gameDir_, name);
}

void MainWindow::playMusic() {
    GameState& g = *g_;
    if (g.bgmEnabled == 0 || g.currentMusic.empty()) {
        if (music_.isOpen()) music_.close();
        return;
    }
    const auto path = resolveMusic(g.currentMusic);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;  // the music goes on
    // The music repeats until it is changed or switched off. The player
    // loops by itself: restarting on the end notification would leave the
    // seconds of silence FluidSynth waits after the last beat.
    music_.setLoop(true);
    music_.open(QString::fromStdString(path.string()));
    music_.play();
}

void MainWindow::musicNotified(bool success) {
    if (success && !g_->currentMusic.empty() && g_->bgmEnabled == 1) music_.play();
}

// ---------------------------------------------------------------- operation start

bool MainWindow::jumpToOperation(int scenario, int operation) {
    GameState& g = *g_;
    Diagnostics diag;
    if (!qel::jumpToOperation(g, gameDir_, scenario, operation, diag)) {
        platform::showMessage(this, QStringLiteral("Qelvarin"),
                              QStringLiteral("ユニットファイルがありません: %1")
                                  .arg(QString::fromStdString((gameDir_ / unitFileName(scenario)).string())));
        return false;
    }
    for (const auto& w : diag.warnings) std::fprintf(stderr, "qelvarin: %s\n", w.text().c_str());
    showScenarioCaption();
    return true;
}

bool MainWindow::startOperation(int scenario, int operation) {
    if (!jumpToOperation(scenario, operation)) return false;
    GameState& g = *g_;
    // The star map is not seen during the battle: its timer rests.
    title_->stopTimer();
    startStage();
    // From here the campaign goes on as if the player had reached this operation.
    if (g.gameMode == kModeOperation) campaign_->resumedOperation();
    return g.gameMode == kModeOperation;
}

void MainWindow::startStage() {
    GameState& g = *g_;
    replays_->stopPlayback();
    g.currentMusic = Text{};
    playMusic();
    hideScreen(Screen::Battle);
    hideScreen(Screen::Scene);

    // The map view's size as the battle screen will lay it out (panel closed).
    const QSize view = BattleScreen::mapViewSize(client_->size());
    Diagnostics diag;
    if (!enterOperation(g, gameDir_, diag, view.width(), view.height())) {
        platform::showMessage(
            this, QStringLiteral("Qelvarin"),
            QStringLiteral("ステージファイルがありません: %1")
                .arg(QString::fromStdString((gameDir_ / stageFileName(g.scenario, g.operation)).string())));
        g.gameMode = kModeTitle;
        showScreen(Screen::Scene);
        refreshMenus();
        return;
    }
    showScreen(Screen::Battle);
    g.tracking = 0;
    centreViewOnFlagship(g);
    g.infoListStale = 1;
    g.infoUnit = 0;

    battle_->redrawMapAndRadar();
    g.paused = 0;
    g.selectedSlot = 0;
    // The compass shows the flagship fleet that the panel selects below.
    battle_->drawCompass(g);
    battle_->refreshCommandPanel();

    g.paused = 1;
    // The opening dialog: both sides' victory conditions.
    showResultDialog(ResultKind::Opening);
    g.paused = 0;

    beginBattle();
    // The start of every operation is kept beside the save slots, which it
    // never overwrites: the title's ロード offers it.
    Problem error;
    if (!writeSaveFile(g, ui::SaveSlotDialog::autoSavePath(gameDir_), &error)) {
        std::fprintf(stderr, "qelvarin: the automatic save was not written: %s\n", error.text().c_str());
        // After a notice the screen opened with, not in its place.
        const QString shown = battle_->statusText();
        const QString failed = QStringLiteral("自動セーブできませんでした");
        battle_->showStatusMessage(shown.isEmpty() ? failed : shown + QStringLiteral("／") + failed);
    }
}

void MainWindow::beginBattle() {
    GameState& g = *g_;
    battle_->run();
    g.currentMusic = g.stageMusic;
    playMusic();
    g.gameMode = kModeOperation;
    refreshMenus();
    // Every operation, started or resumed, is recorded from its first tick.
    replays_->startRecording();
    operationStart_ = encodeReplayState(g);
}

bool MainWindow::retryOperation() {
    GameState& g = *g_;
    Problem error;
    if (operationStart_.empty() || !campaign_->restartOperation(operationStart_, &error)) {
        modalMessage(QStringLiteral("作戦をやり直す"),
                     QStringLiteral("作戦をやり直せません。\n%1").arg(QString::fromStdString(error.text())));
        return false;
    }
    showScenarioCaption();
    showScreen(Screen::Battle);
    g.infoListStale = 1;
    // Drawn as it stood at its start: the radar's drawing advances the blink,
    // which the start state holds as it was when the battle began.
    const std::uint8_t blink = g.blinkPhase;
    battle_->redrawMapAndRadar(true);
    g.blinkPhase = blink;
    battle_->refreshCommandPanel();
    battle_->showStatusMessage(QStringLiteral("作戦をやり直します"));
    showResultDialog(ResultKind::Opening);
    beginBattle();
    return true;
}

void MainWindow::replayStarted(const QString& fileName) {
    title_->stopTimer();
    setWindowCaption(QString::fromStdString(captionLabel("リプレイ")) + QStringLiteral(" ") + fileName);
    hideScreen(Screen::Scene);
    showScreen(Screen::Battle);
    playMusic();
}

// ---------------------------------------------------------------- activation and closing

void MainWindow::applicationDeactivated() {
    if (isShown(Screen::Scene)) title_->holdTimer();
    battle_->holdForDeactivation();
}

void MainWindow::applicationActivated() {
    if (isShown(Screen::Scene)) {
        repaintScreens();
        title_->resumeTimer();
    }
    battle_->resumeAfterActivation();
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // Closing asks first; the game stands still while the question is open.
    {
        SimulationHold hold(battle_->timer());
        if (showResultDialog(ResultKind::QuitQuestion) != 1) {
            e->ignore();
            return;
        }
        hold.release();
    }
    battle_->stop();
    replays_->endRecording(false);
    title_->stopTimer();
    campaign_->abort();
    music_.close();
    if (help_) help_->close();
    e->accept();
}

void MainWindow::quitGame() {
    close();
}

int MainWindow::modalMessage(const QString& title, const QString& text) {
    // The game stands still behind a dialog.
    SimulationHold hold(battle_->timer());
    return platform::showMessage(this, title, text);
}

// ---------------------------------------------------------------- dialog placement

void centreDialog(QWidget* dialog, const QRect& m, const QSize& screen) {
    const int w = dialog->width(), h = dialog->height();
    int x = (m.width() - w) / 2 + m.left();
    int y = (m.height() - h) / 2 + m.top();
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x + w > screen.width()) x = screen.width() - w;
    if (y + h > screen.height()) y = screen.height() - h;
    dialog->move(x, y);
}

void centreDialog(QWidget* dialog) {
    QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!owner) return;
    QScreen* s = owner->screen();
    const QSize size = s ? s->size() : QSize(1024, 768);
    centreDialog(dialog, owner->frameGeometry(), size);
}

void MainWindow::paceFramesToDisplay() {
    auto pace = [this](QScreen* screen) {
        const qreal hz = screen ? screen->refreshRate() : 0;
        const qreal rate = hz >= 1 ? std::clamp<qreal>(hz, 24, 1000) : 60;
        battle_->setFramePacing(std::chrono::microseconds(static_cast<long long>(1e6 / rate)));
    };
    pace(screen());
    if (QWindow* w = windowHandle()) connect(w, &QWindow::screenChanged, this, pace);
}

}  // namespace qel
