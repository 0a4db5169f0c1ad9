/*
 * Keeps program-wide state in function-local statics: a clock started on first use, the modal hook
 * and the dialog placer. showModal sizes and places the dialog first. It then either passes the
 * dialog to an installed hook, or runs exec with a show-time placement filter and a DialogKeyGuard
 * alive for that call. showMessage and askQuestion build message boxes and go through showModal,
 * so a test hook answers them too.
 */
#include "platform/Platform.h"

#include "platform/DialogKeyGuard.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

namespace qel::platform {

namespace {
QElapsedTimer& clock() {
    // The timer starts on the first call to clock(), so tickCount measures from the first use of
    // the clock rather than from process start.
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}
ModalHook& hook() {
    static ModalHook h;
    return h;
}
DialogPlacer& placer() {
    static DialogPlacer p;
    return p;
}

// Lets the dialog's own show handling run first (a message box takes its
// size there), then places it before it reaches the screen.
class PlaceOnShow : public QObject {
public:
    explicit PlaceOnShow(QWidget& dialog) : dialog_(dialog) { dialog_.installEventFilter(this); }
    ~PlaceOnShow() override { dialog_.removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // busy_ guards against re-entry while the dialog's own handler runs. That handler must run
        // before the placer because a message box takes its size there, and its result is passed
        // on as the filter's answer.
        if (watched != &dialog_ || event->type() != QEvent::Show || busy_ || !placer()) return false;
        busy_ = true;
        const bool handled = static_cast<QObject&>(dialog_).event(event);
        busy_ = false;
        placer()(dialog_);
        return handled;
    }

private:
    QWidget& dialog_;
    bool busy_ = false;
};
}  // namespace

std::uint32_t tickCount() {
    return static_cast<std::uint32_t>(clock().elapsed());
}

void beep() {
    QApplication::beep();
}

int showModal(QDialog& dialog) {
    if (placer()) {
        dialog.ensurePolished();
        dialog.adjustSize();
        placer()(dialog);
    }
    // A hook replaces the whole modal run: no event loop, no show filter and no key guard are set
    // up.
    if (hook()) return hook()(dialog);
    PlaceOnShow place(dialog);
    DialogKeyGuard keys(dialog);
    return dialog.exec();
}

DialogPlacer setDialogPlacer(DialogPlacer p) {
    DialogPlacer old = std::move(placer());
    placer() = std::move(p);
    return old;
}

ModalHook setModalHook(ModalHook h) {
    ModalHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

int showMessage(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    // The game answers its notices with 了解, as its own dialogs do, whatever
    // language Qt's standard buttons would take.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("了解"));
    return showModal(box);
}

bool askQuestion(QWidget* parent, const QString& title, const QString& text, const QString& yes,
                 const QString& no) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(yes);
    box.button(QMessageBox::No)->setText(no);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return showModal(box) == QMessageBox::Yes;
}

}  // namespace qel::platform
