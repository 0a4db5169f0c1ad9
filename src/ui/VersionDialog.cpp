/*
 * Lays out the version dialog at fixed pixel positions: a centred version label and a default OK
 * button that closes the dialog with result 1 through okClicked. The dialog's fixed size is worked
 * out from the positions of those two widgets.
 */
#include "ui/VersionDialog.h"

namespace qel::ui {

VersionDialog::VersionDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("VersionDialog"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    versionLabel = new QLabel(QStringLiteral("Ver. 2.2"), this);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    versionLabel->setAlignment(Qt::AlignCenter);
    versionLabel->setGeometry(24, 20, 160, 24);
    okButton = new QPushButton(QStringLiteral(" 了解 "), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(64, 60, 81, 25);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, [this] { okClicked(); });
    // Twice the label's left edge plus its width; the button's bottom plus 8.
    setFixedSize(2 * versionLabel->x() + versionLabel->width(), okButton->y() + okButton->height() + 8);
}

}  // namespace qel::ui
