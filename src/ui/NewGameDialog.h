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

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    // Fills the dialog before it is shown: seeds the random generator from
    // the time of day, lists the scenarios of gameDir and restores the last
    // entries from "s92.dat". The dialog keeps g and gameDir until it closes;
    // " 開始 " applies the choice to g and closes with 1, " 撤回 " with 2.
    void init_game(GameState& g, const std::filesystem::path& gameDir);

    // Shows the points and draws the pool blocks.
    void val_commander();
    // Shows the description of the selected scenario; startNow presses the
    // start button when a name is entered too.
    void sci(bool startNow);

    void SpeedButton1Click(QToolButton* sender);
    void Edit1Change();
    void BitBtn1Click();
    void BitBtn2Click();

    // The last entries as the dialog holds them: the points of each row and
    // the pool (the name is Edit1's text).
    const LastEntries& entries() const { return entries_; }

    QGroupBox* GroupBox1 = nullptr;  // "司令官の能力値"
    QGroupBox* GroupBox2 = nullptr;  // "シナリオ選択"
    int groupBox1Tag = 0;            // 1 when a name has been entered
    int groupBox2Tag = 0;            // 1 once a scenario has been selected
    QLineEdit* Edit1 = nullptr;
    QLabel *Label11 = nullptr, *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr;  // base values
    QLabel *Label1 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;      // bonuses
    QLabel* Label10 = nullptr;                                                              // the pool
    std::array<QToolButton*, 8> speedButtons{};  // SpeedButton1..4 give, SpeedButton5..8 take
    platform::PaintBox* PaintBox1 = nullptr;     // the portrait
    platform::PaintBox* PaintBox2 = nullptr;     // the pool blocks
    QListWidget* ListBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // " 開始 "
    QPushButton* BitBtn2 = nullptr;  // " 撤回 "

    QImage portrait, pool;

public slots:
    // Escape and the window's close box cancel like " 撤回 ".
    void reject() override;

private:
    void drawPool();
    void drawPortrait();
    void report(const Diagnostics& diag);

    GameState* g_ = nullptr;
    std::filesystem::path dir_;
    LastEntries entries_;
    std::vector<ScenarioEntry> scenarios_;  // by list position
};

}  // namespace qel::ui
