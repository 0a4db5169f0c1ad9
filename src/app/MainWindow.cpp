#include "app/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <utility>

#include "app/Keyboard.h"
#include "app/WindowScale.h"
#include "flow/Camera.h"
#include "platform/Platform.h"
#include "sim/Blink.h"
#include "sim/Scoring.h"
#include "sim/Simulation.h"
#include "sim/Values.h"
#include "state/FilesIo.h"
#include "state/FilesSmall.h"
#include "state/FilesUnitStage.h"
#include "state/OperationJump.h"
#include "state/StageSetup.h"
#include "view/Compass.h"
#include "view/GameText.h"
#include "view/Icons.h"
#include "view/MapView.h"
#include "view/Radar.h"

namespace qel {

using view::toQString;

namespace {
MainWindow* theMainWindow = nullptr;
constexpr int kBottomBarHeight = 20;
constexpr int kInfoPanelHeight = 109;
constexpr int kCommandPanelWidth = 208;

QFrame* frame(QWidget* parent, const char* name) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    return f;
}

// The hit flags and the flash draws of this map drawing; clears the hit flags.
void takeBatteryFlags(GameState& g, view::BatteryFlags& hit, view::BatteryFlags& flash) {
    for (int s = 0; s < kSides; ++s)
        for (int b = 0; b <= kBatteries; ++b)
            hit[static_cast<size_t>(s)][static_cast<size_t>(b)] =
                b >= 1 && g.batteryHit[static_cast<size_t>(s)][static_cast<size_t>(b)] == 1;
    const BatteryFlashes f = takeBatteryFlashes(g);
    for (int s = 0; s < kSides; ++s)
        for (int b = 0; b <= kBatteries; ++b)
            flash[static_cast<size_t>(s)][static_cast<size_t>(b)] =
                f[static_cast<size_t>(s)][static_cast<size_t>(b)];
}

// Attack, defence and mobility of a unit as the compass and bars show them.
view::AbilityValues abilityValues(GameState& g, int side, int slot) {
    return {attackValue(g, side, slot, 1), defenceValue(g, side, slot, 1), speedValue(g, side, slot, true)};
}
}  // namespace

MainWindow::MainWindow(std::filesystem::path gameDir, QWidget* parent)
    : QMainWindow(parent), g_(std::make_unique<GameState>()), gameDir_(std::move(gameDir)) {
    theMainWindow = this;
    // Every dialog of the game opens centred over this window.
    platform::setDialogPlacer([](QWidget& dialog) { centreDialog(&dialog); });
    startUpState(*g_);
    // The star field comes from the generator before any game seeds it.
    makeStars(*g_);
    campaign_ = std::make_unique<Campaign>(*g_, *this, gameDir_);
    setWindowTitle(QStringLiteral("Qelvarin2.0"));
    client = new QWidget(this);
    client->setMinimumSize(364, 480);
    client->installEventFilter(this);
    setCentralWidget(client);
    buildMenus();
    buildBattleScreen();
    connectOrders();
    installBattleKeys(*this);
    scale::installScaleMenu(*this);

    // Sizes of the fixed images; the map follows the map view's layout.
    auto make = [this](view::Image i, int w, int h) {
        store_.image(i) = QImage(w, h, QImage::Format_RGB32);
        store_.image(i).fill(Qt::black);
    };
    make(view::Image::Radar, 200, 200);
    make(view::Image::RadarBackground, 200, 200);
    make(view::Image::Compass, commandPanel->compassView->width(), commandPanel->compassView->height());
    make(view::Image::Scene, 220, 220);
    for (auto i : {view::Image::AttackBar, view::Image::DefenceBar, view::Image::MobilityBar}) make(i, 71, 7);
    make(view::Image::TitleText, 220, 40);
    make(view::Image::TitleMask, 220, 40);
    infoPanel->attackBarView->image = &store_.image(view::Image::AttackBar);
    infoPanel->defenceBarView->image = &store_.image(view::Image::DefenceBar);
    infoPanel->mobilityBarView->image = &store_.image(view::Image::MobilityBar);
    commandPanel->radarView->image = &store_.image(view::Image::Radar);
    commandPanel->compassView->image = &store_.image(view::Image::Compass);
    mapView->image = &store_.image(view::Image::Map);
    sceneView->image = &store_.image(view::Image::Scene);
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

    battleTimer.setInterval(0);
    battleTimer.setEnabled(false);
    battleTimer.onTimer = [this] { battleTick(); };
    sceneTimer.setInterval(0);
    sceneTimer.setEnabled(false);
    sceneTimer.onTimer = [this] { sceneStep(); };
    musicPlayer.onNotify = [this](bool ok) { musicNotified(ok); };
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            applicationActivated();
        else
            applicationDeactivated();
    });

    client->resize(640, 480);
    resize(640, 480 + menuBar()->sizeHint().height());
    setWindowCaption(QString());
    showScreen(Screen::Scene);
    refreshMenus();
    qApp->installEventFilter(&keys);
    // The camera moves in from 200 to the title state at 160.
    g_->camera = Camera{};
    g_->camera.distance = 200.0;
    g_->camera.speed = 8.0;
    g_->camera.targetDistance = 160.0;
    startViewTimer();
}

MainWindow::~MainWindow() {
    battleTimer.setEnabled(false);
    sceneTimer.setEnabled(false);
    musicPlayer.close();
    delete help_;
    if (theMainWindow == this) {
        theMainWindow = nullptr;
        platform::setDialogPlacer(nullptr);
    }
}

void MainWindow::buildMenus() {
    fileMenu = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    newGameAction = fileMenu->addAction(QStringLiteral("新規ゲーム(&N)..."));
    loadAction = fileMenu->addAction(QStringLiteral("ロード(&L)..."));
    saveAction = fileMenu->addAction(QStringLiteral("セーブ(&S)..."));
    saveAction->setEnabled(false);
    fileMenu->addSeparator();
    settingsAction = fileMenu->addAction(QStringLiteral("設定(&R)..."));
    highScoreAction = fileMenu->addAction(QStringLiteral("ハイスコア(&H)..."));
    replayAction = fileMenu->addAction(QStringLiteral("リプレイ再生(&P)..."));
    fileMenu->addSeparator();
    quitAction = fileMenu->addAction(QStringLiteral("終了(&X)"));
    QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    helpAction = helpMenu->addAction(QStringLiteral("ヘルプ(&H)"));
    helpMenu->addSeparator();
    versionAction = helpMenu->addAction(QStringLiteral("バージョン情報(&A)..."));
    connect(quitAction, &QAction::triggered, this, [this] { quitGame(); });
    connect(newGameAction, &QAction::triggered, this, [this] { newGame(); });
    connect(highScoreAction, &QAction::triggered, this, [this] { showHighScores(); });
    connect(helpAction, &QAction::triggered, this, [this] { showManual(); });
    connect(versionAction, &QAction::triggered, this, [this] { showVersion(); });
    connect(loadAction, &QAction::triggered, this, [this] { loadGame(); });
    connect(saveAction, &QAction::triggered, this, [this] { saveGame(); });
    connect(settingsAction, &QAction::triggered, this, [this] { openSettings(); });
    connect(replayAction, &QAction::triggered, this, [this] { openReplay(); });
}

void MainWindow::buildBattleScreen() {
    battleScreen = frame(client, "battleScreen");
    battleScreen->setStyleSheet(QString());
    mapArea = frame(battleScreen, "mapArea");
    mapFrame = frame(mapArea, "mapFrame");
    mapFrame->setFrameShape(QFrame::Panel);
    mapFrame->setFrameShadow(QFrame::Sunken);
    mapView = new platform::PaintBox(mapArea);
    mapView->setGeometry(4, 4, 10, 10);
    infoFrame = frame(battleScreen, "infoFrame");
    infoFrame->setFrameShape(QFrame::Panel);
    infoFrame->setFrameShadow(QFrame::Raised);
    infoPanel = std::make_unique<ui::InfoPanel>(infoFrame);
    infoFrame->hide();
    bottomBar = frame(battleScreen, "bottomBar");
    bottomButtons = frame(bottomBar, "bottomButtons");
    statusArea = frame(bottomBar, "statusArea");
    statusSpacer = frame(statusArea, "statusSpacer");
    statusLine = new QLabel(statusArea);
    statusLine->setObjectName("statusLine");
    statusLine->setFrameShape(QFrame::Panel);
    statusLine->setFrameShadow(QFrame::Sunken);
    commandPanel = std::make_unique<ui::CommandPanel>(battleScreen, bottomButtons);
    battleScreen->hide();

    sceneScreen = frame(client, "sceneScreen");
    sceneScreen->setStyleSheet(QStringLiteral("QFrame#sceneScreen { background: black; }"));
    sceneView = new platform::PaintBox(sceneScreen);
    sceneView->setObjectName("sceneView");
    sceneView->setGeometry(0, 0, 220, 220);
    scriptText = new QPlainTextEdit(sceneScreen);
    scriptText->setObjectName("scriptText");
    scriptText->setReadOnly(true);
    scriptText->setFrameShape(QFrame::NoFrame);
    scriptText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scriptText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scriptText->setTextInteractionFlags(Qt::NoTextInteraction);
    scriptText->setFocusPolicy(Qt::NoFocus);
    scriptText->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: silver; }"));
    scriptText->setGeometry(0, 236, 400, 65);
    // Clicks on the text box count as clicks on the scene panel.
    scriptText->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleMenu = frame(sceneScreen, "titleMenu");
    titleMenu->setStyleSheet(QStringLiteral("QFrame#titleMenu { background: black; }"));
    titleMenu->setGeometry(0, 236, 97, 49);
    newGameFrame = frame(titleMenu, "newGameFrame");
    newGameFrame->setGeometry(0, 0, 97, 23);
    newGameItem = new QLabel(QStringLiteral("新規ゲーム"), titleMenu);
    newGameItem->setObjectName("newGameItem");
    newGameItem->setAlignment(Qt::AlignCenter);
    newGameItem->setGeometry(2, 2, 93, 19);
    loadFrame = frame(titleMenu, "loadFrame");
    loadFrame->setGeometry(0, 26, 97, 23);
    loadItem = new QLabel(QStringLiteral("ロード"), titleMenu);
    loadItem->setObjectName("loadItem");
    loadItem->setAlignment(Qt::AlignCenter);
    loadItem->setGeometry(2, 28, 93, 19);
    for (QFrame* shape : {newGameFrame, loadFrame}) shape->setStyleSheet(QStringLiteral("border: 1px solid blue;"));
    for (QLabel* l : {newGameItem, loadItem}) l->setStyleSheet(QStringLiteral("color: blue;"));
    titleMenu->hide();
    sceneScreen->hide();
    sceneView->onClick = [this](platform::PaintBox*, QPoint) { sceneClicked(); };
    for (QObject* o : std::initializer_list<QObject*>{sceneScreen, newGameItem, loadItem}) o->installEventFilter(this);
}

// ---------------------------------------------------------------- scene panel

// The scene panel's members live in TitleScene.cpp.

// ---------------------------------------------------------------- screens

void MainWindow::showScreen(Screen s) {
    const int kind = static_cast<int>(s);
    if (screenShown[static_cast<size_t>(kind)] != 0) return;
    screenShown.fill(0);
    screenShown[static_cast<size_t>(kind)] = 1;
    titleMenu->hide();
    if (kind == 1) {
        battleScreen->show();
        sceneScreen->hide();
        clear3DView();
        g_->infoPage = 0;
        commandPanel->detailedMapInfo = 0;
        infoFrame->hide();
        infoPanel->durabilityPage->hide();
        infoPanel->strengthPage->hide();
        infoPanel->victoryPage->hide();
        update();
        layoutBattleScreen();
        commandPanel->setCommandHints(false);
        showStatusMessage(QString::fromStdString(std::exchange(stripNotice_, std::string())));
        commandPanel->releaseFleetButtons();
    } else {
        battleScreen->hide();
        sceneScreen->show();
        layoutTitleScreen();
    }
    update();
}

void MainWindow::hideScreen(Screen s) {
    const int kind = static_cast<int>(s);
    if (screenShown[static_cast<size_t>(kind)] != 1) return;
    screenShown[static_cast<size_t>(kind)] = 0;
    titleMenu->hide();
    if (kind == 1) {
        battleScreen->hide();
    } else {
        sceneScreen->hide();
        clear3DView();
    }
    update();
}

void MainWindow::refreshMenus() {
    bool on;
    switch (g_->gameMode) {
        case kModeTitle:
            on = true;
            saveAction->setEnabled(false);
            break;
        case kModeStory:
            on = false;
            saveAction->setEnabled(false);
            break;
        case kModeOperation:
            on = true;
            saveAction->setEnabled(true);
            break;
        default:
            return;
    }
    fileMenu->menuAction()->setEnabled(on);
    newGameAction->setEnabled(on);
    loadAction->setEnabled(on);
    settingsAction->setEnabled(on);
    updateReplayMenu();
}

std::filesystem::path MainWindow::resolveMusic(const Text& name) const {
    std::string s = name.toUtf8();
    for (char& c : s)
        if (c == '\\') c = '/';
    if (s.empty()) return {};
    const std::filesystem::path p(s);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return {};
    for (const auto& part : p)
        if (part == "..") return {};
    return gameDir_ / p;
}

void MainWindow::playMusic() {
    GameState& g = *g_;
    if (g.bgmEnabled == 0 || g.currentMusic.empty()) {
        if (musicPlayer.isOpen()) musicPlayer.close();
        return;
    }
    const auto path = resolveMusic(g.currentMusic);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;  // the music goes on
    // The music repeats until it is changed or switched off. The player
    // loops by itself: restarting on the end notification would leave the
    // seconds of silence FluidSynth waits after the last beat.
    musicPlayer.setLoop(true);
    musicPlayer.open(QString::fromStdString(path.string()));
    musicPlayer.play();
}

void MainWindow::musicNotified(bool success) {
    if (success && !g_->currentMusic.empty() && g_->bgmEnabled == 1) musicPlayer.play();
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
    for (const auto& w : diag.warnings) std::fprintf(stderr, "qelvarin: %s\n", w.c_str());
    setWindowCaption(g.scenarioTitle.empty()
                      ? QString()
                      : QStringLiteral("［") + toQString(g.scenarioTitle) + QStringLiteral("］"));
    return true;
}

bool MainWindow::startOperation(int scenario, int operation) {
    if (!jumpToOperation(scenario, operation)) return false;
    GameState& g = *g_;
    // The star map is not seen during the battle: its timer rests.
    stopViewTimer();
    startStage();
    // From here the campaign goes on as if the player had reached this operation.
    if (g.gameMode == kModeOperation) campaign_->resumedOperation();
    return g.gameMode == kModeOperation;
}

void MainWindow::startStage() {
    GameState& g = *g_;
    stopPlayback();
    g.currentMusic = Text{};
    playMusic();
    hideScreen(Screen::Battle);
    hideScreen(Screen::Scene);

    // The map view's size as the battle screen will lay it out (panel closed).
    const int lw = std::max(client->width() - kCommandPanelWidth, 0);
    const int w = mapViewWidth(lw);
    const int h = mapViewHeight(client->height() - kBottomBarHeight);
    Diagnostics diag;
    if (!setUpStage(g, gameDir_, w, h, diag)) {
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

    drawMapLayers(g);
    paintRadar(g);
    g.paused = 0;
    g.selectedSlot = 0;
    // The compass shows the flagship fleet that the panel selects below.
    drawCompass(g);
    mapView->update();
    commandPanel->radarView->update();
    refreshCommandPanel(0);

    g.paused = 1;
    // The opening dialog: both sides' victory conditions.
    showResultDialog(1);
    g.paused = 0;

    beginBattle();
}

void MainWindow::beginBattle() {
    GameState& g = *g_;
    battleTimer.setInterval(g.gameSpeed + 1);
    battleTimer.setEnabled(true);
    g.currentMusic = g.stageMusic;
    playMusic();
    g.gameMode = kModeOperation;
    refreshMenus();
    // Every operation, started or resumed, is recorded from its first tick.
    startRecording();
}

// ---------------------------------------------------------------- layout and drawing

void MainWindow::layoutBattleScreen() {
    GameState& g = *g_;
    g.mapRedrawRequest = 1;
    const int W = client->width(), H = client->height();
    battleScreen->setGeometry(0, 0, W, H);
    // The bottom bar runs under the whole window: page buttons on the left,
    // the status line on the right under the command panel.
    commandPanel->frame->setGeometry(W - kCommandPanelWidth, 0, kCommandPanelWidth,
                               std::max(H - kBottomBarHeight, 0));
    const int lw = std::max(W - kCommandPanelWidth, 0);

    bottomBar->setGeometry(0, H - kBottomBarHeight, W, kBottomBarHeight);
    bottomButtons->setGeometry(2, 0, commandPanel->bottomButtonsWidth, kBottomBarHeight);
    const int p17w = std::max(bottomBar->width() - (2 * bottomButtons->x() + bottomButtons->width()), 0);
    statusArea->setGeometry(bottomButtons->x() + bottomButtons->width(), 0, p17w, kBottomBarHeight);
    constexpr int kStatusWidth = 201;  // the status line's width
    if (p17w >= kStatusWidth) {
        statusSpacer->setGeometry(0, 0, p17w - kStatusWidth, kBottomBarHeight);
        statusLine->setGeometry(p17w - kStatusWidth, 1, kStatusWidth, kBottomBarHeight - 2);
    } else {
        statusSpacer->setGeometry(0, 0, 0, kBottomBarHeight);
        statusLine->setGeometry(0, 1, p17w, kBottomBarHeight - 2);
    }

    const int infoH = infoFrame->isVisibleTo(battleScreen) ? kInfoPanelHeight : 0;
    infoFrame->setGeometry(0, H - kBottomBarHeight - infoH, lw, infoH);
    mapArea->setGeometry(0, 0, lw, std::max(H - kBottomBarHeight - infoH, 0));

    const int w = mapViewWidth(mapArea->width());
    const int h = mapViewHeight(mapArea->height());
    mapFrame->setGeometry(3, 3, w + 2, h + 2);
    mapView->setGeometry(4, 4, w, h);
    QImage& map = store_.image(view::Image::Map);
    if (map.width() != w || map.height() != h) {
        map = QImage(w, h, QImage::Format_RGB32);
        map.fill(Qt::black);
    }
    g.viewWidth = w;
    g.viewHeight = h;
    g.viewX = clampViewOrigin(g.viewX, w);
    g.viewY = clampViewOrigin(g.viewY, h);

    drawMapLayers(g);
    mapView->update();
    if (!battleTimer.running()) {
        paintRadar(g);
        commandPanel->radarView->update();
    }
}

void MainWindow::layoutScreens() {
    if (isShown(Screen::Battle)) layoutBattleScreen();
    if (isShown(Screen::Scene)) layoutTitleScreen();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client && event->type() == QEvent::Resize) layoutScreens();
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == newGameItem) {
            newGameItemClicked();
            return true;
        }
        if (watched == loadItem) {
            loadItemClicked();
            return true;
        }
        if (watched == sceneScreen) sceneClicked();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
}

void MainWindow::drawMapLayers(GameState& g) {
    view::drawTerrain(g, store_);
    view::drawShips(g, store_);
    drawBatteries(g);
}

void MainWindow::redrawMapAndRadar(bool withCompass) {
    GameState& g = *g_;
    drawMapLayers(g);
    paintRadar(g);
    if (withCompass) drawCompass(g);
    mapView->update();
    commandPanel->radarView->update();
}

void MainWindow::repaintScreens() {
    if (isShown(Screen::Scene)) drawTitleCaption();
    if (!isShown(Screen::Battle)) return;
    redrawMapAndRadar();
    if (infoPanel->strengthPage->isVisibleTo(battleScreen)) {
        const int tag = infoPanel->attackBarView->tag;
        if (tag > 0) drawAbilityBars(0, tag - 1);
        if (tag < 0) drawAbilityBars(1, -tag - 1);
        infoPanel->sideIconView->update();
        infoPanel->kindIconView->update();
    }
}

void MainWindow::applicationDeactivated() {
    if (isShown(Screen::Scene)) holdViewTimer();
    // A second deactivation before the activation (the manual window holds
    // the game, then the application loses the focus) keeps the first saved
    // state: saving the stopped timer would leave the game stopped for good.
    if (!isShown(Screen::Battle) || haveSavedTimer_) return;
    showStatusMessage(QString());
    savedTimerEnabled = battleTimer.enabled();
    savedTimerInterval = battleTimer.interval();
    haveSavedTimer_ = true;
    battleTimer.setInterval(0);
    battleTimer.setEnabled(false);
}

void MainWindow::applicationActivated() {
    if (isShown(Screen::Scene)) {
        repaintScreens();
        resumeViewTimer();
    }
    if (!isShown(Screen::Battle)) return;
    repaintScreens();
    // Only a deactivation's saved state is restored: an activation without
    // one (the first focus after start) leaves the timer as it is.
    if (!haveSavedTimer_) return;
    haveSavedTimer_ = false;
    battleTimer.setInterval(savedTimerInterval);
    battleTimer.setEnabled(savedTimerEnabled);
}

// ---------------------------------------------------------------- tick host

void MainWindow::battleTick() {
    if (playingReplay()) {
        replayTick();
        return;
    }
    recorder_.beforeTick(*g_);
    SimulationTick(*g_, *this);
    if (recorder_.active()) {
        recorder_.afterTick(*g_);
        // The tick that decided the operation closed it.
        if (g_->gameMode == kModeTitle && g_->outcome != kUndecided) endRecording(true);
    }
}

void MainWindow::usePalette(GameState&) {
}
void MainWindow::releasePalette(GameState&) {
}
void MainWindow::drawTerrain(GameState& g) {
    view::drawTerrain(g, store_);
}
void MainWindow::drawRadar(GameState& g) {
    paintRadar(g);
    commandPanel->radarView->update();
}
void MainWindow::paintRadar(GameState& g) {
    // The blink advances with every radar drawing, in a tick or not; the
    // radar only shows it.
    advanceRadarBlink(g);
    radar_.draw(g, store_, commandPanel->detailedMapInfo != 0);
}
void MainWindow::drawShips(GameState& g) {
    view::drawShips(g, store_);
}
void MainWindow::drawShot(GameState&, int fromX, int fromY, int toX, int toY, int side, int targetSlot,
                      int phase) {
    view::drawShot(store_, fromX, fromY, toX, toY, side, targetSlot, phase);
}
void MainWindow::drawBatteries(GameState& g) {
    view::BatteryFlags hit{}, flash{};
    takeBatteryFlags(g, hit, flash);
    view::drawBatteries(g, store_, hit, flash, commandPanel->detailedMapInfo != 0);
}
void MainWindow::showMap(GameState&) {
    mapView->update();
}
void MainWindow::drawCompass(GameState& g) {
    view::AbilityValues v;
    if (g.selectedSlot < kFleetSlots && g.unit(0, g.selectedSlot).inUse() == 1)
        v = abilityValues(g, 0, g.selectedSlot);
    view::drawCompass(g, store_, v);
    commandPanel->compassView->update();
}
void MainWindow::setStatusText(const std::string& utf8) {
    statusLine->setText(QString::fromStdString(utf8));
}
std::uint32_t MainWindow::tickCount() {
    return platform::tickCount();
}
void MainWindow::beep() {
    platform::beep();
}

// Inside the tick that decides the operation: a win is scored at once (the
// growth belongs to the state before the lost commanders come back); what the
// player sees runs after the tick has returned.
void MainWindow::showOperationResult(GameState& g, bool won) {
    pendingPoints_ = won ? scoreOperation(g) : 0;
}

void MainWindow::operationClosed(GameState&, bool won) {
    if (playingReplay()) return;  // the playback ends after this tick
    battleTimer.setInterval(0);
    battleTimer.setEnabled(false);
    QTimer::singleShot(0, this, [this, won] { afterOperation(won); });
}

void MainWindow::refreshInfoPanel(GameState& g) {
    if (g.infoPage == 1) {
        infoPanel->ownShipsLabel->setText(QString::number(g.fleetShips[0]));
        infoPanel->enemyShipsLabel->setText(QString::number(g.fleetShips[1]));
        const double step = ui::durabilityStep(g, infoPanel->ownDurabilityImage.width());
        ui::drawDurabilityChart(g, 0, step, infoPanel->ownDurabilityImage);
        ui::drawDurabilityChart(g, 1, step, infoPanel->enemyDurabilityImage);
        infoPanel->ownDurabilityView->update();
        infoPanel->enemyDurabilityView->update();
    } else if (g.infoPage == 2) {
        bool rebuilt = false;
        if (g.infoListStale == 1) {
            rebuilt = true;
            g.infoListStale = 0;
            infoPanel->unitList->clear();
            infoPanel->listedUnits.clear();
            for (int c = 0; c < 2 * kSlots; ++c) {
                const UnitRecord& u = g.unit(c / kSlots, c % kSlots);
                if (u.inUse() != 1) continue;
                infoPanel->unitList->addItem((c >= kSlots ? QStringLiteral("敵") : QString()) + toQString(u.name));
                infoPanel->listedUnits.push_back(c);
            }
            infoPanel->unitList->setCurrentRow(0);
        }
        const int side = g.infoUnit >= kSlots ? 1 : 0,
                  slot = std::clamp<int>(g.infoUnit % kSlots, 0, kSlots - 1);
        if (g.unit(side, slot).inUse() == 1 && !rebuilt) {
            showUnitDetails(side, slot, false);
        } else if (!infoPanel->listedUnits.empty()) {
            g.infoUnit = static_cast<std::int16_t>(infoPanel->listedUnits[0]);
            showUnitDetails(g.infoUnit / kSlots, g.infoUnit % kSlots, true);
        }
    }
}

void MainWindow::unitListClicked() {
    const int row = infoPanel->unitList->currentRow();
    if (row < 0 || row >= static_cast<int>(infoPanel->listedUnits.size())) return;
    GameState& g = *g_;
    g.infoUnit = static_cast<std::int16_t>(infoPanel->listedUnits[static_cast<size_t>(row)]);
    showUnitDetails(g.infoUnit / kSlots, g.infoUnit % kSlots, true);
}

void MainWindow::showUnitDetails(int side, int slot, bool full) {
    GameState& g = *g_;
    const UnitRecord& u = g.unit(side, slot);
    infoPanel->unitNameLabel->setText((side == 1 ? QStringLiteral("敵") : QString()) + toQString(u.name));
    if (isFleetSlot(slot)) {
        infoPanel->unitSizeTitle->setText(QStringLiteral("艦艇数"));
        infoPanel->unitSizeLabel->setText(QString::number(u.shipCount()));
    } else {
        long d = 0;
        for (int k = 1; k <= std::min<int>(u.shipCount(), kMaxShips); ++k) d += u.shipAt(k).durability();
        infoPanel->unitSizeTitle->setText(QStringLiteral("耐久度"));
        infoPanel->unitSizeLabel->setText(QString::number(d > 0 ? d : 0));
    }
    drawAbilityBars(side, slot);
    if (!full) return;
    const QRgb face = palette().color(QPalette::Button).rgb();
    const int kind = isFleetSlot(slot) ? 1 : 2;
    view::drawUnitIcon(side, 0, infoPanel->sideIcon, gameDir_, face);
    view::drawUnitIcon(side, kind, infoPanel->kindIcon, gameDir_, face);
    infoPanel->sideIconView->tag = side;
    infoPanel->kindIconView->tag = side + 16 * kind;
    infoPanel->sideIconView->update();
    infoPanel->kindIconView->update();
    infoPanel->commanderTitle->setText(QStringLiteral("司令官 "));
    infoPanel->leadershipTitle->setText(QStringLiteral("統率力 "));
    infoPanel->attackAbilityTitle->setText(QStringLiteral("攻撃力 "));
    infoPanel->defenceAbilityTitle->setText(QStringLiteral("防御力 "));
    infoPanel->mobilityAbilityTitle->setText(QStringLiteral("機動力 "));
    const int ci = std::clamp<int>(u.commander(), 0, kRosterSize);
    const CommanderRecord& r = g.roster[static_cast<size_t>(side)][static_cast<size_t>(ci)];
    infoPanel->leadershipLabel->setText(isFleetSlot(slot) ? QString::number(r.leadership()) : QStringLiteral("0 "));
    infoPanel->commanderNameLabel->setText(toQString(r.name));
    infoPanel->attackAbilityLabel->setText(QString::number(r.attack()));
    infoPanel->defenceAbilityLabel->setText(QString::number(r.defence()));
    infoPanel->mobilityAbilityLabel->setText(QString::number(r.mobility()));
}

void MainWindow::drawAbilityBars(int side, int slot) {
    GameState& g = *g_;
    infoPanel->attackBarView->tag = side == 0 ? slot + 1 : -(slot + 1);
    const int W = infoPanel->attackBarView->width(), H = infoPanel->attackBarView->height();
    view::AbilityValues v;
    if (g.unit(side, slot).inUse() == 1 && g.unit(side, slot).shipCount() > 0)
        v = abilityValues(g, side, slot);
    const view::BarLengths l = view::abilityBarLengths(v, W);
    view::drawAbilityBar(store_, 1, W, H, l.attack, store_.image(view::Image::AttackBar));
    view::drawAbilityBar(store_, 2, W, H, l.defence, store_.image(view::Image::DefenceBar));
    view::drawAbilityBar(store_, 3, W, H, l.mobility, store_.image(view::Image::MobilityBar));
    if (infoPanel->strengthPage->isVisibleTo(battleScreen)) {
        infoPanel->attackBarView->update();
        infoPanel->defenceBarView->update();
        infoPanel->mobilityBarView->update();
    }
    infoPanel->attackValueLabel->setText(QString::number(l.attack));
    infoPanel->defenceValueLabel->setText(QString::number(l.defence));
    infoPanel->mobilityValueLabel->setText(QString::number(l.mobility));
}

void MainWindow::showVictoryConditions() {
    infoPanel->ownConditionLabel->setText(toQString(ui::victoryText(*g_, 0)));
    infoPanel->enemyConditionLabel->setText(toQString(ui::victoryText(*g_, 1)));
}

// ---------------------------------------------------------------- menus

void MainWindow::closeEvent(QCloseEvent* e) {
    // Closing asks first; the game stands still while the question is open.
    const bool wasEnabled = battleTimer.enabled();
    battleTimer.setEnabled(false);
    if (showResultDialog(5) != 1) {
        battleTimer.setEnabled(wasEnabled);
        e->ignore();
        return;
    }
    battleTimer.setInterval(0);
    battleTimer.setEnabled(false);
    if (recorder_.active()) endRecording(false);
    stopViewTimer();
    campaign_->abort();
    musicPlayer.close();
    if (help_) help_->close();
    e->accept();
}

void MainWindow::quitGame() {
    close();
}

int MainWindow::modalMessage(const QString& title, const QString& text) {
    // The game stands still behind a dialog: the timer is stopped and its
    // enabled state given back afterwards.
    const bool wasEnabled = battleTimer.enabled();
    battleTimer.setEnabled(false);
    const int result = platform::showMessage(this, title, text);
    battleTimer.setEnabled(wasEnabled);
    return result;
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
    if (!theMainWindow) return;
    QScreen* s = theMainWindow->screen();
    const QSize size = s ? s->size() : QSize(1024, 768);
    centreDialog(dialog, theMainWindow->frameGeometry(), size);
}

}  // namespace qel
