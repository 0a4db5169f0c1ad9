// The command panel's refresh and the orders: fleet selection, formation,
// heading and command modes, attack, map information, tracking, pause,
// course by map click, heading by compass click and the radar drag. Every
// order is a value applied by the core (sim/Orders.h) through giveOrder,
// which also records it; the handlers here only do the display work.
#include "app/MainWindow.h"
#include "platform/Platform.h"
#include "sim/Simulation.h"
#include "sim/Values.h"
#include "ui/Form_8.h"
#include "view/GameText.h"

namespace qel {

using view::toQString;

// The own fleet receiving orders; a selection outside the fleet slots (never
// made by the game itself) falls back to the flagship fleet.
UnitRecord& TForm1::selectedUnit() {
    if (g_->selectedSlot >= kFleetSlots) g_->selectedSlot = 0;
    return g_->unit(0, g_->selectedSlot);
}

QString TForm1::selectedName() {
    return toQString(selectedUnit().name);
}

void TForm1::showStatusMessage(const QString& text) {
    qel::showStatusMessage(*g_, *this, text.toStdString());
}

void TForm1::connectOrders() {
    ui::CommandPanel& p = *panel;
    for (auto* b : p.fleetButtons)
        connect(b, &QToolButton::clicked, this, [this, b] { SpeedButton2Click(b); });
    for (auto* b : {p.SpeedButton10, p.SpeedButton20, p.SpeedButton21})
        connect(b, &QToolButton::clicked, this, [this, b] { SpeedButton10Click(b); });
    for (auto* b : {p.SpeedButton22, p.SpeedButton15, p.SpeedButton14, p.SpeedButton16, p.SpeedButton24,
                    p.SpeedButton8, p.SpeedButton7, p.SpeedButton23, p.SpeedButton9})
        connect(b, &QToolButton::clicked, this, [this, b] { SpeedButton7Click(b); });
    for (auto* b : {p.SpeedButton1, p.SpeedButton11, p.SpeedButton12, p.SpeedButton13})
        connect(b, &QToolButton::clicked, this, [this, b] { SpeedButton1Click(b); });
    connect(info->ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(p.SpeedButton18, &QToolButton::clicked, this, [this] { SpeedButton18Click(); });
    connect(p.SpeedButton17, &QToolButton::clicked, this, [this] { SpeedButton17Click(); });
    p.PaintBox7->onClick = [this](platform::PaintBox*, QPoint pos) { PaintBox7Click(pos); };
    PaintBox1->onClick = [this](platform::PaintBox*, QPoint pos) { PaintBox1Click(pos); };
    p.PaintBox6->onMouseDown = [this](platform::PaintBox*, QMouseEvent* e) {
        if (e->button() == Qt::LeftButton) PaintBox6MouseDown(e->position().toPoint());
    };
    p.PaintBox6->onMouseMove = [this](platform::PaintBox*, QMouseEvent* e) {
        if (e->buttons() & Qt::LeftButton) PaintBox6MouseMove(e->position().toPoint());
    };
    p.PaintBox6->onMouseUp = [this](platform::PaintBox*, QMouseEvent* e) {
        if (e->button() == Qt::LeftButton) PaintBox6MouseUp();
    };
}

void TForm1::com_win(int part) {
    GameState& g = *g_;
    ui::CommandPanel& p = *panel;
    const UnitRecord& u = selectedUnit();
    p.Label11->setText(QString::number(u.shipCount()));
    if (u.direct() != 0) {
        p.Label6->setText(QStringLiteral("直接指揮 "));
        p.press(p.SpeedButton23);
    } else {
        p.Label6->setText(QStringLiteral("指揮委任 "));
        p.press(p.SpeedButton7);
    }
    if (u.target() == -1 || u.target() < 0 || u.target() >= kSlots) {
        p.Label13->setText(QString());
    } else {
        p.Label13->setText(QStringLiteral("敵") + toQString(g.unit(1, u.target()).name) +
                           QStringLiteral(" "));
    }
    if (g.winByTime[0] == 0 && g.winByTime[1] == 0) {
        p.Label12->setText(QStringLiteral("%1 ").arg(g.operationTime));
    } else {
        const int limit = g.winByTime[0] == 1 ? g.timeLimit[0] : g.timeLimit[1];
        p.Label12->setText(QStringLiteral("%1/%2 ").arg(g.operationTime).arg(limit));
    }
    if (u.attackAllowed() == 0) {
        p.Label4->setText(QStringLiteral("攻撃停止 "));
        p.press(p.SpeedButton24);
    } else {
        p.Label4->setText(QStringLiteral("攻撃可能 "));
        p.press(p.SpeedButton8);
    }
    if (u.headingFixed() == 1) {
        p.Label17->setText(QStringLiteral("方位固定 "));
        p.press(p.SpeedButton14);
    } else if (u.autoHeading() == 1) {
        p.Label17->setText(QStringLiteral("自動回頭 "));
        p.press(p.SpeedButton16);
    } else {
        p.Label17->setText(QStringLiteral("通常回頭 "));
        p.press(p.SpeedButton15);
    }
    p.Label7->setText(g.tracking != 0 ? QStringLiteral("追跡表示 ") : QStringLiteral("通常表示 "));
    if (part == 0 || part == 1) {
        for (int i = 0; i < kFleetSlots; ++i) p.fleetButtons[i]->setEnabled(g.unit(0, i).inUse() == 1);
        p.Label1->setText(toQString(u.name) + QStringLiteral(" "));
        if (g.selectedSlot < kFleetSlots) p.press(p.fleetButtons[g.selectedSlot]);
    }
    if (part == 0 || part == 2) {
        switch (u.formation()) {
            case 0:
                p.Label16->setText(QStringLiteral("通常陣形"));
                p.press(p.SpeedButton20);
                break;
            case 1:
                p.Label16->setText(QStringLiteral("密集陣形"));
                p.press(p.SpeedButton10);
                break;
            case 2:
                p.Label16->setText(QStringLiteral("散開陣形"));
                p.press(p.SpeedButton21);
                break;
            default:
                break;
        }
    }
    p.Label42->setText(p.detailedMapInfo != 0 ? QStringLiteral("詳細情報") : QStringLiteral("通常情報"));
    if (part == 0 || part == 4)
        p.SpeedButton18->setText(g.paused == 0 ? QStringLiteral(" 一時停止 ") : QStringLiteral(" 停止解除 "));
}

void TForm1::oneShotRedraw() {
    if (g_->paused != 1) return;
    Timer1.setInterval(1);
    Timer1.setEnabled(true);
}

void TForm1::redrawCompassNow() {
    pal_.UsePalette();
    drawCompass(*g_);
    pal_.ReleasePalette();
}

void TForm1::SpeedButton2Click(QObject* sender) {
    GameState& g = *g_;
    int slot = -1;
    for (int i = 0; i < kFleetSlots; ++i)
        if (sender == panel->fleetButtons[i]) slot = i;
    if (slot < 0 || slot == g.selectedSlot) return;
    if (!giveOrder(Order::select(slot))) return;
    redrawCompassNow();
    com_win(0);
    showStatusMessage(selectedName() + QStringLiteral("に作戦指示"));
    oneShotRedraw();
}

void TForm1::SpeedButton10Click(QObject* sender) {
    GameState& g = *g_;
    ui::CommandPanel& p = *panel;
    int formation;
    QString text;
    if (sender == p.SpeedButton10) {
        formation = 1;
        text = QStringLiteral("密集陣形");
    } else if (sender == p.SpeedButton20) {
        formation = 0;
        text = QStringLiteral("通常陣形");
    } else if (sender == p.SpeedButton21) {
        formation = 2;
        text = QStringLiteral("散開陣形");
    } else {
        return;
    }
    if (!giveOrder(Order::formation(formation))) {
        com_win(0);  // the pressed button goes back to the fleet's formation
        return;
    }
    showStatusMessage(selectedName() + text);
    redrawCompassNow();
    com_win(0);
    if (screenShown[1] && !Timer1.running()) refreshInfoPanel(g);
}

void TForm1::SpeedButton7Click(QObject* sender) {
    GameState& g = *g_;
    ui::CommandPanel& p = *panel;
    const QString name = selectedName();
    if (sender == p.SpeedButton22) {
        p.detailedMapInfo = 1 - p.detailedMapInfo;
        com_win(255);
        if (g.paused == 1) {
            g.mapRedrawRequest = 1;
            oneShotRedraw();
        }
        return;
    }
    if (sender == p.SpeedButton9) {
        if (!giveOrder(Order::tracking(g.tracking != 1))) {
            com_win(255);
            return;
        }
        com_win(255);
        oneShotRedraw();
        return;
    }
    QString text;
    Order order;
    if (sender == p.SpeedButton15) {
        order = Order::headingMode(kHeadingNormal);
        text = QStringLiteral("通常回頭");
    } else if (sender == p.SpeedButton14) {
        order = Order::headingMode(kHeadingFixed);
        text = QStringLiteral("方位固定");
    } else if (sender == p.SpeedButton16) {
        order = Order::headingMode(kHeadingAuto);
        text = QStringLiteral("方位自動設定");
    } else if (sender == p.SpeedButton24) {
        order = Order::attack(false);
        text = QStringLiteral("戦闘停止");
    } else if (sender == p.SpeedButton8) {
        order = Order::attack(true);
        text = QStringLiteral("戦闘態勢");
    } else if (sender == p.SpeedButton7) {
        order = Order::command(false);
        text = QStringLiteral("指揮委任");
    } else if (sender == p.SpeedButton23) {
        order = Order::command(true);
        text = QStringLiteral("直接指揮");
    } else {
        return;
    }
    if (!giveOrder(order)) {
        com_win(255);  // the pressed button goes back to the fleet's state
        return;
    }
    showStatusMessage(name + text);
    com_win(255);
}

void TForm1::SpeedButton18Click() {
    GameState& g = *g_;
    if (playingReplay()) {
        replayPauseClick();
        return;
    }
    if (!giveOrder(Order::pause(g.paused == 0))) return;
    if (g.paused == 1) {
        pal_.UsePalette();
        drawMapLayers(g);
        PaintBox1->update();
        paintRadar(g);
        panel->PaintBox6->update();
        drawCompass(g);
        pal_.ReleasePalette();
        com_win(0);
        panel->setCommandHints(true);
        showStatusMessage(QStringLiteral("一時停止"));
    } else {
        Timer1.setInterval(g.gameSpeed + 1);
        Timer1.setEnabled(true);
        panel->setCommandHints(false);
        showStatusMessage(QStringLiteral("作戦再開"));
        com_win(4);
    }
}

// Fleet organisation: the split/merge dialog of the selected fleet, with
// the game standing still while it is open.
void TForm1::SpeedButton17Click() {
    GameState& g = *g_;
    if (playingReplay()) return;
    const bool wasEnabled = Timer1.enabled();
    Timer1.setEnabled(false);
    {
        ui::TForm8 dialog(g, gameDir_, this);
        dialog.give = [this](const Order& o) { return giveOrder(o); };
        dialog.initVal();
        if (platform::showModal(dialog) == 1) {
            g.mapRedrawRequest = 1;
            com_win(0);
            if (g.paused == 1) redrawCompassNow();
        }
    }
    if (g.paused == 1) {
        rep_sc();
        refreshInfoPanel(g);
    }
    Timer1.setEnabled(wasEnabled);
}

void TForm1::PaintBox7Click(QPoint pos) {
    const int dx = pos.x() - panel->PaintBox7->width() / 2, dy = pos.y() - panel->PaintBox7->height() / 2;
    if (!giveOrder(Order::heading(degreesRounded(bearingTo(dx, dy))))) return;
    redrawCompassNow();
    com_win(0);
    showStatusMessage(selectedName() + QStringLiteral("回頭"));
}

void TForm1::PaintBox1Click(QPoint pos) {
    GameState& g = *g_;
    const int mx = pos.x() + g.viewX, my = pos.y() + g.viewY;
    if (!giveOrder(Order::course(mx, my))) return;
    showStatusMessage(selectedName() + QStringLiteral("針路設定 ") +
                      QString::asprintf("X%.4d Y%.4d", mx, my));
    if (g.paused == 1) {
        redrawCompassNow();
        com_win(0);
    }
}

// The radar drag runs on mouse events instead of a polling loop: the press
// stops the game and places the view, every move places it again, the
// release restores the timer and the pause state.
void TForm1::PaintBox6MouseDown(QPoint pos) {
    GameState& g = *g_;
    if (playingReplay()) return;  // the view follows the recording
    g.radarMouseUp = 0;
    if (!dragging_) {
        dragging_ = true;
        dragTimerEnabled_ = Timer1.enabled();
        Timer1.setEnabled(false);
        dragPaused_ = g.paused;
        g.paused = 1;
    }
    PaintBox6MouseMove(pos);
}

void TForm1::PaintBox6MouseMove(QPoint pos) {
    if (!dragging_) return;
    GameState& g = *g_;
    const QPoint origin = view::radarDragOrigin(g, pos.x(), pos.y());
    giveOrder(Order::view(origin.x(), origin.y()));
    redrawMapAndRadar();
}

void TForm1::PaintBox6MouseUp() {
    GameState& g = *g_;
    g.radarMouseUp = 1;
    if (!dragging_) return;
    dragging_ = false;
    Timer1.setEnabled(dragTimerEnabled_);
    g.paused = dragPaused_;
    if (g.paused == 1) oneShotRedraw();
}

void TForm1::SpeedButton1Click(QObject* sender) {
    GameState& g = *g_;
    ui::CommandPanel& p = *panel;
    if (sender == p.SpeedButton13) {
        g.infoPage = 0;
        info->Panel8->hide();
        info->Panel9->hide();
        info->Panel10->hide();
        Panel4->hide();
        layoutBattleScreen();
        return;
    }
    if (sender != p.SpeedButton1 && sender != p.SpeedButton11 && sender != p.SpeedButton12) return;
    Panel4->show();
    if (sender == p.SpeedButton1) {
        g.infoPage = 1;
        refreshInfoPanel(g);
        info->Panel9->hide();
        info->Panel10->hide();
        info->Panel8->show();
    } else if (sender == p.SpeedButton11) {
        g.infoPage = 2;
        info->Panel8->hide();
        info->Panel10->hide();
        info->Panel9->show();  // before the refresh, so that the bars are shown
        refreshInfoPanel(g);
    } else {
        g.infoPage = 3;
        showVictoryConditions();
        info->Panel8->hide();
        info->Panel9->hide();
        info->Panel10->show();
    }
    layoutBattleScreen();
}

}  // namespace qel
