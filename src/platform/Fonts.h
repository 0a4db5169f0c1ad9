#pragma once
// The fonts of the game, chosen in this one place. The game's drawings (map,
// radar, compass, 3D view) ask for "標準ゴシック", whose bold labels need a
// face with a real bold weight: Noto Sans CJK JP (fonts-noto-cjk), with IPA
// Gothic as the fallback. "ＭＳ 明朝" is IPA Mincho; the widgets use IPA Gothic.
#include <QString>

class QObject;

namespace qel::platform {

// The family that "標準ゴシック" is drawn with first.
inline QString gameGothicFamily() {
    return QStringLiteral("Noto Sans CJK JP");
}

// Installs the substitutions of the game's font names. The application font
// (widgets) is set only when setApplicationFont is true.
void installGameFonts(bool setApplicationFont = true);

// Qt's own texts (its standard dialogs, the context menus of text fields) in
// Japanese whatever the system's locale, from Qt's translations
// (qt6-translations-l10n). Returns the installed translator, owned by the
// application, or nullptr (with a line on standard error) when Qt's Japanese
// texts are not installed: Qt's own texts then stay English.
QObject* installQtJapanese();

}  // namespace qel::platform
