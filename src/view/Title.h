#pragma once
// The title caption: the game's name in a blue ramp, prepared in bitmap 9
// (the coloured letters on black) and bitmap 10 (the mask: black letters on
// white) so that the 3D view can lay it over the stars with AND, then OR.
// Also the game's own mouse cursors and the small number reader of the
// high-score table.
#include <QCursor>
#include <QImage>
#include <QString>

#include "view/BitmapStore.h"

namespace qel::view {

inline constexpr const char* kGameName = "Qelvarin";

// Writes the game's name into the image in the caption font (bold, 40 pixels
// high), transparent, at x = (width - 200) / 2 and y = height / 2 - 20.
void drawTitleText(QImage& image, QRgb colour);

// Redraws bitmaps 9 and 10 (palette in use by the caller).
void drawTitleCaption(BitmapStore& pal);

// The text's value as a decimal integer (blanks around it allowed), 0 when it
// is not one.
int textToNumber(const QString& text);

// The game's cursors: 254 (the scene can be clicked to go on) and 255 (a
// target cross). Any other number gives the default arrow.
QCursor gameCursor(int id);

}  // namespace qel::view
