// The battle screen's orders: the command panel's refresh and wiring, fleet
// selection, formation, heading and command modes, attack, map information,
// tracking, pause, course by map click, heading by compass click and the
// radar drag. Every order is a value of the command table applied by the
// core through the replay controller, which also records it; the handlers
// here only do the display work.
#include <QMouseEvent>

#include "app/BattleScreen.h"
#include "app/ReplayController.h"
#include "app/SimulationHold.h"
#include "flow/GameSpeed.h"
#include "platform/Platform.h"
#include "state/FilesSmall.h"
#include "sim/Values.h"
#include "ui/FleetOrganizeDialog.h"
#include "view/GameText.h"
#include "view/Radar.h"

namespace qel {

using view::toQString;

UnitRecord& BattleScreen::selectedUnit() {
    if (g_.selectedSlot >= kFleetSlots) g_.selectedSlot = 0;
    return g_.unit(0, g_.selectedSlot);
}

QString BattleScreen::selectedName() {
    return toQString(selectedUnit().name);
}

bool BattleScreen::giveOrder(const Order& o) {
    return replays_.giveOrder(o);
}

void BattleScreen::connectControls() {
    for (const PanelRow& row : panelRows()) {
        const PanelButton id = row.id;
        connect(panel_->button(id), &QToolButton::clicked, this, [this, id] { press(id); });
    }
    connect(info_->unitList, &QListWidget::itemClicked, this, [this] { unitListClicked(); });
    panel_->compassView()->onClick = [this](platform::PaintBox*, QPoint pos) { compassClicked(pos); };
    mapView_->onClick = [this](platform::PaintBox*, QPoint pos) { mapClicked(pos); };
    panel_->radarView()->onMouseDown = [this](platform::PaintBox*, QMouseEvent* e) {
        if (e->button() == Qt::LeftButton) radarPressed(e->position().toPoint());
    };
    panel_->radarView()->onMouseMove = [this](platform::PaintBox*, QMouseEvent* e) {
        if (e->buttons() & Qt::LeftButton) radarDragged(e->position().toPoint());
    };
    panel_->radarView()->onMouseUp = [this](platform::PaintBox*, QMouseEvent* e) {
        if (e->button() == Qt::LeftButton) radarReleased();
    };
}

void BattleScreen::press(PanelButton b) {
    const PanelRow& row = panelRow(b);
    switch (row.group) {
        case PanelGroup::Organize:
            organizeClicked();
            break;
        case PanelGroup::Pause:
            pauseClicked();
            break;
        case PanelGroup::Fleet:
            fleetButtonClicked(fleetSlotOf(b));
            break;
        case PanelGroup::Formation:
            formationButtonClicked(b);
            break;
        case PanelGroup::InfoPage:
            infoPageButtonClicked(b);
            break;
        case PanelGroup::Command:
        case PanelGroup::Attack:
        case PanelGroup::Heading:
        case PanelGroup::MapInfo:
        case PanelGroup::Tracking:
            modeButtonClicked(b);
            break;
    }
}

void BattleScreen::refreshCommandPanel(PanelPart part) {
    selectedUnit();  // a selection outside the fleet slots goes back to the flagship fleet
    panel_->show(commandPanelView(g_, panel_->detailedMapInfo()), part);
}

void BattleScreen::oneShotRedraw() {
    if (g_.paused != 1) return;
    timer_.setInterval(1);
    timer_.setEnabled(true);
}

void BattleScreen::fleetButtonClicked(int slot) {
    if (slot < 0 || slot >= kFleetSlots || slot == g_.selectedSlot) return;
    if (!giveOrder(*panelRow(fleetButton(slot)).order(g_))) return;
    drawCompass(g_);
    refreshCommandPanel();
    showStatusMessage(selectedName() + QString::fromUtf8(panelRow(fleetButton(slot)).status));
    // A paused view that tracks moves to the newly selected fleet: the
    // redraw tick re-centres it (the view is the window's; the battle is
    // not changed by it).
    if (g_.tracking != 0) g_.mapRedrawRequest = 1;
    oneShotRedraw();
}

void BattleScreen::formationButtonClicked(PanelButton b) {
    const PanelRow& row = panelRow(b);
    if (row.group != PanelGroup::Formation) return;
    if (!giveOrder(*row.order(g_))) {
        refreshCommandPanel();  // the pressed button goes back to the fleet's formation
        return;
    }
    showStatusMessage(selectedName() + QString::fromUtf8(row.status));
    drawCompass(g_);
    refreshCommandPanel();
    if (!isHidden() && !timer_.running()) refreshInfoPanel(g_);
}

void BattleScreen::modeButtonClicked(PanelButton b) {
    const PanelRow& row = panelRow(b);
    if (row.group == PanelGroup::MapInfo) {
        panel_->setDetailedMapInfo(!panel_->detailedMapInfo());
        refreshCommandPanel(PanelPart::Modes);
        if (g_.paused == 1) {
            g_.mapRedrawRequest = 1;
            oneShotRedraw();
        }
        return;
    }
    if (!row.order) return;
    const QString name = selectedName();
    const bool given = giveOrder(*row.order(g_));
    // Refused, the pressed button goes back to the fleet's state.
    refreshCommandPanel(PanelPart::Modes);
    if (!given) return;
    if (row.group == PanelGroup::Tracking) {
        oneShotRedraw();
        return;
    }
    showStatusMessage(name + QString::fromUtf8(row.status));
}

void BattleScreen::pauseClicked() {
    if (replays_.playing()) {
        replays_.togglePlaybackHold();
        return;
    }
    if (!giveOrder(*panelRow(PanelButton::Pause).order(g_))) return;
    if (g_.paused == 1) {
        drawMapLayers();
        mapView_->update();
        paintRadar();
        panel_->radarView()->update();
        drawCompass(g_);
        refreshCommandPanel();
        panel_->setCommandHints(true);
        showStatusMessage(QStringLiteral("一時停止"));
    } else {
        run();
        panel_->setCommandHints(false);
        showStatusMessage(QStringLiteral("作戦再開"));
        refreshCommandPanel(PanelPart::Pause);
    }
}

void BattleScreen::showReplayHeld(bool held) {
    panel_->setPauseCaption(held ? QStringLiteral(" 停止解除 ") : QStringLiteral(" 一時停止 "));
    panel_->setCommandHints(held);
}

// Fleet organisation: the split/merge dialog of the selected fleet, with
// the game standing still while it is open.
void BattleScreen::organizeClicked() {
    if (replays_.playing()) return;
    SimulationHold hold(timer_);
    {
        ui::FleetOrganizeDialog dialog(g_, gameDir_, window());
        const QString before = selectedName();
        std::optional<OrderKind> done;
        dialog.give = [this, &done](const Order& o) {
            const bool given = giveOrder(o);
            if (given) done = o.kind;
            return given;
        };
        dialog.prepare();
        if (platform::showModal(dialog) == 1) {
            g_.mapRedrawRequest = 1;
            refreshCommandPanel();
            if (g_.paused == 1) drawCompass(g_);
        }
        // The status line names the fleets as they are now: a merged fleet is gone.
        if (done == OrderKind::Merge)
            showStatusMessage(before + QStringLiteral("が") + selectedName() + QStringLiteral("に合流"));
        else if (done == OrderKind::Split)
            showStatusMessage(before + QStringLiteral("から艦隊分割"));
    }
    if (g_.paused == 1) {
        repaint();
        refreshInfoPanel(g_);
    }
}

void BattleScreen::compassClicked(QPoint pos) {
    const int dx = pos.x() - panel_->compassView()->width() / 2, dy = pos.y() - panel_->compassView()->height() / 2;
    if (!giveOrder(Order::heading(degreesRounded(bearingTo(dx, dy))))) return;
    drawCompass(g_);
    refreshCommandPanel();
    showStatusMessage(selectedName() + QStringLiteral("回頭"));
}

void BattleScreen::mapClicked(QPoint pos) {
    const int mx = pos.x() + g_.viewX, my = pos.y() + g_.viewY;
    if (!giveOrder(Order::course(mx, my))) return;
    showStatusMessage(selectedName() + QStringLiteral("針路設定 ") + QString::asprintf("X%.4d Y%.4d", mx, my));
    if (g_.paused == 1) {
        drawCompass(g_);
        refreshCommandPanel();
    }
}

// The radar drag runs on mouse events instead of a polling loop: the press
// stops the game and places the view, every move places it again, the
// release restores the timer and the pause state.
void BattleScreen::radarPressed(QPoint pos) {
    if (replays_.playing()) return;  // the view follows the recording
    g_.radarMouseUp = 0;
    if (!dragging_) {
        dragging_ = true;
        dragTimerEnabled_ = timer_.enabled();
        timer_.setEnabled(false);
        dragPaused_ = g_.paused;
        g_.paused = 1;
    }
    radarDragged(pos);
}

void BattleScreen::radarDragged(QPoint pos) {
    if (!dragging_) return;
    const QPoint origin = view::radarDragOrigin(g_, pos.x(), pos.y());
    // Moving the view by hand ends tracking: its button is released.
    if (giveOrder(Order::view(origin.x(), origin.y()))) refreshCommandPanel(PanelPart::Modes);
    redrawMapAndRadar();
}

void BattleScreen::radarReleased() {
    g_.radarMouseUp = 1;
    if (!dragging_) return;
    dragging_ = false;
    timer_.setEnabled(dragTimerEnabled_);
    g_.paused = dragPaused_;
    if (g_.paused == 1) oneShotRedraw();
}

void BattleScreen::moveView(int dx, int dy) {
    if (!panel_->radarView()->isVisible()) return;
    // A press and release on the radar point dx, dy radar pixels away from
    // the view's present place: the radar's own handlers move the view. The
    // point is the inverse of the radar's placement (view origin = (point -
    // half the view) x 10).
    const int w = view::toRadar(g_.viewWidth), h = view::toRadar(g_.viewHeight);
    const QPoint at((g_.viewX + 5) / 10 + w / 2 + dx, (g_.viewY + 5) / 10 + h / 2 + dy);
    radarPressed(at);
    radarReleased();
}

void BattleScreen::changeSpeed(int direction) {
    g_.gameSpeed = static_cast<std::int16_t>(steppedSpeed(g_.gameSpeed, direction));
    // A running battle (or replay) takes it now; a paused one when it resumes.
    if (timer_.running() && g_.paused == 0 && !dragging_) timer_.setInterval(g_.gameSpeed + 1);
    QString text = QStringLiteral("速度 ") + QString::fromStdString(speedLabel(g_.gameSpeed));
    Diagnostics diag;
    Settings settings = readSettings(gameDir_ / kSettingsFileName, diag);
    settings.gameSpeed = g_.gameSpeed;
    if (!writeSettings(gameDir_ / kSettingsFileName, settings, nullptr)) text += QStringLiteral("（保存できません）");
    showStatusMessage(text);
}

void BattleScreen::infoPageButtonClicked(PanelButton b) {
    if (b == PanelButton::CloseInfo) {
        g_.infoPage = 0;
        info_->durabilityPage->hide();
        info_->strengthPage->hide();
        info_->victoryPage->hide();
        infoFrame_->hide();
        layout();
        return;
    }
    infoFrame_->show();
    if (b == PanelButton::DurabilityPage) {
        g_.infoPage = 1;
        refreshInfoPanel(g_);
        info_->strengthPage->hide();
        info_->victoryPage->hide();
        info_->durabilityPage->show();
    } else if (b == PanelButton::StrengthPage) {
        g_.infoPage = 2;
        info_->durabilityPage->hide();
        info_->victoryPage->hide();
        info_->strengthPage->show();  // before the refresh, so that the bars are shown
        refreshInfoPanel(g_);
    } else {
        g_.infoPage = 3;
        showVictoryConditions();
        info_->durabilityPage->hide();
        info_->strengthPage->hide();
        info_->victoryPage->show();
    }
    layout();
}

}  // namespace qel
