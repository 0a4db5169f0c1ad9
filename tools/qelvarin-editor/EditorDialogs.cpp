/*
 * Routes the editor's modal dialogs through a replaceable global. gCurrent starts at gReal, which
 * uses QMessageBox and QFileDialog; setDialogs swaps it, and nullptr restores gReal.
 */
#include "EditorDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace qel::editor {

namespace {
EditorDialogs gReal;
EditorDialogs* gCurrent = &gReal;
}  // namespace

bool EditorDialogs::confirm(QWidget* parent, const QString& title, const QString& text) {
    // Only the Yes button counts as confirming.
    return QMessageBox::question(parent, title, text) == QMessageBox::Yes;
}

void EditorDialogs::inform(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::warning(parent, title, text);
}

QString EditorDialogs::chooseFolder(QWidget* parent, const QString& title) {
    return QFileDialog::getExistingDirectory(parent, title);
}

EditorDialogs& dialogs() {
    return *gCurrent;
}

void setDialogs(EditorDialogs* d) {
    gCurrent = d ? d : &gReal;
}

}  // namespace qel::editor
