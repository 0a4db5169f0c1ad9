#pragma once
// The fonts of the game, chosen in this one place. The game's drawings (map,
// radar, compass, 3D view) ask for "標準ゴシック", whose bold labels need a
// face with a real bold weight: Noto Sans CJK JP (fonts-noto-cjk), with IPA
// Gothic as the fallback. "ＭＳ 明朝" is IPA Mincho; the widgets use IPA Gothic.
#include <QString>

namespace qel::platform {

// The family that "標準ゴシック" is drawn with first.
inline QString gameGothicFamily() {
    return QStringLiteral("Noto Sans CJK JP");
}

// Installs the substitutions of the game's font names. The application font
// (widgets) is set only when setApplicationFont is true.
void installGameFonts(bool setApplicationFont = true);

}  // namespace qel::platform
