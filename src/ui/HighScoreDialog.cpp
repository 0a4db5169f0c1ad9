#include "ui/HighScoreDialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QLocale>

#include "flow/HighScores.h"
#include "platform/Platform.h"
#include "state/FilesIo.h"
#include "state/FilesSmall.h"
#include "view/GameText.h"

namespace qel::ui {

namespace {

constexpr int kScenarioRole = Qt::UserRole;
constexpr int kOperationRole = Qt::UserRole + 1;

// Restores the cursor when the tree has been rebuilt, also on failure.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QTreeWidgetItem* nodeItem(const ScoreTreeNode& node) {
    auto* item = new QTreeWidgetItem(QStringList(view::toQString(node.text)));
    item->setData(0, kScenarioRole, node.scenario);
    item->setData(0, kOperationRole, node.operation);
    item->setSizeHint(0, QSize(0, 16));
    return item;
}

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

TForm6::TForm6(std::filesystem::path gameDir, QWidget* parent) : QDialog(parent), dir_(std::move(gameDir)) {
    setWindowTitle(QStringLiteral("ハイスコア"));
    Outline1 = new QTreeWidget(this);
    Outline1->setGeometry(8, 8, 129, 109);
    Outline1->setHeaderHidden(true);
    Outline1->setColumnCount(1);
    Outline1->setIndentation(12);

    StringGrid1 = new QTableWidget(6, 4, this);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Read-only: the player cannot select; the new entry is selected by code.
    StringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    StringGrid1->setFocusPolicy(Qt::NoFocus);
    StringGrid1->setTextElideMode(Qt::ElideNone);
    // The date column is wider than the old 125 pixels: the long time format
    // of today's locales ends in a time-zone name.
    const int widths[4] = {33, 70, 55, 165};
    const QString titles[4] = {QStringLiteral("順位"), QStringLiteral("司令官"), QStringLiteral("勝利得点"),
                               QString()};
    int width = 3;  // three grid lines
    for (int c = 0; c < 4; ++c) {
        StringGrid1->setColumnWidth(c, widths[c]);
        width += widths[c];
        setCell(StringGrid1, 0, c, titles[c]);
        StringGrid1->item(0, c)->setFlags(Qt::ItemIsEnabled);
        StringGrid1->item(0, c)->setBackground(palette().color(QPalette::Button));
    }
    for (int r = 0; r < 6; ++r) StringGrid1->setRowHeight(r, 17);
    const int frame = 2 * StringGrid1->frameWidth();
    StringGrid1->setGeometry(145, 8, width + frame, 6 * 17 + 5 + frame);

    BitBtn1 = new QPushButton(QStringLiteral(" 了解 "), this);
    const int clientWidth = StringGrid1->geometry().right() + 1 + 8;
    BitBtn1->setGeometry((clientWidth - 84) / 2, StringGrid1->geometry().bottom() + 1 + 8, 84, 26);
    setFixedSize(clientWidth, BitBtn1->geometry().bottom() + 1 + 8);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(1); });
    connect(Outline1, &QTreeWidget::currentItemChanged, this, [this] { Outline1Click(); });
}

void TForm6::fillHighScoreTree(int scenario, int operation) {
    WaitCursor wait;
    {
        const QSignalBlocker block(Outline1);
        Outline1->clear();
        QTreeWidgetItem* chosen = nullptr;
        for (const ScoreTreeNode& node : scoreTree(dir_)) {
            QTreeWidgetItem* item = nodeItem(node);
            Outline1->addTopLevelItem(item);
            if (node.scenario == scenario && node.operation == operation) chosen = item;
            for (const ScoreTreeNode& child : node.children) {
                QTreeWidgetItem* c = nodeItem(child);
                item->addChild(c);
                if (child.scenario == scenario && child.operation == operation) chosen = c;
            }
        }
        if (chosen && chosen->parent()) chosen->parent()->setExpanded(true);
        if (!chosen) chosen = Outline1->topLevelItem(0);
        if (chosen) Outline1->setCurrentItem(chosen);
    }
    Outline1Click();
}

void TForm6::setNewEntry(int row, int scenario, int operation) {
    newRow_ = (row >= 1 && row <= 5) ? row : -1;
    newScenario_ = scenario;
    newOperation_ = operation;
    if (Outline1->currentItem()) Outline1Click();
}

void TForm6::Outline1Click() {
    const QTreeWidgetItem* item = Outline1->currentItem();
    if (!item) return;
    showHighScores(item->data(0, kScenarioRole).toInt(), item->data(0, kOperationRole).toInt());
}

void TForm6::showHighScores(int scenario, int operation) {
    std::string error;
    auto table = readScoreFile(dir_ / scoreFileName(scenario, operation), &error);
    if (!table) {
        platform::showMessage(
            this, windowTitle(),
            QStringLiteral("ハイスコアを読めませんでした。\n%1").arg(QString::fromStdString(error)));
        table = ScoreTable{};
    }
    const auto rows = scoreRows(*table);
    for (int r = 1; r <= 5; ++r) {
        const ScoreRowTexts& t = rows[static_cast<std::size_t>(r - 1)];
        setCell(StringGrid1, r, 0, QString::fromStdString(t.rank));
        setCell(StringGrid1, r, 1, QString::fromStdString(t.name));
        setCell(StringGrid1, r, 2, QString::fromStdString(t.points));
        setCell(StringGrid1, r, 3, QString::fromStdString(t.date));
    }
    StringGrid1->clearSelection();
    if (newRow_ > 0 && newScenario_ == scenario && newOperation_ == operation) {
        StringGrid1->setRangeSelected(QTableWidgetSelectionRange(newRow_, 0, newRow_, 3), true);
    }
}

QString scoreDateText(const QDateTime& when) {
    const QLocale locale;
    QString text = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() != QTime(0, 0)) text += ' ' + locale.toString(when.time(), QLocale::LongFormat);
    return text;
}

Text scoreDate(const QDateTime& when) {
    Text text;
    if (view::fromQString(scoreDateText(when), text)) return text;
    view::fromQString(when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), text);
    return text;
}

}  // namespace qel::ui
