#include "platform/Platform.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>

namespace qel::platform {

namespace {
QElapsedTimer& clock() {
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
}  // namespace

std::uint32_t tickCount() {
    return static_cast<std::uint32_t>(clock().elapsed());
}

void beep() {
    QApplication::beep();
}

QString toQString(const Text& t) {
    return QString::fromStdString(t.toUtf8());
}

bool fromQString(const QString& s, Text& out) {
    return out.setUtf8(s.toStdString());
}

int showModal(QDialog& dialog) {
    if (hook()) return hook()(dialog);
    return dialog.exec();
}

ModalHook setModalHook(ModalHook h) {
    ModalHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

int showMessage(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    return showModal(box);
}

}  // namespace qel::platform
