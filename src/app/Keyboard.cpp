#include "app/Keyboard.h"

#include <QEvent>
#include <QShortcut>
#include <QToolButton>
#include <vector>

#include "app/BattleScreen.h"
#include "ui/CommandPanel.h"

namespace qel {

namespace {

// Switches the keys on while the battle screen is shown and off while it is
// hidden: a key the battle screen does not use then reaches the rest of the
// window (the title's keypad) untouched.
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

}  // namespace

QString keyHintSuffix(const QKeySequence& key) {
    return QStringLiteral(" [%1]").arg(key.toString(QKeySequence::NativeText));
}

void installBattleKeys(BattleScreen& battle, QWidget* window) {
    std::vector<QShortcut*> keys;
    for (const PanelRow& row : panelRows()) {
        if (row.key == 0) continue;
        auto* b = battle.findChild<QToolButton*>(QString::fromLatin1(row.name));
        if (!b) continue;
        auto* s = new QShortcut(QKeySequence(static_cast<int>(row.key)), window);
        s->setContext(Qt::WindowShortcut);
        s->setAutoRepeat(false);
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
        auto* s = new QShortcut(QKeySequence(m.key), window);
        s->setContext(Qt::WindowShortcut);
        const int dx = m.dx, dy = m.dy;
        QObject::connect(s, &QShortcut::activated, &battle, [&battle, dx, dy] { battle.moveView(dx, dy); });
        keys.push_back(s);
    }
    // + and - change the game speed: the main keyboard's (with or without
    // Shift, as layouts put + on = or ;) and the keypad's.
    const struct {
        QKeySequence key;
        int direction;
    } speedKeys[] = {{QKeySequence(Qt::Key_Plus), 1},
                     {QKeySequence(Qt::Key_Equal), 1},
                     {QKeySequence(Qt::SHIFT | Qt::Key_Plus), 1},
                     {QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), 1},
                     {QKeySequence(Qt::Key_Minus), -1},
                     {QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), -1}};
    for (const auto& k : speedKeys) {
        auto* s = new QShortcut(k.key, window);
        s->setContext(Qt::WindowShortcut);
        const int direction = k.direction;
        QObject::connect(s, &QShortcut::activated, &battle, [&battle, direction] { battle.changeSpeed(direction); });
        keys.push_back(s);
    }
    new BattleScreenWatch(&battle, std::move(keys), window);
}

}  // namespace qel
