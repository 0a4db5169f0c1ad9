#pragma once
// The settings dialog: background music on or off and the game speed, in
// steps named by their multiple of the default speed.
// " 更新 " takes the values into the game and writes them to the settings
// file; " 撤回 " leaves everything as it was.
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <filesystem>

#include "state/GameState.h"

namespace qel::ui {

class SettingsDialog : public QDialog {
public:
    SettingsDialog(GameState& g, std::filesystem::path settingsFile, QWidget* parent = nullptr);

    void prepare();
    void applyClicked();
    void cancelClicked() { done(2); }
    // Esc answers as " 撤回 " does.
    void reject() override { cancelClicked(); }

    QGroupBox* soundGroup = nullptr;  // サウンド
    QCheckBox* musicCheck = nullptr;
    QGroupBox* speedGroup = nullptr;  // ゲームスピード
    QScrollBar* speedSlider = nullptr;  // the steps of kSpeedSteps, slowest on the left
    QLabel* speedLabel = nullptr;       // the speed as a multiple of the default
    QPushButton* applyButton = nullptr;  // 更新
    QPushButton* cancelButton = nullptr;  // 撤回

private:
    // The speed the dialog stands at: the game's own until the slider moves
    // (a speed from the settings file may lie between the steps).
    int chosenSpeed() const;
    void showSpeed();

    GameState& g_;
    bool speedMoved_ = false;
    std::filesystem::path file_;
};

}  // namespace qel::ui
