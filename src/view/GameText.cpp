/*
 * Converts between the game's Text and QString by way of UTF-8, in both directions.
 */
#include "view/GameText.h"

namespace qel::view {

QString toQString(const Text& t) {
    return QString::fromStdString(t.toUtf8());
}

bool fromQString(const QString& s, Text& out) {
    return out.setUtf8(s.toStdString());
}

}  // namespace qel::view
