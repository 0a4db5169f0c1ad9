#pragma once
// The operation result dialog: one small dialog for every message that
// frames an operation. Kind 1 the opening (victory conditions), 2 a won
// operation (points, losses, the growth of the commanders), 3 a lost one
// (losses), 4 a loaded operation resumes, 5 the question whether to quit.
// It shows what the core computed; the scoring happens before it opens.
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <array>
#include <vector>

#include "flow/Results.h"
#include "platform/PaintBox.h"
#include "state/GameState.h"

namespace qel::ui {

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    // Prepares the dialog for kind 1..5. Every button closes it with 1,
    // except " 撤回 " of kind 5, which closes it with 2. g and info are
    // kept while the dialog is open (the high-score button uses them).
    void infom(int kind, GameState& g, const ResultInfo& info = {});
    // Shows the growth of own roster entry index.
    void faculty(int index);
    void ListBox1Click();
    // Opens the high-score dialog on the current scenario and operation,
    // with the new entry marked.
    void SpeedButton1Click();

    int kind() const { return kind_; }
    const std::vector<int>& resultCommanders() const { return resultCommanders_; }

    // Kind 1.
    QFrame* Panel1 = nullptr;
    QLabel *Label1 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    // Kind 2.
    QFrame* Panel4 = nullptr;
    QGroupBox *pointsGroup = nullptr, *lossGroup1 = nullptr, *growthGroup = nullptr;
    QLabel* Label35 = nullptr;
    QPushButton* SpeedButton1 = nullptr;  // " ハイスコア表示 "
    QTableWidget* StringGrid1 = nullptr;
    QLabel *Label33 = nullptr, *Label34 = nullptr;
    std::array<QLabel*, 4> growthNames{};   // Label21, Label24, Label25, Label26
    std::array<QLabel*, 4> growthBefore{};  // Label22, Label27, Label28, Label29
    std::array<QLabel*, 4> growthGain{};    // Label23, Label30, Label31, Label32
    platform::PaintBox* Image1 = nullptr;
    QImage icon;
    QListWidget* ListBox1 = nullptr;
    QPushButton* BitBtn7 = nullptr;
    // Kind 3.
    QFrame* Panel7 = nullptr;
    QGroupBox* lossGroup2 = nullptr;
    QTableWidget* StringGrid2 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    // Kind 4.
    QFrame* Panel3 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    // Kind 5.
    QFrame* Panel2 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton *BitBtn3 = nullptr, *BitBtn2 = nullptr;

public slots:
    // Escape and the close box answer like the dialog's only button, and
    // like " 撤回 " when the question is whether to quit.
    void reject() override;

private:
    GameState* g_ = nullptr;
    ResultInfo info_;
    int kind_ = 0;
    std::vector<int> resultCommanders_;
};

// Fills a loss grid: titles in the fixed first row and column, then the
// mobilised, lost and loss-rate rows; sizes the grid to its cells.
void fillLossGrid(QTableWidget* grid, const LossGrid& numbers);

}  // namespace qel::ui
