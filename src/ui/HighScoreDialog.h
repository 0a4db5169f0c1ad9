#pragma once
// The high-score dialog: the tree of scenarios and operations that have
// score files and the table of the chosen one, with a new entry marked.
#include <QDateTime>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <filesystem>

#include "state/Text.h"

namespace qel::ui {

class HighScoreDialog : public QDialog {
    Q_OBJECT
public:
    explicit HighScoreDialog(std::filesystem::path gameDir, QWidget* parent = nullptr);

    // Rebuilds the tree from the score files and selects the node of
    // (scenario, operation); (-1, -1) or a node that does not exist selects
    // the first node. Then shows the selected node's table.
    void fillHighScoreTree(int scenario, int operation);
    // Marks row 1..5 of (scenario, operation) as the new entry (-1: none);
    // the mark shows whenever that table is shown.
    void setNewEntry(int row, int scenario, int operation);
    // Shows the table of one score file.
    void showHighScores(int scenario, int operation);
    void treeClicked();

    int newRow() const { return newRow_; }

    QTreeWidget* scoreTreeView = nullptr;
    QTableWidget* scoreTable = nullptr;  // row 0 holds the column titles
    QPushButton* okButton = nullptr;       // " 了解 "

private:
    std::filesystem::path dir_;
    int newRow_ = -1, newScenario_ = -1, newOperation_ = -1;
};

// The date of a score entry in the game's form (2026/12/13 8:25:45; the time
// left out when it is exactly midnight), whatever the system's locale.
QString scoreDateText(const QDateTime& when);
// The same as the score file stores it; a text Shift-JIS cannot hold (a
// locale's time-zone name) falls back to "yyyy/MM/dd HH:mm:ss".
Text scoreDate(const QDateTime& when);

}  // namespace qel::ui
