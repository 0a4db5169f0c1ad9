#pragma once
// The replay browser (リプレイ再生): the game's recordings, newest first, each
// with its date, operation, length and outcome; the selected one is checked
// (re-run headless from its start) and shown as verified or not. 再生 (or a
// double click) closes with 1 and the chosen file, 撤回 with 2.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>
#include <vector>

#include "flow/ReplayList.h"

namespace qel::ui {

class ReplayBrowserDialog : public QDialog {
public:
    explicit ReplayBrowserDialog(std::filesystem::path folder, QWidget* parent = nullptr);

    // Lists the folder's replays; the newest is selected (and checked).
    void prepare();
    // The selected row is checked once (a verification runs headless).
    void rowSelected();
    void playClicked();
    std::filesystem::path chosenFile() const { return chosen_; }
    const std::vector<ReplaySummary>& replays() const { return replays_; }

    QTableWidget* replayTable = nullptr;
    QLabel* emptyLabel = nullptr;  // shown when there is no replay
    QPushButton* playButton = nullptr;    // 再生
    QPushButton* cancelButton = nullptr;  // 撤回

private:
    void showRow(int row);

    std::filesystem::path folder_;
    std::vector<ReplaySummary> replays_;
    std::filesystem::path chosen_;
};

}  // namespace qel::ui
