#pragma once
// The settings dialog: background music on or off and the game speed.
// " 更新 " takes the values into the game and writes them to the settings
// file; " 撤回 " leaves everything as it was.
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollBar>
#include <filesystem>

#include "state/GameState.h"

namespace qel::ui {

class TForm10 : public QDialog {
public:
    TForm10(GameState& g, std::filesystem::path settingsFile, QWidget* parent = nullptr);

    void option_ini();
    void BitBtn1Click();
    void BitBtn2Click() { done(2); }
    // Esc answers as " 撤回 " does.
    void reject() override { BitBtn2Click(); }

    QGroupBox* GroupBox1 = nullptr;  // サウンド
    QCheckBox* CheckBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;  // ゲームスピード
    QScrollBar* ScrollBar1 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // 更新
    QPushButton* BitBtn2 = nullptr;  // 撤回

private:
    GameState& g_;
    std::filesystem::path file_;
};

}  // namespace qel::ui
