// The command panel's refresh and the orders: fleet selection, formation,
// heading and command modes, attack, map information, tracking, pause,
// course by map click, heading by compass click and the radar drag. Every
// order is a value applied by the core (sim/Orders.h) through giveOrder,
// which also records it; the handlers here only do the display work.
#include "app/MainWindow.h"
#include "platform/Platform.h"
#include "sim/Simulation.h"
#include "sim/Values.h"
#include "ui/FleetOrganizeDialog.h"
#include "view/GameText.h"

namespace qel {

using view::toQString;

// The own fleet receiving orders; a selection outside the fleet slots (never
// made by the game itself) falls back to the flagship fleet.
UnitRecord& MainWindow::selectedUnit() {
    // An out-of-range slot is written back as 0, not only bypassed, so later reads of selectedSlot
    // (such as the fleet button pressed in refreshCommandPanel) agree with the fleet returned
    // here.
    if (g_->selectedSlot >= kFleetSlots) g_->selectedSlot = 0;
    return g_->unit(0, g_->selectedSlot);
}

QString MainWindow::selectedName() {
    return toQString(selectedUnit().name);
}

void MainWindow::showStatusMessage(const QString& text) {
    qel::showStatusMessage(*g_, *this, text.toStdString());
}

// Each lambda passes its own button, so one handler serves a whole group and tells the buttons
// apart by comparing the sender with the panel's members; the radar takes press, move and release
// separately because they drive the three steps of the drag.
void MainWindow::connectOrders() {
    ui::CommandPanel& p = *commandPanel;
    for (auto* b : p.fleetButtons)
        connect(b, &QToolButton::clicked, this, [this, b] { fleetButtonClicked(b); });
    for (auto* b : {p.closeFormationButton, p.normalFormationButton, p.openFormationButton})
        connect(b, &QToolButton::clicked, this, [this, b] { formationButtonClicked(b); });
    for (auto* b : {p.mapInfoButton, p.headingNormalButton, p.headingFixedButton, p.headingAutoButton, p.holdFireButton,
                    p.openFireButton, p.delegateCommandButton, p.directCommandButton, p.trackingButton})
        connect(b, &QToolButton::clicked, this, [this, b] { modeButtonClicked(b); });
    for (auto* b : {p.durabilityPageButton, p.strengthPageButton, p.victoryPageButton, p.closeInfoButton})
        connect(b, &QToolButton::clicked, this, [this, b] { infoPageButtonClicked(b); });
    connect(infoPanel->unitList, &QListWidget::itemClicked, this, [this] { unitListClicked(); });
    connect(p.pauseButton, &QToolButton::clicked, this, [this] { pauseClicked(); });
    connect(p.organizeButton, &QToolButton::clicked, this, [this] { organizeClicked(); });
    p.compassView->onClick = [this](platform::PaintBox*, QPoint pos) { compassClicked(pos); };
    mapView->onClick = [this](platform::PaintBox*, QPoint pos) { mapClicked(pos); };
    p.radarView->onMouseDown = [this](platform::PaintBox*, QMouseEvent* e) {
        if (e->button() == Qt::LeftButton) radarPressed(e->position().toPoint());
    };
    // Press and release test button(), the button that changed; a move tests buttons(), the set
    // held down, so the drag follows the mouse only while the left button stays down.
    p.radarView->onMouseMove = [this](platform::PaintBox*, QMouseEvent* e) {
        if (e->buttons() & Qt::LeftButton) radarDragged(e->position().toPoint());
    };
    p.radarView->onMouseUp = [this](platform::PaintBox*, QMouseEvent* e) {
        if (e->button() == Qt::LeftButton) radarReleased();
    };
}

// Rebuilds labels and pressed buttons from the selected fleet. The labels outside the part checks
// are redone on every call; part 0 redoes everything, 1 adds the fleet buttons and name, 2 the
// formation, 4 the pause text, and any other value, such as the 255 the mode buttons pass, only
// the common labels.
void MainWindow::refreshCommandPanel(int part) {
    GameState& g = *g_;
    ui::CommandPanel& p = *commandPanel;
    const UnitRecord& u = selectedUnit();
    p.shipCountLabel->setText(QString::number(u.shipCount()));
    if (u.direct() != 0) {
        p.commandModeLabel->setText(QStringLiteral("直接指揮 "));
        p.press(p.directCommandButton);
    } else {
        p.commandModeLabel->setText(QStringLiteral("指揮委任 "));
        p.press(p.delegateCommandButton);
    }
    // Any target outside 0..kSlots-1, -1 included, gives an empty label instead of indexing the
    // enemy side's units.
    if (u.target() == -1 || u.target() < 0 || u.target() >= kSlots) {
        p.targetLabel->setText(QString());
    } else {
        p.targetLabel->setText(QStringLiteral("敵") + toQString(g.unit(1, u.target()).name) +
                           QStringLiteral(" "));
    }
    // With no side winning by time only the elapsed time shows; otherwise the limit is side 0's
    // when side 0 wins by time, else side 1's, e.g. operationTime 120, winByTime {0,1},
    // timeLimit[1] 300 gives "120/300 ".
    if (g.winByTime[0] == 0 && g.winByTime[1] == 0) {
        p.operationTimeLabel->setText(QStringLiteral("%1 ").arg(g.operationTime));
    } else {
        const int limit = g.winByTime[0] == 1 ? g.timeLimit[0] : g.timeLimit[1];
        p.operationTimeLabel->setText(QStringLiteral("%1/%2 ").arg(g.operationTime).arg(limit));
    }
    if (u.attackAllowed() == 0) {
        p.attackModeLabel->setText(QStringLiteral("攻撃停止 "));
        p.press(p.holdFireButton);
    } else {
        p.attackModeLabel->setText(QStringLiteral("攻撃可能 "));
        p.press(p.openFireButton);
    }
    // A fixed heading takes precedence when both flags are set; neither flag gives the normal
    // heading mode.
    if (u.headingFixed() == 1) {
        p.headingModeLabel->setText(QStringLiteral("方位固定 "));
        p.press(p.headingFixedButton);
    } else if (u.autoHeading() == 1) {
        p.headingModeLabel->setText(QStringLiteral("自動回頭 "));
        p.press(p.headingAutoButton);
    } else {
        p.headingModeLabel->setText(QStringLiteral("通常回頭 "));
        p.press(p.headingNormalButton);
    }
    p.viewModeLabel->setText(g.tracking != 0 ? QStringLiteral("追跡表示 ") : QStringLiteral("通常表示 "));
    if (part == 0 || part == 1) {
        for (int i = 0; i < kFleetSlots; ++i) p.fleetButtons[i]->setEnabled(g.unit(0, i).inUse() == 1);
        p.fleetNameLabel->setText(toQString(u.name) + QStringLiteral(" "));
        if (g.selectedSlot < kFleetSlots) p.press(p.fleetButtons[g.selectedSlot]);
    }
    if (part == 0 || part == 2) {
        // A formation value other than 0, 1 or 2 leaves the label and buttons as they were.
        switch (u.formation()) {
            case 0:
                p.formationLabel->setText(QStringLiteral("通常陣形"));
                p.press(p.normalFormationButton);
                break;
            case 1:
                p.formationLabel->setText(QStringLiteral("密集陣形"));
                p.press(p.closeFormationButton);
                break;
            case 2:
                p.formationLabel->setText(QStringLiteral("散開陣形"));
                p.press(p.openFormationButton);
                break;
            default:
                break;
        }
    }
    // detailedMapInfo is a display flag of the panel, not game state.
    p.mapInfoLabel->setText(p.detailedMapInfo != 0 ? QStringLiteral("詳細情報") : QStringLiteral("通常情報"));
    if (part == 0 || part == 4)
        p.pauseButton->setText(g.paused == 0 ? QStringLiteral(" 一時停止 ") : QStringLiteral(" 停止解除 "));
}

// Acts only while paused: the timer is started at a 1 ms interval so its next event comes at once
// and the paused screen can show a change; a running game needs no nudge.
void MainWindow::oneShotRedraw() {
    if (g_->paused != 1) return;
    battleTimer.setInterval(1);
    battleTimer.setEnabled(true);
}

void MainWindow::redrawCompassNow() {
    drawCompass(*g_);
}

void MainWindow::fleetButtonClicked(QObject* sender) {
    GameState& g = *g_;
    // A click on the fleet already selected, or from a button that is not a fleet button, returns
    // with no order given.
    int slot = -1;
    for (int i = 0; i < kFleetSlots; ++i)
        if (sender == commandPanel->fleetButtons[i]) slot = i;
    if (slot < 0 || slot == g.selectedSlot) return;
    // Selecting a fleet is itself an order, so it is recorded; a refusal leaves panel and status
    // untouched.
    if (!giveOrder(Order::select(slot))) return;
    redrawCompassNow();
    refreshCommandPanel(0);
    showStatusMessage(selectedName() + QStringLiteral("に作戦指示"));
    oneShotRedraw();
}

void MainWindow::formationButtonClicked(QObject* sender) {
    GameState& g = *g_;
    ui::CommandPanel& p = *commandPanel;
    int formation;
    QString text;
    if (sender == p.closeFormationButton) {
        formation = 1;
        text = QStringLiteral("密集陣形");
    } else if (sender == p.normalFormationButton) {
        formation = 0;
        text = QStringLiteral("通常陣形");
    } else if (sender == p.openFormationButton) {
        formation = 2;
        text = QStringLiteral("散開陣形");
    } else {
        return;
    }
    if (!giveOrder(Order::formation(formation))) {
        refreshCommandPanel(0);  // the pressed button goes back to the fleet's formation
        return;
    }
    showStatusMessage(selectedName() + text);
    redrawCompassNow();
    refreshCommandPanel(0);
    // The info panel is refreshed here only when the battle screen shows and the timer is stopped.
    if (isShown(Screen::Battle) && !battleTimer.running()) refreshInfoPanel(g);
}

void MainWindow::modeButtonClicked(QObject* sender) {
    GameState& g = *g_;
    ui::CommandPanel& p = *commandPanel;
    // Read before any order is given, so the status text names the fleet that received it.
    const QString name = selectedName();
    if (sender == p.mapInfoButton) {
        // 1 - x toggles between 0 and 1; this flag never goes through giveOrder, so it is not
        // recorded. While paused a map redraw is requested and the one-shot timer event lets it be
        // drawn.
        p.detailedMapInfo = 1 - p.detailedMapInfo;
        refreshCommandPanel(255);
        if (g.paused == 1) {
            g.mapRedrawRequest = 1;
            oneShotRedraw();
        }
        return;
    }
    if (sender == p.trackingButton) {
        // Tracking is ordered on unless it is exactly 1. A refusal still refreshes, so the button
        // shows the real state.
        if (!giveOrder(Order::tracking(g.tracking != 1))) {
            refreshCommandPanel(255);
            return;
        }
        refreshCommandPanel(255);
        oneShotRedraw();
        return;
    }
    QString text;
    // Each remaining button maps to one order and one status text; an unknown sender returns
    // before any order is given.
    Order order;
    if (sender == p.headingNormalButton) {
        order = Order::headingMode(kHeadingNormal);
        text = QStringLiteral("通常回頭");
    } else if (sender == p.headingFixedButton) {
        order = Order::headingMode(kHeadingFixed);
        text = QStringLiteral("方位固定");
    } else if (sender == p.headingAutoButton) {
        order = Order::headingMode(kHeadingAuto);
        text = QStringLiteral("方位自動設定");
    } else if (sender == p.holdFireButton) {
        order = Order::attack(false);
        text = QStringLiteral("戦闘停止");
    } else if (sender == p.openFireButton) {
        order = Order::attack(true);
        text = QStringLiteral("戦闘態勢");
    } else if (sender == p.delegateCommandButton) {
        order = Order::command(false);
        text = QStringLiteral("指揮委任");
    } else if (sender == p.directCommandButton) {
        order = Order::command(true);
        text = QStringLiteral("直接指揮");
    } else {
        return;
    }
    if (!giveOrder(order)) {
        refreshCommandPanel(255);  // the pressed button goes back to the fleet's state
        return;
    }
    showStatusMessage(name + text);
    refreshCommandPanel(255);
}

void MainWindow::pauseClicked() {
    GameState& g = *g_;
    // During a replay the button toggles the viewer's hold instead, and no order is given.
    if (playingReplay()) {
        replayPauseClick();
        return;
    }
    // The order carries the wanted state, the opposite of the current one; the branch below reads
    // g.paused as the core left it after applying the order.
    if (!giveOrder(Order::pause(g.paused == 0))) return;
    // On pausing, map, radar and compass are drawn once here, because the stopped timer no longer
    // redraws them; on resuming the timer restarts at gameSpeed + 1 ms, e.g. speed 9 gives 10 ms.
    if (g.paused == 1) {
        drawMapLayers(g);
        mapView->update();
        paintRadar(g);
        commandPanel->radarView->update();
        drawCompass(g);
        refreshCommandPanel(0);
        commandPanel->setCommandHints(true);
        showStatusMessage(QStringLiteral("一時停止"));
    } else {
        battleTimer.setInterval(g.gameSpeed + 1);
        battleTimer.setEnabled(true);
        commandPanel->setCommandHints(false);
        showStatusMessage(QStringLiteral("作戦再開"));
        refreshCommandPanel(4);
    }
}

// Fleet organisation: the split/merge dialog of the selected fleet, with
// the game standing still while it is open.
void MainWindow::organizeClicked() {
    GameState& g = *g_;
    if (playingReplay()) return;
    // The enabled state is saved and restored afterwards, so a running game resumes and a stopped
    // one stays stopped; orders given in the dialog go through giveOrder and are recorded like
    // panel orders.
    const bool wasEnabled = battleTimer.enabled();
    battleTimer.setEnabled(false);
    {
        ui::FleetOrganizeDialog dialog(g, gameDir_, this);
        dialog.give = [this](const Order& o) { return giveOrder(o); };
        dialog.prepare();
        // Only an accepted dialog (result 1) requests a map redraw and refreshes the panel.
        if (platform::showModal(dialog) == 1) {
            g.mapRedrawRequest = 1;
            refreshCommandPanel(0);
            if (g.paused == 1) redrawCompassNow();
        }
    }
    // While paused the screens and info panel are redrawn once the dialog is gone, whatever its
    // result.
    if (g.paused == 1) {
        repaintScreens();
        refreshInfoPanel(g);
    }
    battleTimer.setEnabled(wasEnabled);
}

void MainWindow::compassClicked(QPoint pos) {
    // The click is taken relative to the compass centre, e.g. a 100×100 compass clicked at (75,50)
    // gives dx 25, dy 0; bearingTo and degreesRounded turn that into the heading order.
    const int dx = pos.x() - commandPanel->compassView->width() / 2, dy = pos.y() - commandPanel->compassView->height() / 2;
    if (!giveOrder(Order::heading(degreesRounded(bearingTo(dx, dy))))) return;
    redrawCompassNow();
    refreshCommandPanel(0);
    showStatusMessage(selectedName() + QStringLiteral("回頭"));
}

void MainWindow::mapClicked(QPoint pos) {
    GameState& g = *g_;
    // The click is in view coordinates; adding the view origin gives map coordinates, e.g. a click
    // at (10,20) with viewX 300, viewY 400 orders a course to (310,420), shown as "X0310 Y0420".
    const int mx = pos.x() + g.viewX, my = pos.y() + g.viewY;
    if (!giveOrder(Order::course(mx, my))) return;
    showStatusMessage(selectedName() + QStringLiteral("針路設定 ") +
                      QString::asprintf("X%.4d Y%.4d", mx, my));
    // Only a paused game needs compass and panel refreshed here.
    if (g.paused == 1) {
        redrawCompassNow();
        refreshCommandPanel(0);
    }
}

// The radar drag runs on mouse events instead of a polling loop: the press
// stops the game and places the view, every move places it again, the
// release restores the timer and the pause state.
void MainWindow::radarPressed(QPoint pos) {
    GameState& g = *g_;
    if (playingReplay()) return;  // the view follows the recording
    // radarMouseUp is cleared on every press and set on every release, whether or not a drag
    // starts.
    g.radarMouseUp = 0;
    // A second press during a drag keeps the timer and pause state saved by the first press
    // instead of overwriting them with the drag's own stopped state.
    if (!dragging_) {
        dragging_ = true;
        dragTimerEnabled_ = battleTimer.enabled();
        battleTimer.setEnabled(false);
        dragPaused_ = g.paused;
        g.paused = 1;
    }
    radarDragged(pos);
}

void MainWindow::radarDragged(QPoint pos) {
    // Moves with no drag under way, such as after a press refused during a replay, are ignored.
    if (!dragging_) return;
    GameState& g = *g_;
    const QPoint origin = view::radarDragOrigin(g, pos.x(), pos.y());
    // Each move is a view order, so the camera path goes into the recording; the map and radar
    // redraw whatever giveOrder returns.
    giveOrder(Order::view(origin.x(), origin.y()));
    redrawMapAndRadar();
}

void MainWindow::radarReleased() {
    GameState& g = *g_;
    g.radarMouseUp = 1;
    // Only a release that ends a drag restores the saved timer and pause state; a paused game then
    // gets a one-shot timer event for the final view.
    if (!dragging_) return;
    dragging_ = false;
    battleTimer.setEnabled(dragTimerEnabled_);
    g.paused = dragPaused_;
    if (g.paused == 1) oneShotRedraw();
}

void MainWindow::infoPageButtonClicked(QObject* sender) {
    GameState& g = *g_;
    ui::CommandPanel& p = *commandPanel;
    // Closing sets infoPage to 0 and hides every page and the frame.
    if (sender == p.closeInfoButton) {
        g.infoPage = 0;
        infoPanel->durabilityPage->hide();
        infoPanel->strengthPage->hide();
        infoPanel->victoryPage->hide();
        infoFrame->hide();
        layoutBattleScreen();
        return;
    }
    // Any sender other than the four info buttons changes nothing.
    if (sender != p.durabilityPageButton && sender != p.strengthPageButton && sender != p.victoryPageButton) return;
    infoFrame->show();
    // infoPage 1, 2 and 3 mark durability, strength and victory; durability is refreshed before it
    // is shown, victory is filled by showVictoryConditions.
    if (sender == p.durabilityPageButton) {
        g.infoPage = 1;
        refreshInfoPanel(g);
        infoPanel->strengthPage->hide();
        infoPanel->victoryPage->hide();
        infoPanel->durabilityPage->show();
    } else if (sender == p.strengthPageButton) {
        g.infoPage = 2;
        infoPanel->durabilityPage->hide();
        infoPanel->victoryPage->hide();
        infoPanel->strengthPage->show();  // before the refresh, so that the bars are shown
        refreshInfoPanel(g);
    } else {
        g.infoPage = 3;
        showVictoryConditions();
        infoPanel->durabilityPage->hide();
        infoPanel->strengthPage->hide();
        infoPanel->victoryPage->show();
    }
    layoutBattleScreen();
}

}  // namespace qel
