/*
 * Builds a five-column replay table with an empty-folder note and play and cancel buttons, and
 * wires them to selection, play and close. prepare() must run before showing: it fills replays_
 * from listReplays(folder_) and writes one table row per entry, so table row r always describes
 * replays_[r]. Selecting a readable, unchecked row runs verifyReplayFile on that entry once and
 * redraws its row. Play, or a double click on a readable row, stores the file in chosen_ and
 * closes with 1; cancel closes with 2.
 */
#include "ui/ReplayBrowserDialog.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>

#include "ui/Widgets.h"

namespace qel::ui {

namespace {

// Columns is the count of the others (5); it sizes both the table and the width array.
enum Column { DateColumn, OperationColumn, LengthColumn, OutcomeColumn, CheckColumn, Columns };

// Cells are enabled and selectable but carry no editable flag.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

ReplayBrowserDialog::ReplayBrowserDialog(std::filesystem::path folder, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)) {
    setObjectName(QStringLiteral("ReplayBrowserDialog"));
    setWindowTitle(QStringLiteral("リプレイ再生"));
    replayTable = new QTableWidget(0, Columns, this);
    replayTable->setObjectName(QStringLiteral("replayTable"));
    replayTable->setHorizontalHeaderLabels({QStringLiteral("日時"), QStringLiteral("作戦"), QStringLiteral("長さ"),
                                            QStringLiteral("結果"), QStringLiteral("検証")});
    replayTable->verticalHeader()->hide();
    replayTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    replayTable->setSelectionMode(QAbstractItemView::SingleSelection);
    replayTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    replayTable->setWordWrap(false);
    const int widths[Columns] = {140, 200, 70, 60, 70};
    // Start from the frame on both sides plus a vertical scroll bar, so the 540 pixels of columns
    // (140+200+70+60+70) fit without a horizontal scroll bar.
    int width = 2 * replayTable->frameWidth() + replayTable->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; c < Columns; ++c) {
        replayTable->setColumnWidth(c, widths[c]);
        width += widths[c];
    }
    // The table ends at y 248, leaving an 8-pixel gap above the buttons at y 256.
    replayTable->setGeometry(8, 8, width, 240);
    emptyLabel = lineLabel(this, QStringLiteral("リプレイはまだありません。作戦を戦うと記録されます。"), 16, 40,
                           width - 16);
    emptyLabel->hide();
    playButton = new QPushButton(QStringLiteral(" 再生 "), this);
    cancelButton = new QPushButton(QStringLiteral(" 撤回 "), this);
    // geometry().right() is x+width-1, so right is 8+width. Cancel sits flush with it, play 8
    // pixels to its left at right-176, and the dialog keeps an 8-pixel margin: width right+8,
    // height 290.
    const int right = replayTable->geometry().right() + 1;
    cancelButton->setGeometry(right - 84, 256, 84, 26);
    playButton->setGeometry(right - 2 * 84 - 8, 256, 84, 26);
    playButton->setDefault(true);
    cancelButton->setAutoDefault(false);
    setFixedSize(right + 8, 256 + 26 + 8);
    connect(replayTable, &QTableWidget::itemSelectionChanged, this, [this] { rowSelected(); });
    connect(replayTable, &QTableWidget::cellDoubleClicked, this, [this] { playClicked(); });
    connect(playButton, &QPushButton::clicked, this, [this] { playClicked(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { done(2); });
}

void ReplayBrowserDialog::prepare() {
    replays_ = listReplays(folder_);
    // Blocks itemSelectionChanged while rows are replaced and row 0 selected, so rowSelected runs
    // only through the explicit call below.
    const QSignalBlocker quiet(replayTable);
    replayTable->setRowCount(static_cast<int>(replays_.size()));
    for (int r = 0; r < static_cast<int>(replays_.size()); ++r) showRow(r);
    emptyLabel->setVisible(replays_.empty());
    // Stays disabled when the list is empty; otherwise rowSelected decides.
    playButton->setEnabled(false);
    if (!replays_.empty()) {
        replayTable->selectRow(0);
        rowSelected();
    }
}

void ReplayBrowserDialog::showRow(int row) {
    const ReplaySummary& s = replays_[static_cast<std::size_t>(row)];
    // The date column comes from the file's modification time, not from the replay itself.
    const QFileInfo info(QString::fromStdString(s.file.string()));
    replayTable->setItem(row, DateColumn, cell(dateTimeText(info.lastModified())));
    // An unreadable file gets a fixed label with its problem as tooltip and blank remaining cells,
    // so no stale text survives from an earlier fill.
    if (!s.readable) {
        replayTable->setItem(row, OperationColumn, cell(QStringLiteral("再生できないファイル")));
        replayTable->item(row, OperationColumn)->setToolTip(QString::fromStdString(s.problem));
        for (int c : {LengthColumn, OutcomeColumn, CheckColumn}) replayTable->setItem(row, c, cell(QString()));
        return;
    }
    const QString title = QString::fromStdString(s.scenarioTitle).trimmed();
    // A blank or whitespace-only title falls back to the scenario number.
    replayTable->setItem(row, OperationColumn,
                         cell((title.isEmpty() ? QStringLiteral("シナリオ%1").arg(s.scenario) : title) +
                              QStringLiteral("  作戦%1").arg(s.operation)));
    replayTable->item(row, OperationColumn)->setToolTip(QString::fromStdString(s.file.filename().string()));
    replayTable->setItem(row, LengthColumn, cell(QString::fromStdString(replayLengthText(s.ticks))));
    QString outcome = s.decided ? QStringLiteral("決着") : QStringLiteral("中断");
    // Win or loss is shown only after a check, and only for winner 0 or 1; a decided but unchecked
    // replay stays 決着, as does a checked one with any other winner.
    if (s.checked && s.decided && s.winner == 0) outcome = QStringLiteral("勝利");
    if (s.checked && s.decided && s.winner == 1) outcome = QStringLiteral("敗北");
    replayTable->setItem(row, OutcomeColumn, cell(outcome));
    replayTable->setItem(row, CheckColumn,
                         cell(!s.checked ? QStringLiteral("未検証")
                                         : s.verified ? QStringLiteral("一致") : QStringLiteral("不一致")));
}

void ReplayBrowserDialog::rowSelected() {
    // currentRow is -1 with nothing selected, which disables play.
    const int row = replayTable->currentRow();
    const bool valid = row >= 0 && row < static_cast<int>(replays_.size());
    playButton->setEnabled(valid && replays_[static_cast<std::size_t>(row)].readable);
    if (!valid) return;
    ReplaySummary& s = replays_[static_cast<std::size_t>(row)];
    // Unreadable rows and rows already flagged as checked are not verified again.
    if (!s.readable || s.checked) return;
    {
        BusyCursor busy;
        verifyReplayFile(s);
    }
    // showRow replaces the row's items and selectRow would re-emit the selection signal,
    // re-entering this method; the blocker prevents that.
    const QSignalBlocker quiet(replayTable);
    showRow(row);
    replayTable->selectRow(row);
}

void ReplayBrowserDialog::playClicked() {
    const int row = replayTable->currentRow();
    // A double click reaches here even on an unreadable row, where play is disabled, so the row is
    // checked again.
    if (row < 0 || row >= static_cast<int>(replays_.size()) || !replays_[static_cast<std::size_t>(row)].readable)
        return;
    chosen_ = replays_[static_cast<std::size_t>(row)].file;
    done(1);
}

}  // namespace qel::ui
