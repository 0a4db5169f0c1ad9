#pragma once
// Small builders for the dialogs' fixed layouts.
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

}  // namespace qel::ui
