#pragma once
// The battle screen's keys. Each key of the command table stands for its
// button and presses it: the same click the mouse gives, through the same
// handler. The arrow keys move the map view through the radar's press and
// release, as a click on the radar does. The keys work only while the battle
// screen is shown, so the title keeps the numeric keypad for its 3D view.
#include <QKeySequence>
#include <QString>

class QWidget;

namespace qel {

class BattleScreen;

// One radar pixel is ten map units; an arrow key moves the view by this many
// radar pixels (100 map units).
constexpr int kArrowStep = 10;

// Makes the keys of the battle screen, with window as their scope, and appends
// each key to its button's hint.
void installBattleKeys(BattleScreen& battle, QWidget* window);

// The text a hint gets for a key: " [Q]".
QString keyHintSuffix(const QKeySequence& key);

}  // namespace qel
