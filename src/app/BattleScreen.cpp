// The battle screen's layout, drawing and tick host, and its information
// panel. The orders live in BattleOrders.cpp.
#include "app/BattleScreen.h"

#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "app/ReplayController.h"
#include "platform/Platform.h"
#include "sim/Blink.h"
#include "sim/Scoring.h"
#include "sim/Simulation.h"
#include "sim/Values.h"
#include "view/Compass.h"
#include "view/GameText.h"
#include "view/Icons.h"
#include "view/MapView.h"

namespace qel {

using view::toQString;

namespace {

constexpr int kBottomBarHeight = 20;
constexpr int kInfoPanelHeight = 109;
constexpr int kCommandPanelWidth = 208;
constexpr int kStatusWidth = 201;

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

BattleScreen::BattleScreen(GameState& g, view::BitmapStore& store, ReplayController& replays,
                           std::filesystem::path gameDir, Owner& owner, QWidget* parent)
    : QFrame(parent), g_(g), store_(store), replays_(replays), gameDir_(std::move(gameDir)), owner_(owner) {
    setObjectName("battleScreen");
    build();
    connectControls();
    timer_.setInterval(0);
    timer_.setEnabled(false);
    timer_.onTimer = [this] { tick(); };
    info_->attackBarView->image = &store_.image(view::Image::AttackBar);
    info_->defenceBarView->image = &store_.image(view::Image::DefenceBar);
    info_->mobilityBarView->image = &store_.image(view::Image::MobilityBar);
    panel_->radarView()->image = &store_.image(view::Image::Radar);
    panel_->compassView()->image = &store_.image(view::Image::Compass);
    mapView_->image = &store_.image(view::Image::Map);
    keptFrameTimer_.setSingleShot(true);
    connect(&keptFrameTimer_, &QTimer::timeout, this, [this] { showKeptFrame(); });
    hide();
}

BattleScreen::~BattleScreen() {
    timer_.setEnabled(false);
}

void BattleScreen::build() {
    mapArea_ = frame(this, "mapArea");
    mapFrame_ = frame(mapArea_, "mapFrame");
    mapFrame_->setFrameShape(QFrame::Panel);
    mapFrame_->setFrameShadow(QFrame::Sunken);
    mapView_ = new platform::PaintBox(mapArea_);
    mapView_->setObjectName("mapView");
    mapView_->setGeometry(4, 4, 10, 10);
    infoFrame_ = frame(this, "infoFrame");
    infoFrame_->setFrameShape(QFrame::Panel);
    infoFrame_->setFrameShadow(QFrame::Raised);
    info_ = std::make_unique<ui::InfoPanel>(infoFrame_);
    infoFrame_->hide();
    bottomBar_ = frame(this, "bottomBar");
    bottomButtons_ = frame(bottomBar_, "bottomButtons");
    statusArea_ = frame(bottomBar_, "statusArea");
    statusSpacer_ = frame(statusArea_, "statusSpacer");
    statusLine_ = new QLabel(statusArea_);
    statusLine_->setObjectName("statusLine");
    statusLine_->setFrameShape(QFrame::Panel);
    statusLine_->setFrameShadow(QFrame::Sunken);
    panel_ = std::make_unique<ui::CommandPanel>(this, bottomButtons_);
}

// ---------------------------------------------------------------- shown by the window

void BattleScreen::opened(const QString& notice) {
    g_.infoPage = 0;
    panel_->setDetailedMapInfo(false);
    infoFrame_->hide();
    info_->durabilityPage->hide();
    info_->strengthPage->hide();
    info_->victoryPage->hide();
    layout();
    panel_->setCommandHints(false);
    showStatusMessage(notice);
    panel_->releaseFleetButtons();
}

QSize BattleScreen::mapViewSize(QSize client) {
    const int lw = std::max(client.width() - kCommandPanelWidth, 0);
    return {mapViewWidth(lw), mapViewHeight(client.height() - kBottomBarHeight)};
}

void BattleScreen::layout() {
    g_.mapRedrawRequest = 1;
    QWidget* client = parentWidget();
    const int W = client->width(), H = client->height();
    setGeometry(0, 0, W, H);
    // The bottom bar runs under the whole window: page buttons on the left,
    // the status line on the right under the command panel.
    panel_->frame()->setGeometry(W - kCommandPanelWidth, 0, kCommandPanelWidth, std::max(H - kBottomBarHeight, 0));
    const int lw = std::max(W - kCommandPanelWidth, 0);

    bottomBar_->setGeometry(0, H - kBottomBarHeight, W, kBottomBarHeight);
    bottomButtons_->setGeometry(2, 0, panel_->bottomButtonsWidth(), kBottomBarHeight);
    const int statusW = std::max(bottomBar_->width() - (2 * bottomButtons_->x() + bottomButtons_->width()), 0);
    statusArea_->setGeometry(bottomButtons_->x() + bottomButtons_->width(), 0, statusW, kBottomBarHeight);
    if (statusW >= kStatusWidth) {
        statusSpacer_->setGeometry(0, 0, statusW - kStatusWidth, kBottomBarHeight);
        statusLine_->setGeometry(statusW - kStatusWidth, 1, kStatusWidth, kBottomBarHeight - 2);
    } else {
        statusSpacer_->setGeometry(0, 0, 0, kBottomBarHeight);
        statusLine_->setGeometry(0, 1, statusW, kBottomBarHeight - 2);
    }

    const int infoH = infoFrame_->isVisibleTo(this) ? kInfoPanelHeight : 0;
    infoFrame_->setGeometry(0, H - kBottomBarHeight - infoH, lw, infoH);
    mapArea_->setGeometry(0, 0, lw, std::max(H - kBottomBarHeight - infoH, 0));

    const int w = mapViewWidth(mapArea_->width());
    const int h = mapViewHeight(mapArea_->height());
    mapFrame_->setGeometry(3, 3, w + 2, h + 2);
    mapView_->setGeometry(4, 4, w, h);
    // Bitmap 1 is resized only with the map thread idle (a layout never
    // comes within a tick, but the wait costs nothing outside one).
    map_.finish();
    QImage& map = store_.image(view::Image::Map);
    if (map.width() != w || map.height() != h) {
        map = QImage(w, h, QImage::Format_RGB32);
        map.fill(Qt::black);
    }
    g_.viewWidth = w;
    g_.viewHeight = h;
    g_.viewX = clampViewOrigin(g_.viewX, w);
    g_.viewY = clampViewOrigin(g_.viewY, h);

    drawMapLayers();
    mapView_->update();
    if (!timer_.running()) {
        paintRadar();
        panel_->radarView()->update();
    }
}

void BattleScreen::drawMapLayers() {
    map_.drawTerrain(g_, store_);
    map_.drawShips(g_, store_);
    drawBatteries(g_);
}

void BattleScreen::redrawMapAndRadar(bool withCompass) {
    drawMapLayers();
    paintRadar();
    if (withCompass) drawCompass(g_);
    mapView_->update();
    panel_->radarView()->update();
}

void BattleScreen::repaint() {
    redrawMapAndRadar();
    if (info_->strengthPage->isVisibleTo(this)) {
        const int tag = info_->attackBarView->tag;
        if (tag > 0) drawAbilityBars(0, tag - 1);
        if (tag < 0) drawAbilityBars(1, -tag - 1);
        info_->sideIconView->update();
        info_->kindIconView->update();
    }
}

void BattleScreen::paintRadar() {
    // The blink advances with every radar drawing, in a tick or not; the
    // radar only shows it.
    advanceRadarBlink(g_);
    radar_.draw(g_, store_, panel_->detailedMapInfo());
    radarOwed_ = false;
}

void BattleScreen::showStatusMessage(const QString& text) {
    qel::showStatusMessage(g_, *this, text.toStdString());
}

QString BattleScreen::statusText() const {
    return statusLine_->text().trimmed();
}

// ---------------------------------------------------------------- the battle's timer

void BattleScreen::run() {
    timer_.setInterval(g_.gameSpeed + 1);
    timer_.setEnabled(true);
}

void BattleScreen::stop() {
    timer_.setInterval(0);
    timer_.setEnabled(false);
    showKeptFrame();
}

void BattleScreen::holdForDeactivation() {
    // A second deactivation before the activation (the manual window holds
    // the game, then the application loses the focus) keeps the first saved
    // state: saving the stopped timer would leave the game stopped for good.
    if (isHidden() || haveSavedTimer_) return;
    showStatusMessage(QString());
    savedTimerEnabled_ = timer_.enabled();
    savedTimerInterval_ = timer_.interval();
    haveSavedTimer_ = true;
    stop();
}

void BattleScreen::resumeAfterActivation() {
    if (isHidden()) return;
    repaint();
    // Only a deactivation's saved state is restored: an activation without
    // one (the first focus after start) leaves the timer as it is.
    if (!haveSavedTimer_) return;
    haveSavedTimer_ = false;
    timer_.setInterval(savedTimerInterval_);
    timer_.setEnabled(savedTimerEnabled_);
}

// ---------------------------------------------------------------- the tick

void BattleScreen::tick() {
    if (replays_.playing()) {
        replays_.playbackTick();
        return;
    }
    replays_.beforeTick();
    simulate();
    replays_.afterTick();
}

// The map's drawing steps of the tick run on the map thread while the tick
// goes on; the tick ends with the map drawn (or its frame kept, below).
//
// With frame pacing, a tick that draws the map sooner than one display frame
// after the last drawing only takes its frame; the frame is drawn when its
// time comes, unless a later tick's frame has replaced it. Every picture
// shown is thus one the tick drew, whole, and the last one is never lost.
void BattleScreen::simulate() {
    const bool draws = tickDrawsMap(g_);
    const auto now = std::chrono::steady_clock::now();
    const bool drawNow = !draws || frameInterval_.count() == 0 || now - lastFrame_ >= frameInterval_;
    const bool wasRunning = timer_.running();
    map_.beginBatch(drawNow);
    if (draws) map_.restoreEarly(store_);
    SimulationTick(g_, *this);
    map_.finish();
    if (draws && drawNow) {
        lastFrame_ = now;
        drawOwedPanels();
    }
    if (!map_.pending()) return;
    if (wasRunning && !timer_.running()) {
        showKeptFrame();  // the battle stops here (a pause, the end): show its last frame
    } else if (!keptFrameTimer_.isActive()) {
        const auto due = std::chrono::ceil<std::chrono::milliseconds>(lastFrame_ + frameInterval_ - now);
        keptFrameTimer_.start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(due.count(), 0)));
    }
}

void BattleScreen::setFramePacing(std::chrono::microseconds interval) {
    frameInterval_ = std::max(interval, std::chrono::microseconds(0));
    if (frameInterval_.count() == 0) showKeptFrame();
}

void BattleScreen::showKeptFrame() {
    if (!map_.flushPending()) return;  // none, or within a tick (it ends the tick kept)
    keptFrameTimer_.stop();
    lastFrame_ = std::chrono::steady_clock::now();
    mapView_->update();
    drawOwedPanels();
}

// The radar and compass that ticks with kept frames left undrawn, drawn from
// the battle as the last tick left it.
void BattleScreen::drawOwedPanels() {
    if (radarOwed_) {
        radar_.draw(g_, store_, panel_->detailedMapInfo());
        radarOwed_ = false;
        panel_->radarView()->update();
    }
    if (compassOwed_) drawCompass(g_);
}

void BattleScreen::drawTerrain(GameState& g) {
    map_.drawTerrain(g, store_);
}
void BattleScreen::drawRadar(GameState&) {
    // In a tick whose frame is kept, the radar is drawn with the frame (the
    // blink still advances now: it belongs to the battle).
    if (map_.keeping()) {
        advanceRadarBlink(g_);
        radarOwed_ = true;
        return;
    }
    paintRadar();
    panel_->radarView()->update();
}
void BattleScreen::drawShips(GameState& g) {
    map_.drawShips(g, store_);
}
void BattleScreen::drawShot(GameState&, int fromX, int fromY, int toX, int toY, int side, int targetSlot,
                            int phase) {
    map_.drawShot(store_, fromX, fromY, toX, toY, side, targetSlot, phase);
}
void BattleScreen::drawBatteries(GameState& g) {
    view::BatteryFlags hit{}, flash{};
    takeBatteryFlags(g, hit, flash);
    map_.drawBatteries(g, store_, hit, flash, panel_->detailedMapInfo());
}
void BattleScreen::showMap(GameState&) {
    // A frame the pacing keeps is shown when it is drawn.
    if (!map_.keeping()) mapView_->update();
}
void BattleScreen::drawCompass(GameState& g) {
    if (map_.keeping()) {
        compassOwed_ = true;  // drawn with the kept frame
        return;
    }
    compassOwed_ = false;
    view::AbilityValues v;
    if (g.selectedSlot < kFleetSlots && g.unit(0, g.selectedSlot).inUse() == 1)
        v = abilityValues(g, 0, g.selectedSlot);
    view::drawCompass(g, store_, v);
    panel_->compassView()->update();
}
void BattleScreen::setStatusText(const std::string& utf8) {
    statusLine_->setText(QString::fromStdString(utf8));
}
std::uint32_t BattleScreen::tickCount() {
    return platform::tickCount();
}
void BattleScreen::beep() {
    platform::beep();
}
// A replay drives the timer itself: the paused ticks of the recording play on.
void BattleScreen::setTimerInterval(int ms) {
    if (!replays_.playing()) timer_.setInterval(ms);
}
void BattleScreen::setTimerEnabled(bool on) {
    if (!replays_.playing()) timer_.setEnabled(on);
}

// Inside the tick that decides the operation: a win is scored at once (the
// growth belongs to the state before the lost commanders come back); what the
// player sees runs after the tick has returned.
void BattleScreen::showOperationResult(GameState& g, bool won) {
    pendingPoints_ = won ? scoreOperation(g) : 0;
}

void BattleScreen::operationClosed(GameState&, bool won) {
    if (replays_.playing()) return;  // the playback ends after this tick
    stop();
    QTimer::singleShot(0, this, [this, won] { owner_.operationDecided(won); });
}

// ---------------------------------------------------------------- information panel

void BattleScreen::refreshInfoPanel(GameState& g) {
    if (g.infoPage == 1) {
        info_->ownShipsLabel->setText(QString::number(g.fleetShips[0]));
        info_->enemyShipsLabel->setText(QString::number(g.fleetShips[1]));
        const double step = ui::durabilityStep(g, info_->ownDurabilityImage.width());
        ui::drawDurabilityChart(g, 0, step, info_->ownDurabilityImage);
        ui::drawDurabilityChart(g, 1, step, info_->enemyDurabilityImage);
        info_->ownDurabilityView->update();
        info_->enemyDurabilityView->update();
    } else if (g.infoPage == 2) {
        bool rebuilt = false;
        if (g.infoListStale == 1) {
            rebuilt = true;
            g.infoListStale = 0;
            info_->unitList->clear();
            info_->listedUnits.clear();
            for (int c = 0; c < 2 * kSlots; ++c) {
                const UnitRecord& u = g.unit(c / kSlots, c % kSlots);
                if (u.inUse() != 1) continue;
                info_->unitList->addItem((c >= kSlots ? QStringLiteral("敵") : QString()) + toQString(u.name));
                info_->listedUnits.push_back(c);
            }
            info_->unitList->setCurrentRow(0);
        }
        const int side = g.infoUnit >= kSlots ? 1 : 0,
                  slot = std::clamp<int>(g.infoUnit % kSlots, 0, kSlots - 1);
        if (g.unit(side, slot).inUse() == 1 && !rebuilt) {
            showUnitDetails(side, slot, false);
        } else if (!info_->listedUnits.empty()) {
            g.infoUnit = static_cast<std::int16_t>(info_->listedUnits[0]);
            showUnitDetails(g.infoUnit / kSlots, g.infoUnit % kSlots, true);
        }
    }
}

void BattleScreen::unitListClicked() {
    const int row = info_->unitList->currentRow();
    if (row < 0 || row >= static_cast<int>(info_->listedUnits.size())) return;
    g_.infoUnit = static_cast<std::int16_t>(info_->listedUnits[static_cast<size_t>(row)]);
    showUnitDetails(g_.infoUnit / kSlots, g_.infoUnit % kSlots, true);
}

void BattleScreen::showUnitDetails(int side, int slot, bool full) {
    const UnitRecord& u = g_.unit(side, slot);
    info_->unitNameLabel->setText((side == 1 ? QStringLiteral("敵") : QString()) + toQString(u.name));
    if (isFleetSlot(slot)) {
        info_->unitSizeTitle->setText(QStringLiteral("艦艇数"));
        info_->unitSizeLabel->setText(QString::number(u.shipCount()));
    } else {
        info_->unitSizeTitle->setText(QStringLiteral("耐久度"));
        info_->unitSizeLabel->setText(QString::number(remainingDurability(u)));
    }
    drawAbilityBars(side, slot);
    if (!full) return;
    const QRgb face = palette().color(QPalette::Button).rgb();
    const int kind = isFleetSlot(slot) ? 1 : 2;
    view::drawUnitIcon(side, 0, info_->sideIcon, gameDir_, face);
    view::drawUnitIcon(side, kind, info_->kindIcon, gameDir_, face);
    info_->sideIconView->tag = side;
    info_->kindIconView->tag = side + 16 * kind;
    info_->sideIconView->update();
    info_->kindIconView->update();
    info_->commanderTitle->setText(QStringLiteral("司令官 "));
    info_->leadershipTitle->setText(QStringLiteral("統率力 "));
    info_->attackAbilityTitle->setText(QStringLiteral("攻撃力 "));
    info_->defenceAbilityTitle->setText(QStringLiteral("防御力 "));
    info_->mobilityAbilityTitle->setText(QStringLiteral("機動力 "));
    const int ci = std::clamp<int>(u.commander(), 0, kRosterSize);
    const CommanderRecord& r = g_.roster[static_cast<size_t>(side)][static_cast<size_t>(ci)];
    info_->leadershipLabel->setText(isFleetSlot(slot) ? QString::number(r.leadership()) : QStringLiteral("0 "));
    info_->commanderNameLabel->setText(toQString(r.name));
    info_->attackAbilityLabel->setText(QString::number(r.attack()));
    info_->defenceAbilityLabel->setText(QString::number(r.defence()));
    info_->mobilityAbilityLabel->setText(QString::number(r.mobility()));
}

void BattleScreen::drawAbilityBars(int side, int slot) {
    info_->attackBarView->tag = side == 0 ? slot + 1 : -(slot + 1);
    const int W = info_->attackBarView->width(), H = info_->attackBarView->height();
    view::AbilityValues v;
    if (g_.unit(side, slot).inUse() == 1 && g_.unit(side, slot).shipCount() > 0)
        v = abilityValues(g_, side, slot);
    const view::BarLengths l = view::abilityBarLengths(v, W);
    view::drawAbilityBar(store_, 1, W, H, l.attack, store_.image(view::Image::AttackBar));
    view::drawAbilityBar(store_, 2, W, H, l.defence, store_.image(view::Image::DefenceBar));
    view::drawAbilityBar(store_, 3, W, H, l.mobility, store_.image(view::Image::MobilityBar));
    if (info_->strengthPage->isVisibleTo(this)) {
        info_->attackBarView->update();
        info_->defenceBarView->update();
        info_->mobilityBarView->update();
    }
    info_->attackValueLabel->setText(QString::number(l.attack));
    info_->defenceValueLabel->setText(QString::number(l.defence));
    info_->mobilityValueLabel->setText(QString::number(l.mobility));
}

void BattleScreen::showVictoryConditions() {
    info_->ownConditionLabel->setText(toQString(ui::victoryText(g_, 0)));
    info_->enemyConditionLabel->setText(toQString(ui::victoryText(g_, 1)));
}

}  // namespace qel
