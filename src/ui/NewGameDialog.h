#pragma once
// The new-game dialog: the player's commander (name and the bonus points
// spread over the four abilities) and the scenario. The rules it applies
// live in flow/NewGame.h; the dialog chooses the arguments and shows them.
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <array>
#include <filesystem>
#include <vector>

#include "flow/NewGame.h"
#include "platform/PaintBox.h"
#include "state/GameState.h"

namespace qel::ui {

class NewGameDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewGameDialog(QWidget* parent = nullptr);

    // Fills the dialog before it is shown: lists the scenarios of gameDir and
    // restores the last entries from "s92.dat". The dialog keeps g and gameDir
    // until it closes; " 開始 " seeds the generator from the time of day, applies
    // the choice to g and closes with 1; " 撤回 " closes with 2, g untouched.
    void prepare(GameState& g, const std::filesystem::path& gameDir);

    // Shows the points and draws the pool blocks.
    void showPoints();
    // Shows the description of the selected scenario; startNow presses the
    // start button when a name is entered too.
    void showScenario(bool startNow);

    void pointButtonClicked(QToolButton* sender);
    void nameChanged();
    void startClicked();
    void cancelClicked();

    // The last entries as the dialog holds them: the points of each row and
    // the pool (the name is nameEdit's text).
    const LastEntries& entries() const { return entries_; }

    QGroupBox* commanderGroup = nullptr;  // "司令官の能力値"
    QGroupBox* scenarioGroup = nullptr;  // "シナリオ選択"
    int nameEntered = 0;            // 1 when a name has been entered
    int scenarioSelected = 0;            // 1 once a scenario has been selected
    QLineEdit* nameEdit = nullptr;
    QLabel* namePreview = nullptr;  // the name as the lists show it
    QLabel *baseLeadershipLabel = nullptr, *baseAttackLabel = nullptr, *baseDefenceLabel = nullptr, *baseMobilityLabel = nullptr;  // base values
    QLabel *bonusLeadershipLabel = nullptr, *bonusAttackLabel = nullptr, *bonusDefenceLabel = nullptr, *bonusMobilityLabel = nullptr;      // bonuses
    QLabel* poolLabel = nullptr;                                                              // the pool
    std::array<QToolButton*, 8> pointButtons{};  // 0..3 give a point, 4..7 take one back
    platform::PaintBox* portraitView = nullptr;     // the portrait
    platform::PaintBox* poolView = nullptr;     // the pool blocks
    QListWidget* scenarioList = nullptr;
    QPlainTextEdit* scenarioText = nullptr;
    QPushButton* startButton = nullptr;  // " 開始 ", the default button (Return)
    QLabel* missingLabel = nullptr;      // what 開始 still waits for
    QPushButton* cancelButton = nullptr;  // " 撤回 "

    QImage portrait, pool;

public slots:
    // Escape and the window's close box cancel like " 撤回 ".
    void reject() override;

private:
    // 開始 is enabled once a name is entered and a scenario selected; the
    // label beside it says what is still missing.
    void updateStart();
    void drawPool();
    void drawPortrait();
    void report(const Diagnostics& diag);

    GameState* g_ = nullptr;
    std::filesystem::path dir_;
    LastEntries entries_;
    std::vector<ScenarioEntry> scenarios_;  // by list position
};

}  // namespace qel::ui
