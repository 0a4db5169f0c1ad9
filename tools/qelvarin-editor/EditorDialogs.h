#pragma once
// The one seam through which the stage editor shows its modal dialogs (a
// question, a message, a folder to open); tests put their own answers in.
#include <QString>

class QWidget;

namespace qel::editor {

class EditorDialogs {
public:
    virtual ~EditorDialogs() = default;
    virtual bool confirm(QWidget* parent, const QString& title, const QString& text);
    virtual void inform(QWidget* parent, const QString& title, const QString& text);
    virtual QString chooseFolder(QWidget* parent, const QString& title);
};

// The dialogs in use; setDialogs(nullptr) puts the real ones back.
EditorDialogs& dialogs();
void setDialogs(EditorDialogs* d);

}  // namespace qel::editor
