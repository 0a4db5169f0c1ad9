#include "app/Keyboard.h"

#include <QEvent>
#include <QShortcut>
#include <vector>

#include "app/MainWindow.h"
#include "view/Radar.h"

namespace qel {

namespace {

// Switches the keys on while the battle screen is shown and off
// while it is hidden: a key the battle screen does not use then reaches the
// rest of the window (the title's keypad) untouched.
class BattleScreenWatch : public QObject {
public:
    BattleScreenWatch(QWidget* screen, std::vector<QShortcut*> keys, QObject* parent)
        : QObject(parent), keys_(std::move(keys)) {
        screen->installEventFilter(this);
        set(!screen->isHidden());
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ShowToParent) set(true);
        if (e->type() == QEvent::HideToParent) set(false);
        return false;
    }

private:
    void set(bool on) {
        for (QShortcut* s : keys_) s->setEnabled(on);
    }
    std::vector<QShortcut*> keys_;
};

// The radar point whose press puts the view where it is now: the inverse of
// the radar's placement (view origin = (point - half the view) x 10).
QPoint radarPointOfView(const GameState& g) {
    const int w = view::toRadar(g.viewWidth), h = view::toRadar(g.viewHeight);
    return {(g.viewX + 5) / 10 + w / 2, (g.viewY + 5) / 10 + h / 2};
}

}  // namespace

QString keyHintSuffix(const QKeySequence& key) {
    return QStringLiteral(" [%1]").arg(key.toString(QKeySequence::NativeText));
}

void installBattleKeys(MainWindow& form) {
    ui::CommandPanel& p = *form.commandPanel;
    struct Press {
        Qt::Key key;
        QAbstractButton* button;
    };
    const Press presses[] = {
        {Qt::Key_Space, p.pauseButton},                                  // 一時停止 / 停止解除
        {Qt::Key_F, p.fleetButtons[0]},   {Qt::Key_1, p.fleetButtons[1]},  // 旗艦艦隊, 第１艦隊
        {Qt::Key_2, p.fleetButtons[2]},   {Qt::Key_3, p.fleetButtons[3]},  // 第２, 第３艦隊
        {Qt::Key_4, p.fleetButtons[4]},                                    // 第４艦隊
        {Qt::Key_Q, p.closeFormationButton},     {Qt::Key_W, p.normalFormationButton},    // 密集, 通常陣形
        {Qt::Key_E, p.openFormationButton},                                      // 散開
        {Qt::Key_A, p.headingFixedButton},     {Qt::Key_S, p.headingNormalButton},    // 方位固定, 通常回頭
        {Qt::Key_D, p.headingAutoButton},                                      // 自動回頭
        {Qt::Key_Z, p.holdFireButton},     {Qt::Key_X, p.openFireButton},     // 停, 攻
        {Qt::Key_C, p.directCommandButton},     {Qt::Key_V, p.delegateCommandButton},     // 直, 委
    };
    std::vector<QShortcut*> keys;
    for (const Press& k : presses) {
        auto* s = new QShortcut(QKeySequence(k.key), &form);
        s->setContext(Qt::WindowShortcut);
        s->setAutoRepeat(false);
        QAbstractButton* b = k.button;
        // click() is what the mouse gives: it does nothing on a disabled or
        // hidden button and otherwise emits the same clicked signal.
        QObject::connect(s, &QShortcut::activated, b, [b] {
            if (b->isVisible()) b->click();
        });
        b->setProperty(ui::CommandPanel::kHintProperty,
                       b->property(ui::CommandPanel::kHintProperty).toString() + keyHintSuffix(s->key()));
        keys.push_back(s);
    }
    struct Move {
        Qt::Key key;
        int dx, dy;
    };
    const Move moves[] = {{Qt::Key_Left, -kArrowStep, 0},
                          {Qt::Key_Right, kArrowStep, 0},
                          {Qt::Key_Up, 0, -kArrowStep},
                          {Qt::Key_Down, 0, kArrowStep}};
    for (const Move& m : moves) {
        auto* s = new QShortcut(QKeySequence(m.key), &form);
        s->setContext(Qt::WindowShortcut);
        const int dx = m.dx, dy = m.dy;
        QObject::connect(s, &QShortcut::activated, &form, [&form, dx, dy] {
            if (!form.commandPanel->radarView->isVisible()) return;
            // A press and release on the radar point one step away from the
            // view's present place: the radar's own handlers move the view.
            const QPoint at = radarPointOfView(form.game()) + QPoint(dx, dy);
            form.radarPressed(at);
            form.radarReleased();
        });
        keys.push_back(s);
    }
    new BattleScreenWatch(form.battleScreen, std::move(keys), &form);
}

}  // namespace qel
