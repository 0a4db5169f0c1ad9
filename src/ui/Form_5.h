#pragma once
// The version dialog: the version line and an OK button.
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace qel::ui {

class TForm5 : public QDialog {
public:
    explicit TForm5(QWidget* parent = nullptr);
    void BitBtn7Click() { done(1); }

    QLabel* Label1 = nullptr;
    QPushButton* BitBtn7 = nullptr;
};

}  // namespace qel::ui
