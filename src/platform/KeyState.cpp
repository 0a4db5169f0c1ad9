/*
 * Tracks which numeric keypad digits and whether Shift are held, from the application's key
 * events. eventFilter passes each press and release to take, which records a digit together with
 * the key's native scan code so that the release can find it again. Everything is cleared on
 * deactivation, and the filter never consumes an event.
 */
#include "platform/KeyState.h"

#include <QEvent>
#include <QKeyEvent>

namespace qel::platform {

int KeyState::keypadDigit(const QKeyEvent& e) {
    // Without the keypad flag a digit key is from the main row and does not count; with Num Lock
    // off the keypad sends the navigation keys also listed here, e.g. End for 1.
    if (!(e.modifiers() & Qt::KeypadModifier)) return 0;
    switch (e.key()) {
        case Qt::Key_1:
        case Qt::Key_End:
            return 1;
        case Qt::Key_2:
        case Qt::Key_Down:
            return 2;
        case Qt::Key_3:
        case Qt::Key_PageDown:
            return 3;
        case Qt::Key_4:
        case Qt::Key_Left:
            return 4;
        case Qt::Key_5:
        case Qt::Key_Clear:
            return 5;
        case Qt::Key_6:
        case Qt::Key_Right:
            return 6;
        case Qt::Key_7:
        case Qt::Key_Home:
            return 7;
        case Qt::Key_8:
        case Qt::Key_Up:
            return 8;
        case Qt::Key_9:
        case Qt::Key_PageUp:
            return 9;
        default:
            return 0;
    }
}

void KeyState::clear() {
    held_.fill(false);
    scanCode_.fill(0);
    shift_ = false;
}

void KeyState::take(const QKeyEvent& e) {
    const bool down = e.type() == QEvent::KeyPress;
    if (e.key() == Qt::Key_Shift) {
        shift_ = down;
        return;
    }
    // Shift follows every event's modifiers, so a missed Shift release is corrected at the next
    // key.
    shift_ = (e.modifiers() & Qt::ShiftModifier) != 0;
    // A repeating key stays held: its release is followed by another press.
    if (e.isAutoRepeat()) return;
    const unsigned code = e.nativeScanCode();
    if (!down && code != 0) {
        // Shift or Num Lock may have changed the key's meaning since it was
        // pressed: the physical key releases what it pressed.
        bool found = false;
        for (size_t d = 1; d <= 9; ++d)
            if (held_[d] && scanCode_[d] == code) {
                held_[d] = false;
                found = true;
            }
        if (found) return;
    }
    const int digit = keypadDigit(e);
    if (digit == 0) return;
    held_[static_cast<size_t>(digit)] = down;
    // The scan code is kept only while the digit is held, so a later release with that scan code
    // clears the digit whatever key it now reports.
    scanCode_[static_cast<size_t>(digit)] = down ? code : 0;
}

bool KeyState::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            take(static_cast<const QKeyEvent&>(*event));
            break;
        case QEvent::ApplicationDeactivate:
            clear();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qel::platform
