#pragma once
// Small builders for the dialogs' fixed layouts.
#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>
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

// The lines Qt's line breaking gives `text` at `width` pixels in `font`.
inline QStringList wrappedLines(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

// A paragraph broken into as many lines as it takes at `width`, but each as
// wide as the others: the narrowest width that still needs no more lines.
// A wrapped sentence then never leaves a word or two alone on its last line.
inline QStringList balancedLines(const QString& text, const QFont& font, int width) {
    const QStringList full = wrappedLines(text, font, width);
    if (full.size() <= 1) return full;
    int lo = width / static_cast<int>(full.size()), hi = width;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (wrappedLines(text, font, mid).size() <= full.size())
            hi = mid;
        else
            lo = mid + 1;
    }
    return wrappedLines(text, font, hi);
}

// The hourglass while a file is read, written or re-run, back to the
// default however the work ends.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// A date and time as the game shows them, in the Japanese form whatever the
// system's locale: "2026/12/13 8:25:45". With dropMidnight, a time of exactly
// midnight is left out ("2026/12/13").
inline QString dateTimeText(const QDateTime& t, bool dropMidnight = false) {
    QString text = t.date().toString(QStringLiteral("yyyy/MM/dd"));
    if (!dropMidnight || t.time() != QTime(0, 0)) text += QLatin1Char(' ') + t.time().toString(QStringLiteral("H:mm:ss"));
    return text;
}

}  // namespace qel::ui
