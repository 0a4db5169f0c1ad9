/*
 * Filters key events application-wide and drops those aimed at one dialog until a key has been
 * pressed inside it after the quiet time. pressed_ ties each later repeat and release to a press
 * that the dialog saw.
 */
#include "platform/DialogKeyGuard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/Platform.h"

namespace qel::platform {

DialogKeyGuard::DialogKeyGuard(QWidget& dialog, Clock clock)
    : dialog_(dialog), clock_(clock ? std::move(clock) : Clock(tickCount)), opened_(clock_()) {
    // The filter is installed on the application, so it sees key events before any widget of the
    // dialog does; the destructor removes it again.
    QCoreApplication::instance()->installEventFilter(this);
}

DialogKeyGuard::~DialogKeyGuard() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool DialogKeyGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &dialog_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool known = pressed_.count(key->key()) != 0;
    // Unsigned subtraction keeps the elapsed time right across a wrap of the millisecond clock.
    const bool quiet = clock_() - opened_ < kQuietMs;
    switch (type) {
        case QEvent::ShortcutOverride:
            // Taken here, so no mnemonic of the dialog fires on a dropped key.
            if (quiet || (key->isAutoRepeat() && !known)) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
            if (key->isAutoRepeat()) return !known;  // held from before the dialog
            if (quiet) return true;
            pressed_.insert(key->key());
            return false;
        default:  // release
            if (!known) return true;
            // An auto-repeat release keeps the key in pressed_, since another press follows it.
            if (!key->isAutoRepeat()) pressed_.erase(key->key());
            return false;
    }
}

}  // namespace qel::platform
