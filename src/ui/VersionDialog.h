#pragma once
// The version dialog: the version line and an OK button.
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace qel::ui {

class VersionDialog : public QDialog {
public:
    explicit VersionDialog(QWidget* parent = nullptr);
    void okClicked() { done(1); }

    QLabel* versionLabel = nullptr;
    QPushButton* okButton = nullptr;
};

}  // namespace qel::ui
