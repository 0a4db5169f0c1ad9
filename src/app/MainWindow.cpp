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
#include "state/MusicName.h"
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
TForm1* theMainWindow = nullptr;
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

TForm1::TForm1(std::filesystem::path gameDir, QWidget* parent)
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

    // Sizes of the fixed bitmaps; bitmap 1 follows the map view's layout.
    auto make = [this](int i, int w, int h) {
        *pal_.Bitmap(i) = QImage(w, h, QImage::Format_RGB32);
        pal_.Bitmap(i)->fill(Qt::black);
    };
    make(2, 200, 200);
    make(5, 200, 200);
    make(3, panel->PaintBox7->width(), panel->PaintBox7->height());
    make(4, 220, 220);
    for (int i = 6; i <= 8; ++i) make(i, 71, 7);
    make(9, 220, 40);
    make(10, 220, 40);
    info->PaintBox8->image = pal_.Bitmap(6);
    info->PaintBox9->image = pal_.Bitmap(7);
    info->PaintBox10->image = pal_.Bitmap(8);
    panel->PaintBox6->image = pal_.Bitmap(2);
    panel->PaintBox7->image = pal_.Bitmap(3);
    PaintBox1->image = pal_.Bitmap(1);
    PaintBox4->image = pal_.Bitmap(4);
    // The game draws the icons from memory, so a game folder that cannot take the derived
    // strip (read-only, full) stops nothing; the player is told once, without a dialog: on
    // standard error now and on the status line when the battle screen first opens.
    if (const std::string error = pal_.buildPalette(gameDir_); !error.empty()) {
        std::fprintf(stderr, "qelvarin: %s\n", error.c_str());
        stripNotice_ = "アイコンを保存できません: " + error;
    }
    {
        Diagnostics diag;
        const Settings settings = readSettings(gameDir_ / kSettingsFileName, diag);
        g_->gameSpeed = static_cast<std::int16_t>(settings.gameSpeed);
        g_->bgmEnabled = settings.bgmEnabled ? 1 : 0;
    }

    Timer1.setInterval(0);
    Timer1.setEnabled(false);
    Timer1.onTimer = [this] { Timer1Timer(); };
    Timer2.setInterval(0);
    Timer2.setEnabled(false);
    Timer2.onTimer = [this] { Timer2Timer(); };
    MediaPlayer1.onNotify = [this](bool ok) { MediaPlayer1Notify(ok); };
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            AppOnActivate();
        else
            AppOnDeactivate();
    });

    client->resize(640, 480);
    resize(640, 480 + menuBar()->sizeHint().height());
    title_of_game(QString());
    create_panel(2);
    menu_reset();
    qApp->installEventFilter(&keys);
    // The camera moves in from 200 to the title state at 160.
    g_->camera = Camera{};
    g_->camera.distance = 200.0;
    g_->camera.speed = 8.0;
    g_->camera.targetDistance = 160.0;
    startViewTimer();
}

TForm1::~TForm1() {
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    MediaPlayer1.close();
    delete help_;
    if (theMainWindow == this) {
        theMainWindow = nullptr;
        platform::setDialogPlacer(nullptr);
    }
}

void TForm1::buildMenus() {
    KF1 = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    K1 = KF1->addAction(QStringLiteral("新規ゲーム(&N)..."));
    K2 = KF1->addAction(QStringLiteral("ロード(&L)..."));
    KS1 = KF1->addAction(QStringLiteral("セーブ(&S)..."));
    KS1->setEnabled(false);
    KF1->addSeparator();
    K3 = KF1->addAction(QStringLiteral("設定(&R)..."));
    K5 = KF1->addAction(QStringLiteral("ハイスコア(&H)..."));
    KR1 = KF1->addAction(QStringLiteral("リプレイ再生(&P)..."));
    KF1->addSeparator();
    KC1 = KF1->addAction(QStringLiteral("終了(&X)"));
    QMenu* KH1 = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    KH2 = KH1->addAction(QStringLiteral("ヘルプ(&H)"));
    KH1->addSeparator();
    K4 = KH1->addAction(QStringLiteral("バージョン情報(&A)..."));
    connect(KC1, &QAction::triggered, this, [this] { KC1Click(); });
    connect(K1, &QAction::triggered, this, [this] { K1Click(); });
    connect(K5, &QAction::triggered, this, [this] { K5Click(); });
    connect(KH2, &QAction::triggered, this, [this] { KH2Click(); });
    connect(K4, &QAction::triggered, this, [this] { K4Click(); });
    connect(K2, &QAction::triggered, this, [this] { K2Click(); });
    connect(KS1, &QAction::triggered, this, [this] { KS1Click(); });
    connect(K3, &QAction::triggered, this, [this] { K3Click(); });
    connect(KR1, &QAction::triggered, this, [this] { KR1Click(); });
}

void TForm1::buildBattleScreen() {
    Panel1 = frame(client, "Panel1");
    Panel1->setStyleSheet(QString());
    Panel5 = frame(Panel1, "Panel5");
    Bevel3 = frame(Panel5, "Bevel3");
    Bevel3->setFrameShape(QFrame::Panel);
    Bevel3->setFrameShadow(QFrame::Sunken);
    PaintBox1 = new platform::PaintBox(Panel5);
    PaintBox1->setGeometry(4, 4, 10, 10);
    Panel4 = frame(Panel1, "Panel4");
    Panel4->setFrameShape(QFrame::Panel);
    Panel4->setFrameShadow(QFrame::Raised);
    info = std::make_unique<ui::InfoPanel>(Panel4);
    Panel4->hide();
    Panel16 = frame(Panel1, "Panel16");
    Panel7 = frame(Panel16, "Panel7");
    Panel17 = frame(Panel16, "Panel17");
    Panel18 = frame(Panel17, "Panel18");
    Panel13 = new QLabel(Panel17);
    Panel13->setObjectName("Panel13");
    Panel13->setFrameShape(QFrame::Panel);
    Panel13->setFrameShadow(QFrame::Sunken);
    panel = std::make_unique<ui::CommandPanel>(Panel1, Panel7);
    Panel1->hide();

    Panel6 = frame(client, "Panel6");
    Panel6->setStyleSheet(QStringLiteral("QFrame#Panel6 { background: black; }"));
    PaintBox4 = new platform::PaintBox(Panel6);
    PaintBox4->setObjectName("PaintBox4");
    PaintBox4->setGeometry(0, 0, 220, 220);
    Memo1 = new QPlainTextEdit(Panel6);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTextInteractionFlags(Qt::NoTextInteraction);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: silver; }"));
    Memo1->setGeometry(0, 236, 400, 65);
    // Clicks on the text box count as clicks on the scene panel.
    Memo1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Panel22 = frame(Panel6, "Panel22");
    Panel22->setStyleSheet(QStringLiteral("QFrame#Panel22 { background: black; }"));
    Panel22->setGeometry(0, 236, 97, 49);
    Shape1 = frame(Panel22, "Shape1");
    Shape1->setGeometry(0, 0, 97, 23);
    Label20 = new QLabel(QStringLiteral("新規ゲーム"), Panel22);
    Label20->setObjectName("Label20");
    Label20->setAlignment(Qt::AlignCenter);
    Label20->setGeometry(2, 2, 93, 19);
    Shape2 = frame(Panel22, "Shape2");
    Shape2->setGeometry(0, 26, 97, 23);
    Label44 = new QLabel(QStringLiteral("ロード"), Panel22);
    Label44->setObjectName("Label44");
    Label44->setAlignment(Qt::AlignCenter);
    Label44->setGeometry(2, 28, 93, 19);
    for (QFrame* shape : {Shape1, Shape2}) shape->setStyleSheet(QStringLiteral("border: 1px solid blue;"));
    for (QLabel* l : {Label20, Label44}) l->setStyleSheet(QStringLiteral("color: blue;"));
    Panel22->hide();
    Panel6->hide();
    PaintBox4->onClick = [this](platform::PaintBox*, QPoint) { PaintBox4Click(); };
    for (QObject* o : std::initializer_list<QObject*>{Panel6, Label20, Label44}) o->installEventFilter(this);
}

// ---------------------------------------------------------------- scene panel

// The scene panel's members live in TitleScene.cpp.

// ---------------------------------------------------------------- screens

void TForm1::create_panel(int kind) {
    if (kind < 1 || kind > 2 || screenShown[static_cast<size_t>(kind)] != 0) return;
    screenShown.fill(0);
    screenShown[static_cast<size_t>(kind)] = 1;
    Panel22->hide();
    if (kind == 1) {
        Panel1->show();
        Panel6->hide();
        clear3DView();
        g_->infoPage = 0;
        panel->detailedMapInfo = 0;
        Panel4->hide();
        info->Panel8->hide();
        info->Panel9->hide();
        info->Panel10->hide();
        pal_.UsePalette();
        pal_.ReleasePalette();
        update();
        layoutBattleScreen();
        panel->setCommandHints(false);
        showStatusMessage(QString::fromStdString(std::exchange(stripNotice_, std::string())));
        panel->releaseFleetButtons();
    } else {
        Panel1->hide();
        Panel6->show();
        layoutTitleScreen();
    }
    update();
}

void TForm1::free_panel(int kind) {
    if (kind < 1 || kind > 2 || screenShown[static_cast<size_t>(kind)] != 1) return;
    screenShown[static_cast<size_t>(kind)] = 0;
    Panel22->hide();
    if (kind == 1) {
        Panel1->hide();
    } else {
        Panel6->hide();
        clear3DView();
    }
    update();
}

void TForm1::menu_reset() {
    bool on;
    switch (g_->gameMode) {
        case 0:
            on = true;
            KS1->setEnabled(false);
            break;
        case 1:
            on = false;
            KS1->setEnabled(false);
            break;
        case 2:
            on = true;
            KS1->setEnabled(true);
            break;
        default:
            return;
    }
    KF1->menuAction()->setEnabled(on);
    K1->setEnabled(on);
    K2->setEnabled(on);
    K3->setEnabled(on);
    updateReplayMenu();
}

std::filesystem::path TForm1::resolveMusic(const Text& name) const {
    return musicFileIn(gameDir_, name);
}

void TForm1::bgm() {
    GameState& g = *g_;
    if (g.bgmEnabled == 0 || g.currentMusic.empty()) {
        if (MediaPlayer1.isOpen()) MediaPlayer1.close();
        return;
    }
    const auto path = resolveMusic(g.currentMusic);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;  // the music goes on
    // The music repeats until it is changed or switched off. The player
    // loops by itself: restarting on the end notification would leave the
    // seconds of silence FluidSynth waits after the last beat.
    MediaPlayer1.setLoop(true);
    MediaPlayer1.open(QString::fromStdString(path.string()));
    MediaPlayer1.play();
}

void TForm1::MediaPlayer1Notify(bool success) {
    if (success && !g_->currentMusic.empty() && g_->bgmEnabled == 1) MediaPlayer1.play();
}

// ---------------------------------------------------------------- operation start

bool TForm1::jumpToOperation(int scenario, int operation) {
    GameState& g = *g_;
    Diagnostics diag;
    if (!qel::jumpToOperation(g, gameDir_, scenario, operation, diag)) {
        platform::showMessage(this, QStringLiteral("Qelvarin"),
                              QStringLiteral("ユニットファイルがありません: %1")
                                  .arg(QString::fromStdString((gameDir_ / unitFileName(scenario)).string())));
        return false;
    }
    for (const auto& w : diag.warnings) std::fprintf(stderr, "qelvarin: %s\n", w.c_str());
    title_of_game(QString::fromStdString(scenarioCaption(g.scenarioTitle)));
    return true;
}

bool TForm1::startOperation(int scenario, int operation) {
    if (!jumpToOperation(scenario, operation)) return false;
    GameState& g = *g_;
    // The star map is not seen during the battle: its timer rests.
    stopViewTimer();
    stage_ini();
    // From here the campaign goes on as if the player had reached this operation.
    if (g.gameMode == 2) campaign_->resumedOperation();
    return g.gameMode == 2;
}

void TForm1::stage_ini() {
    GameState& g = *g_;
    stopPlayback();
    g.currentMusic = Text{};
    bgm();
    free_panel(1);
    free_panel(2);

    // The map view's size as the battle screen will lay it out (panel closed).
    const int lw = std::max(client->width() - kCommandPanelWidth, 0);
    const int w = mapViewWidth(lw);
    const int h = mapViewHeight(client->height() - kBottomBarHeight);
    Diagnostics diag;
    if (!enterOperation(g, gameDir_, diag, w, h)) {
        platform::showMessage(
            this, QStringLiteral("Qelvarin"),
            QStringLiteral("ステージファイルがありません: %1")
                .arg(QString::fromStdString((gameDir_ / stageFileName(g.scenario, g.operation)).string())));
        g.gameMode = 0;
        create_panel(2);
        menu_reset();
        return;
    }
    create_panel(1);
    g.tracking = 0;
    centreViewOnFlagship(g);
    g.infoListStale = 1;
    g.infoUnit = 0;

    pal_.UsePalette();
    drawMapLayers(g);
    paintRadar(g);
    g.paused = 0;
    g.selectedSlot = 0;
    // The compass shows the flagship fleet that the panel selects below.
    drawCompass(g);
    pal_.ReleasePalette();
    PaintBox1->update();
    panel->PaintBox6->update();
    com_win(0);

    g.paused = 1;
    // The opening dialog: both sides' victory conditions.
    showResult(1);
    g.paused = 0;

    beginBattle();
}

void TForm1::beginBattle() {
    GameState& g = *g_;
    Timer1.setInterval(g.gameSpeed + 1);
    Timer1.setEnabled(true);
    g.currentMusic = g.stageMusic;
    bgm();
    g.gameMode = 2;
    menu_reset();
    // Every operation, started or resumed, is recorded from its first tick.
    startRecording();
}

// ---------------------------------------------------------------- layout and drawing

void TForm1::layoutBattleScreen() {
    GameState& g = *g_;
    g.mapRedrawRequest = 1;
    const int W = client->width(), H = client->height();
    Panel1->setGeometry(0, 0, W, H);
    // The bottom bar runs under the whole window: page buttons on the left,
    // the status line on the right under the command panel.
    panel->Panel2->setGeometry(W - kCommandPanelWidth, 0, kCommandPanelWidth,
                               std::max(H - kBottomBarHeight, 0));
    const int lw = std::max(W - kCommandPanelWidth, 0);

    Panel16->setGeometry(0, H - kBottomBarHeight, W, kBottomBarHeight);
    Panel7->setGeometry(2, 0, panel->bottomButtonsWidth, kBottomBarHeight);
    const int p17w = std::max(Panel16->width() - (2 * Panel7->x() + Panel7->width()), 0);
    Panel17->setGeometry(Panel7->x() + Panel7->width(), 0, p17w, kBottomBarHeight);
    constexpr int kStatusWidth = 201;  // Panel21's width
    if (p17w >= kStatusWidth) {
        Panel18->setGeometry(0, 0, p17w - kStatusWidth, kBottomBarHeight);
        Panel13->setGeometry(p17w - kStatusWidth, 1, kStatusWidth, kBottomBarHeight - 2);
    } else {
        Panel18->setGeometry(0, 0, 0, kBottomBarHeight);
        Panel13->setGeometry(0, 1, p17w, kBottomBarHeight - 2);
    }

    const int infoH = Panel4->isVisibleTo(Panel1) ? kInfoPanelHeight : 0;
    Panel4->setGeometry(0, H - kBottomBarHeight - infoH, lw, infoH);
    Panel5->setGeometry(0, 0, lw, std::max(H - kBottomBarHeight - infoH, 0));

    const int w = mapViewWidth(Panel5->width());
    const int h = mapViewHeight(Panel5->height());
    Bevel3->setGeometry(3, 3, w + 2, h + 2);
    PaintBox1->setGeometry(4, 4, w, h);
    QImage& map = *pal_.Bitmap(1);
    if (map.width() != w || map.height() != h) {
        map = QImage(w, h, QImage::Format_RGB32);
        map.fill(Qt::black);
    }
    g.viewWidth = w;
    g.viewHeight = h;
    g.viewX = clampViewOrigin(g.viewX, w);
    g.viewY = clampViewOrigin(g.viewY, h);

    pal_.UsePalette();
    drawMapLayers(g);
    pal_.ReleasePalette();
    PaintBox1->update();
    if (!Timer1.running()) {
        pal_.UsePalette();
        paintRadar(g);
        pal_.ReleasePalette();
        panel->PaintBox6->update();
    }
}

void TForm1::FormResize() {
    if (screenShown[1]) layoutBattleScreen();
    if (screenShown[2]) layoutTitleScreen();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client && event->type() == QEvent::Resize) FormResize();
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Label20) {
            Label20Click();
            return true;
        }
        if (watched == Label44) {
            Label44Click();
            return true;
        }
        if (watched == Panel6) PaintBox4Click();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
}

void TForm1::drawMapLayers(GameState& g) {
    view::drawTerrain(g, pal_);
    view::drawShips(g, pal_);
    drawBatteries(g);
}

void TForm1::redrawMapAndRadar(bool withCompass) {
    GameState& g = *g_;
    pal_.UsePalette();
    drawMapLayers(g);
    paintRadar(g);
    if (withCompass) drawCompass(g);
    pal_.ReleasePalette();
    PaintBox1->update();
    panel->PaintBox6->update();
}

void TForm1::rep_sc() {
    if (screenShown[2]) drawTitleCaption();
    if (!screenShown[1]) return;
    redrawMapAndRadar();
    if (info->Panel9->isVisibleTo(Panel1)) {
        const int tag = info->PaintBox8->tag;
        if (tag > 0) drawAbilityBars(0, tag - 1);
        if (tag < 0) drawAbilityBars(1, -tag - 1);
        info->PaintBox2->update();
        info->PaintBox3->update();
    }
}

void TForm1::AppOnDeactivate() {
    if (screenShown[2]) holdViewTimer();
    // A second deactivation before the activation (the manual window holds
    // the game, then the application loses the focus) keeps the first saved
    // state: saving the stopped timer would leave the game stopped for good.
    if (!screenShown[1] || haveSavedTimer_) return;
    showStatusMessage(QString());
    savedTimerEnabled = Timer1.enabled();
    savedTimerInterval = Timer1.interval();
    haveSavedTimer_ = true;
    Timer1.setInterval(0);
    Timer1.setEnabled(false);
}

void TForm1::AppOnActivate() {
    if (screenShown[2]) {
        pal_.UsePalette();
        pal_.ReleasePalette();
        rep_sc();
        resumeViewTimer();
    }
    if (!screenShown[1]) return;
    pal_.UsePalette();
    pal_.ReleasePalette();
    rep_sc();
    // Only a deactivation's saved state is restored: an activation without
    // one (the first focus after start) leaves the timer as it is.
    if (!haveSavedTimer_) return;
    haveSavedTimer_ = false;
    Timer1.setInterval(savedTimerInterval);
    Timer1.setEnabled(savedTimerEnabled);
}

// ---------------------------------------------------------------- tick host

void TForm1::Timer1Timer() {
    if (playingReplay()) {
        replayTick();
        return;
    }
    recorder_.beforeTick(*g_);
    SimulationTick(*g_, *this);
    if (recorder_.active()) {
        recorder_.afterTick(*g_);
        // The tick that decided the operation closed it.
        if (g_->gameMode == 0 && g_->outcome != -1) endRecording(true);
    }
}

void TForm1::usePalette(GameState&) {
    pal_.UsePalette();
}
void TForm1::releasePalette(GameState&) {
    pal_.ReleasePalette();
}
void TForm1::drawTerrain(GameState& g) {
    view::drawTerrain(g, pal_);
}
void TForm1::drawRadar(GameState& g) {
    paintRadar(g);
    panel->PaintBox6->update();
}
void TForm1::paintRadar(GameState& g) {
    // The blink advances with every radar drawing, in a tick or not; the
    // radar only shows it.
    advanceRadarBlink(g);
    radar_.draw(g, pal_, panel->detailedMapInfo != 0);
}
void TForm1::drawShips(GameState& g) {
    view::drawShips(g, pal_);
}
void TForm1::drawShot(GameState&, int fromX, int fromY, int toX, int toY, int side, int targetSlot,
                      int phase) {
    view::drawShot(pal_, fromX, fromY, toX, toY, side, targetSlot, phase);
}
void TForm1::drawBatteries(GameState& g) {
    view::BatteryFlags hit{}, flash{};
    takeBatteryFlags(g, hit, flash);
    view::drawBatteries(g, pal_, hit, flash, panel->detailedMapInfo != 0);
}
void TForm1::showMap(GameState&) {
    PaintBox1->update();
}
void TForm1::drawCompass(GameState& g) {
    view::AbilityValues v;
    if (g.selectedSlot < kFleetSlots && g.unit(0, g.selectedSlot).inUse() == 1)
        v = abilityValues(g, 0, g.selectedSlot);
    view::drawCompass(g, pal_, v);
    panel->PaintBox7->update();
}
void TForm1::setStatusText(const std::string& utf8) {
    Panel13->setText(QString::fromStdString(utf8));
}
std::uint32_t TForm1::tickCount() {
    return platform::tickCount();
}
void TForm1::beep() {
    platform::beep();
}

// Inside the tick that decides the operation: a win is scored at once (the
// growth belongs to the state before the lost commanders come back); what the
// player sees runs after the tick has returned.
void TForm1::showOperationResult(GameState& g, bool won) {
    pendingPoints_ = won ? scoreOperation(g) : 0;
}

void TForm1::operationClosed(GameState&, bool won) {
    if (playingReplay()) return;  // the playback ends after this tick
    Timer1.setInterval(0);
    Timer1.setEnabled(false);
    QTimer::singleShot(0, this, [this, won] { afterOperation(won); });
}

void TForm1::refreshInfoPanel(GameState& g) {
    if (g.infoPage == 1) {
        info->Label9->setText(QString::number(g.fleetShips[0]));
        info->Label10->setText(QString::number(g.fleetShips[1]));
        const double step = ui::durabilityStep(g, info->image4.width());
        ui::drawDurabilityChart(g, 0, step, info->image4);
        ui::drawDurabilityChart(g, 1, step, info->image5);
        info->Image4->update();
        info->Image5->update();
    } else if (g.infoPage == 2) {
        bool rebuilt = false;
        if (g.infoListStale == 1) {
            rebuilt = true;
            g.infoListStale = 0;
            info->ListBox1->clear();
            info->infoUnits.clear();
            for (int c = 0; c < 2 * kSlots; ++c) {
                const UnitRecord& u = g.unit(c / kSlots, c % kSlots);
                if (u.inUse() != 1) continue;
                info->ListBox1->addItem((c >= kSlots ? QStringLiteral("敵") : QString()) + toQString(u.name));
                info->infoUnits.push_back(c);
            }
            info->ListBox1->setCurrentRow(0);
        }
        const int side = g.infoUnit >= kSlots ? 1 : 0,
                  slot = std::clamp<int>(g.infoUnit % kSlots, 0, kSlots - 1);
        if (g.unit(side, slot).inUse() == 1 && !rebuilt) {
            showUnitDetails(side, slot, false);
        } else if (!info->infoUnits.empty()) {
            g.infoUnit = static_cast<std::int16_t>(info->infoUnits[0]);
            showUnitDetails(g.infoUnit / kSlots, g.infoUnit % kSlots, true);
        }
    }
}

void TForm1::ListBox1Click() {
    const int row = info->ListBox1->currentRow();
    if (row < 0 || row >= static_cast<int>(info->infoUnits.size())) return;
    GameState& g = *g_;
    g.infoUnit = static_cast<std::int16_t>(info->infoUnits[static_cast<size_t>(row)]);
    showUnitDetails(g.infoUnit / kSlots, g.infoUnit % kSlots, true);
}

void TForm1::showUnitDetails(int side, int slot, bool full) {
    GameState& g = *g_;
    const UnitRecord& u = g.unit(side, slot);
    info->Label21->setText((side == 1 ? QStringLiteral("敵") : QString()) + toQString(u.name));
    if (isFleetSlot(slot)) {
        info->Label22->setText(QStringLiteral("艦艇数"));
        info->Label26->setText(QString::number(u.shipCount()));
    } else {
        info->Label22->setText(QStringLiteral("耐久度"));
        info->Label26->setText(QString::number(remainingDurability(u)));
    }
    drawAbilityBars(side, slot);
    if (!full) return;
    const QRgb face = palette().color(QPalette::Button).rgb();
    const int kind = isFleetSlot(slot) ? 1 : 2;
    view::drawUnitIcon(side, 0, info->icon2, gameDir_, face);
    view::drawUnitIcon(side, kind, info->icon3, gameDir_, face);
    info->PaintBox2->tag = side;
    info->PaintBox3->tag = side + 16 * kind;
    info->PaintBox2->update();
    info->PaintBox3->update();
    info->Label30->setText(QStringLiteral("司令官 "));
    info->Label31->setText(QStringLiteral("統率力 "));
    info->Label34->setText(QStringLiteral("攻撃力 "));
    info->Label35->setText(QStringLiteral("防御力 "));
    info->Label36->setText(QStringLiteral("機動力 "));
    const int ci = std::clamp<int>(u.commander(), 0, kRosterSize);
    const CommanderRecord& r = g.roster[static_cast<size_t>(side)][static_cast<size_t>(ci)];
    info->Label33->setText(isFleetSlot(slot) ? QString::number(r.leadership()) : QStringLiteral("0 "));
    info->Label32->setText(toQString(r.name));
    info->Label37->setText(QString::number(r.attack()));
    info->Label38->setText(QString::number(r.defence()));
    info->Label39->setText(QString::number(r.mobility()));
}

void TForm1::drawAbilityBars(int side, int slot) {
    GameState& g = *g_;
    info->PaintBox8->tag = side == 0 ? slot + 1 : -(slot + 1);
    const int W = info->PaintBox8->width(), H = info->PaintBox8->height();
    pal_.UsePalette();
    view::AbilityValues v;
    if (g.unit(side, slot).inUse() == 1 && g.unit(side, slot).shipCount() > 0)
        v = abilityValues(g, side, slot);
    const view::BarLengths l = view::abilityBarLengths(v, W);
    view::drawAbilityBar(pal_, 1, W, H, l.attack, *pal_.Bitmap(6));
    view::drawAbilityBar(pal_, 2, W, H, l.defence, *pal_.Bitmap(7));
    view::drawAbilityBar(pal_, 3, W, H, l.mobility, *pal_.Bitmap(8));
    if (info->Panel9->isVisibleTo(Panel1)) {
        info->PaintBox8->update();
        info->PaintBox9->update();
        info->PaintBox10->update();
    }
    pal_.ReleasePalette();
    info->Label27->setText(QString::number(l.attack));
    info->Label28->setText(QString::number(l.defence));
    info->Label29->setText(QString::number(l.mobility));
}

void TForm1::showVictoryConditions() {
    info->Label41->setText(toQString(ui::victoryText(*g_, 0)));
    info->Label43->setText(toQString(ui::victoryText(*g_, 1)));
}

// ---------------------------------------------------------------- menus

void TForm1::closeEvent(QCloseEvent* e) {
    // Closing asks first; the game stands still while the question is open.
    const bool wasEnabled = Timer1.enabled();
    Timer1.setEnabled(false);
    if (showResult(5) != 1) {
        Timer1.setEnabled(wasEnabled);
        e->ignore();
        return;
    }
    Timer1.setInterval(0);
    Timer1.setEnabled(false);
    if (recorder_.active()) endRecording(false);
    stopViewTimer();
    campaign_->abort();
    MediaPlayer1.close();
    if (help_) help_->close();
    e->accept();
}

void TForm1::KC1Click() {
    close();
}

int TForm1::modalMessage(const QString& title, const QString& text) {
    // The game stands still behind a dialog: the timer is stopped and its
    // enabled state given back afterwards.
    const bool wasEnabled = Timer1.enabled();
    Timer1.setEnabled(false);
    const int result = platform::showMessage(this, title, text);
    Timer1.setEnabled(wasEnabled);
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
