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

namespace qel {

// The dialogs that frame an operation: the opening (victory conditions), a
// won operation (points, losses, growth), a lost one (losses), a loaded
// operation that resumes, and the question whether to quit.
enum class ResultKind { Opening = 1, Won, Lost, Resumed, QuitQuestion };

}  // namespace qel

namespace qel::ui {

// The answer of 「作戦をやり直す」 on a lost operation's result.
constexpr int kRetryAnswer = 3;

class ResultDialog : public QDialog {
    Q_OBJECT
public:
    explicit ResultDialog(QWidget* parent = nullptr);

    // Prepares the dialog for kind 1..5. Every button closes it with 1,
    // except " 撤回 " of kind 5, which closes it with 2, and
    // 「作戦をやり直す」 of kind 3 (shown when info.canRetry), kRetryAnswer. g and info are
    // kept while the dialog is open (the high-score button uses them).
    void prepare(ResultKind kind, GameState& g, const ResultInfo& info = {});
    // Shows the growth of own roster entry index.
    void showCommanderGrowth(int index);
    void commanderListClicked();
    // Opens the high-score dialog on the current scenario and operation,
    // with the new entry marked.
    void highScoreClicked();

    ResultKind kind() const { return kind_; }
    const std::vector<int>& resultCommanders() const { return resultCommanders_; }

    // Kind 1.
    QFrame* openingPage = nullptr;
    QLabel *ownConditionTitle = nullptr, *ownConditionLabel = nullptr, *enemyConditionTitle = nullptr, *enemyConditionLabel = nullptr;
    QPushButton* openingOkButton = nullptr;
    // Kind 2.
    QFrame* wonPage = nullptr;
    QGroupBox *pointsGroup = nullptr, *lossGroup1 = nullptr, *growthGroup = nullptr;
    QLabel* pointsLabel = nullptr;
    QPushButton* highScoreButton = nullptr;  // " ハイスコア表示 "
    QTableWidget* wonLossGrid = nullptr;
    QLabel *growthCommanderTitle = nullptr, *growthCommanderName = nullptr;
    std::array<QLabel*, 4> growthNames{};
    std::array<QLabel*, 4> growthBefore{};
    std::array<QLabel*, 4> growthGain{};
    platform::PaintBox* growthIcon = nullptr;
    QImage icon;
    QListWidget* commanderList = nullptr;
    QPushButton* wonOkButton = nullptr;
    // Kind 3.
    QFrame* lostPage = nullptr;
    QGroupBox* lossGroup2 = nullptr;
    QTableWidget* lostLossGrid = nullptr;
    QPushButton* lostOkButton = nullptr;
    QPushButton* lostRetryButton = nullptr;  // 「作戦をやり直す」
    // Kind 4.
    QFrame* resumePage = nullptr;
    QLabel* resumeLabel = nullptr;
    QPushButton* resumeOkButton = nullptr;
    // Kind 5.
    QFrame* quitPage = nullptr;
    QLabel* quitLabel = nullptr;
    QPushButton *quitOkButton = nullptr, *quitCancelButton = nullptr;

public slots:
    // Escape and the close box answer like the dialog's only button, and
    // like " 撤回 " when the question is whether to quit.
    void reject() override;

private:
    GameState* g_ = nullptr;
    ResultInfo info_;
    ResultKind kind_ = ResultKind::Opening;
    std::vector<int> resultCommanders_;
};

// Fills a loss grid: titles in the fixed first row and column, then the
// mobilised, lost and loss-rate rows; sizes the grid to its cells.
void fillLossGrid(QTableWidget* grid, const LossGrid& numbers);

}  // namespace qel::ui
