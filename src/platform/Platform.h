#pragma once
// Small services of the windowing platform: the millisecond clock, the beep
// and the one seam through which every modal dialog is shown.
#include <QString>
#include <cstdint>
#include <functional>

class QDialog;
class QWidget;

namespace qel::platform {

// Milliseconds since the program started (wraps after 49 days like GetTickCount).
std::uint32_t tickCount();
void beep();

// Shows a dialog modally and returns its result. Tests replace the hook to
// answer dialogs without running a nested event loop.
using ModalHook = std::function<int(QDialog&)>;
int showModal(QDialog& dialog);
// Installs a hook (an empty one restores QDialog::exec); returns the old one.
ModalHook setModalHook(ModalHook hook);

// Places every dialog shown through showModal (the main window installs
// its rule: centred over it, kept on the screen). It runs before the dialog
// is answered or shown, and again once the shown dialog has taken its final
// size (message boxes size themselves only when shown).
using DialogPlacer = std::function<void(QWidget&)>;
DialogPlacer setDialogPlacer(DialogPlacer placer);

// A plain message box through showModal.
int showMessage(QWidget* parent, const QString& title, const QString& text);
// A question through showModal with two buttons of the given captions; true
// when the first is chosen (Esc and the close box choose the second).
bool askQuestion(QWidget* parent, const QString& title, const QString& text, const QString& yes,
                 const QString& no);

}  // namespace qel::platform
