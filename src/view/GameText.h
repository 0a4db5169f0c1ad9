#pragma once
// The game's Shift-JIS texts as Qt strings, for everything the window shows
// or the player types.
#include <QString>

#include "state/Text.h"

namespace qel::view {

QString toQString(const Text& t);
// False (text unchanged) when a character has no CP932 form or it is too long.
bool fromQString(const QString& s, Text& out);

}  // namespace qel::view
