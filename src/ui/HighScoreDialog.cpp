/*
 * Shows the high scores of one score file at a time, picked from a tree of (scenario, operation)
 * nodes. Each tree item carries its pair in two item-data roles. Changing the current item runs
 * treeClicked, which reads the pair back and passes it to showHighScores; that method reads the
 * file and fills rows 1–5 of the table. fillHighScoreTree mutes the tree's signals while it
 * rebuilds, then shows the chosen table once. A mark stored by setNewEntry is reapplied whenever
 * its own table is shown again.
 */
#include "ui/HighScoreDialog.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QLocale>

#include "flow/HighScores.h"
#include "platform/Platform.h"
#include "state/FilesIo.h"
#include "state/FilesSmall.h"
#include "ui/Widgets.h"
#include "view/GameText.h"

namespace qel::ui {

namespace {

// Column-0 data roles that carry a node's scenario and operation; treeClicked reads them back to
// choose the score file.
constexpr int kScenarioRole = Qt::UserRole;
constexpr int kOperationRole = Qt::UserRole + 1;

// Restores the cursor when the tree has been rebuilt, also on failure.
struct WaitCursor {
    // The override cursor is set for the object's lifetime, so an exception during the rebuild
    // still restores it when the stack unwinds.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Returns an item with no parent; it belongs to the tree once the caller adds it.
QTreeWidgetItem* nodeItem(const ScoreTreeNode& node) {
    auto* item = new QTreeWidgetItem(QStringList(view::toQString(node.text)));
    item->setData(0, kScenarioRole, node.scenario);
    item->setData(0, kOperationRole, node.operation);
    item->setSizeHint(0, QSize(0, 16));
    return item;
}

// Reuses a cell's item when there is one, so only the text changes. New cells are selectable but
// not editable, which lets setRangeSelected mark a row while the player cannot edit it.
void setCell(QTableWidget* grid, int row, int column, const QString& text) {
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, column, item);
    }
    item->setText(text);
}

}  // namespace

HighScoreDialog::HighScoreDialog(std::filesystem::path gameDir, QWidget* parent) : QDialog(parent), dir_(std::move(gameDir)) {
    setWindowTitle(QStringLiteral("ハイスコア"));
    scoreTreeView = new QTreeWidget(this);
    scoreTreeView->setGeometry(8, 8, 129, 109);
    scoreTreeView->setHeaderHidden(true);
    scoreTreeView->setColumnCount(1);
    scoreTreeView->setIndentation(12);

    // Six rows: the title row 0 plus five score rows.
    scoreTable = new QTableWidget(6, 4, this);
    scoreTable->horizontalHeader()->hide();
    scoreTable->verticalHeader()->hide();
    scoreTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scoreTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scoreTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Read-only: the player cannot select; the new entry is selected by code.
    scoreTable->setSelectionMode(QAbstractItemView::NoSelection);
    scoreTable->setFocusPolicy(Qt::NoFocus);
    scoreTable->setTextElideMode(Qt::ElideNone);
    // The date column is wider than the old 125 pixels: the long time format
    // of today's locales ends in a time-zone name.
    // The commander's column holds the longest name.
    const int widths[4] = {33, std::max(70, longestNameWidth(scoreTable->font()) + 8), 55, 165};
    const QString titles[4] = {QStringLiteral("順位"), QStringLiteral("司令官"), QStringLiteral("勝利得点"),
                               QString()};
    // Example: if the longest name is 90 pixels, the widths are 33, 98, 55 and 165, giving 3 + 351
    // = 354.
    int width = 3;  // three grid lines
    for (int c = 0; c < 4; ++c) {
        scoreTable->setColumnWidth(c, widths[c]);
        width += widths[c];
        setCell(scoreTable, 0, c, titles[c]);
        // Title cells lose Selectable, so no selection can ever include them.
        scoreTable->item(0, c)->setFlags(Qt::ItemIsEnabled);
        scoreTable->item(0, c)->setBackground(palette().color(QPalette::Button));
    }
    for (int r = 0; r < 6; ++r) scoreTable->setRowHeight(r, 17);
    const int frame = 2 * scoreTable->frameWidth();
    // Six 17-pixel rows plus 5 pixels of slack and both frame edges, so no scroll bar is needed.
    scoreTable->setGeometry(145, 8, width + frame, 6 * 17 + 5 + frame);

    okButton = new QPushButton(QStringLiteral(" 了解 "), this);
    // The table's right edge plus 8 pixels of margin. For example, a table 356 wide at x 145 has
    // right() 500, which gives 509 and centres the button at x 212.
    const int clientWidth = scoreTable->geometry().right() + 1 + 8;
    okButton->setGeometry((clientWidth - 84) / 2, scoreTable->geometry().bottom() + 1 + 8, 84, 26);
    setFixedSize(clientWidth, okButton->geometry().bottom() + 1 + 8);

    connect(okButton, &QPushButton::clicked, this, [this] { done(1); });
    // Keyboard navigation changes the current item too, so the arrow keys also switch the table.
    connect(scoreTreeView, &QTreeWidget::currentItemChanged, this, [this] { treeClicked(); });
}

void HighScoreDialog::fillHighScoreTree(int scenario, int operation) {
    WaitCursor wait;
    {
        // Without the blocker, clear() and setCurrentItem would each load a score file; the scope
        // ends before the single treeClicked call.
        const QSignalBlocker block(scoreTreeView);
        scoreTreeView->clear();
        QTreeWidgetItem* chosen = nullptr;
        for (const ScoreTreeNode& node : scoreTree(dir_)) {
            QTreeWidgetItem* item = nodeItem(node);
            scoreTreeView->addTopLevelItem(item);
            // Only two levels are searched. If several nodes match, the last one wins.
            if (node.scenario == scenario && node.operation == operation) chosen = item;
            for (const ScoreTreeNode& child : node.children) {
                QTreeWidgetItem* c = nodeItem(child);
                item->addChild(c);
                if (child.scenario == scenario && child.operation == operation) chosen = c;
            }
        }
        // Expands the parent so a chosen child is visible.
        if (chosen && chosen->parent()) chosen->parent()->setExpanded(true);
        // If the tree is empty, this stays null, nothing becomes current and treeClicked returns
        // at once.
        if (!chosen) chosen = scoreTreeView->topLevelItem(0);
        if (chosen) scoreTreeView->setCurrentItem(chosen);
    }
    treeClicked();
}

void HighScoreDialog::setNewEntry(int row, int scenario, int operation) {
    // Rows outside 1..5 are stored as -1, which means no mark; row 6, for example, becomes -1.
    newRow_ = (row >= 1 && row <= 5) ? row : -1;
    newScenario_ = scenario;
    newOperation_ = operation;
    // Shows the mark at once when a table is already on screen.
    if (scoreTreeView->currentItem()) treeClicked();
}

void HighScoreDialog::treeClicked() {
    const QTreeWidgetItem* item = scoreTreeView->currentItem();
    if (!item) return;
    showHighScores(item->data(0, kScenarioRole).toInt(), item->data(0, kOperationRole).toInt());
}

void HighScoreDialog::showHighScores(int scenario, int operation) {
    Problem error;
    auto table = readScoreFile(dir_ / scoreFileName(scenario, operation), &error);
    // When the file cannot be read, the message is shown and an empty table is displayed, so the
    // rows stay filled with valid text.
    if (!table) {
        platform::showMessage(
            this, windowTitle(),
            QStringLiteral("ハイスコアを読めませんでした。\n%1").arg(QString::fromStdString(error.text())));
        table = ScoreTable{};
    }
    const auto rows = scoreRows(*table);
    for (int r = 1; r <= 5; ++r) {
        // scoreRows is indexed from 0, so table row r shows element r - 1.
        const ScoreRowTexts& t = rows[static_cast<std::size_t>(r - 1)];
        setCell(scoreTable, r, 0, QString::fromStdString(t.rank));
        setCell(scoreTable, r, 1, QString::fromStdString(t.name));
        setCell(scoreTable, r, 2, QString::fromStdString(t.points));
        setCell(scoreTable, r, 3, QString::fromStdString(t.date));
    }
    // Clears the mark left from a previously shown table before the new one is checked.
    scoreTable->clearSelection();
    if (newRow_ > 0 && newScenario_ == scenario && newOperation_ == operation) {
        scoreTable->setRangeSelected(QTableWidgetSelectionRange(newRow_, 0, newRow_, 3), true);
    }
}

QString scoreDateText(const QDateTime& when) {
    // Builds the text with dateTimeText, passing true.
    return dateTimeText(when, true);
}

Text scoreDate(const QDateTime& when) {
    Text text;
    // Uses the locale form when it converts; otherwise the fixed numeric form is stored.
    if (view::fromQString(scoreDateText(when), text)) return text;
    view::fromQString(when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), text);
    return text;
}

}  // namespace qel::ui
