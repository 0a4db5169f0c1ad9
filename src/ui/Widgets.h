#pragma once
#include <QFontMetrics>
// Small builders for the dialogs' fixed layouts.
#include <QDateTime>
#include <QLabel>
#include <QString>

namespace qel::ui {

// A label of one text line (18 pixels high) at (x, y), w wide.
inline QLabel* lineLabel(QWidget* parent, const QString& text, int x, int y, int w,
                         Qt::Alignment align = Qt::AlignLeft) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 18);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

// A commander's name is at most this many characters (the new-game dialog's
// field), and every list or label that shows one is at least as wide as
// such a name of full-width characters in its font.
constexpr int kNameChars = 10;
inline int longestNameWidth(const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(QString(kNameChars, QChar(u'國')));
}

// A date and time as the game shows them, in the Japanese form whatever the
// system's locale: "2026/12/13 8:25:45". With dropMidnight, a time of exactly
// midnight is left out ("2026/12/13").
inline QString dateTimeText(const QDateTime& t, bool dropMidnight = false) {
    QString text = t.date().toString(QStringLiteral("yyyy/MM/dd"));
    if (!dropMidnight || t.time() != QTime(0, 0)) text += QLatin1Char(' ') + t.time().toString(QStringLiteral("H:mm:ss"));
    return text;
}

}  // namespace qel::ui
