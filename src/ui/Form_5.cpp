/*
 * Shows the version dialog: a centred version label above 了解, which closes with result 1.
 */
#include "ui/Form_5.h"

namespace qel::ui {

TForm5::TForm5(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    Label1 = new QLabel(QStringLiteral("Ver. 2.2"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(24, 20, 160, 24);
    BitBtn7 = new QPushButton(QStringLiteral(" 了解 "), this);
    BitBtn7->setObjectName(QStringLiteral("BitBtn7"));
    BitBtn7->setGeometry(64, 60, 81, 25);
    // As the default button, 了解 also answers Enter; the size below works out to 208 by 93.
    BitBtn7->setDefault(true);
    connect(BitBtn7, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
    // Twice the label's left edge plus its width; the button's bottom plus 8.
    setFixedSize(2 * Label1->x() + Label1->width(), BitBtn7->y() + BitBtn7->height() + 8);
}

}  // namespace qel::ui
