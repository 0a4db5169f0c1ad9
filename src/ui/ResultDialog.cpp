/*
 * Hosts five message pages in one dialog, each a frame at 0,0 built hidden and disabled in the
 * constructor. prepare() hides every page, fills the one for the requested kind from the game
 * state, sizes the dialog to it and gives its main button the default. On the won page,
 * resultCommanders_ holds own-roster indices in list order; the list's current-row signal feeds
 * them to showCommanderGrowth, which reads the kept g_ and info_, as does the high-score button.
 * Buttons close with 1, 2 or kRetryAnswer, and reject maps Escape onto 1 or 2.
 */
#include "ui/ResultDialog.h"

#include <QHeaderView>
#include <QStyle>
#include <algorithm>

#include "platform/Platform.h"
#include "ui/HighScoreDialog.h"
#include "ui/InfoPanel.h"
#include "ui/Widgets.h"
#include "view/GameText.h"
#include "view/Icons.h"

namespace qel::ui {

namespace {

// Every button starts at 84 by 26; the retry button is widened afterwards.
QPushButton* button(QWidget* parent, const QString& text, int x, int y) {
    auto* b = new QPushButton(text, parent);
    b->setGeometry(x, y, 84, 26);
    return b;
}

// Hidden and disabled, a page's buttons cannot take focus or answer keys until prepare enables it.
QFrame* panel(QWidget* parent, int w, int h) {
    auto* p = new QFrame(parent);
    p->setGeometry(0, 0, w, h);
    p->hide();
    p->setEnabled(false);
    return p;
}

// Headers are hidden because the title row and column are ordinary cells written by fillLossGrid.
QTableWidget* lossGridWidget(QWidget* parent) {
    auto* grid = new QTableWidget(4, 5, parent);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    // The cells are small: a smaller face and no padding keep "損失率(%)"
    // whole in its 60 pixels.
    QFont small = grid->font();
    small.setPixelSize(11);
    grid->setFont(small);
    grid->setTextElideMode(Qt::ElideNone);
    grid->setStyleSheet(QStringLiteral("QTableWidget::item { padding: 0px; }"));
    return grid;
}

}  // namespace

void fillLossGrid(QTableWidget* grid, const LossGrid& numbers) {
    // Row and column counts are set again so the fill holds even if a grid was resized elsewhere.
    grid->setRowCount(4);
    grid->setColumnCount(5);
    const QString columns[5] = {QString(), QStringLiteral("艦艇"), QStringLiteral("砲台"),
                                QStringLiteral("敵艦艇"), QStringLiteral("敵砲台")};
    const QString rows[4] = {QString(), QStringLiteral("動員数"), QStringLiteral("損失数"),
                             QStringLiteral("損失率(%)")};
    // Row 0 has no values; its null pointer is never read because the r == 0 branch is taken
    // first. Cell (r, c) reads element c-1, so cell (2, 3) shows numbers.lost[2], the enemy-ships
    // count.
    const std::array<int, 4>* values[4] = {nullptr, &numbers.mobilised, &numbers.lost, &numbers.rates};
    const QBrush fixed = grid->palette().color(QPalette::Button);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 5; ++c) {
            QString text;
            if (r == 0) {
                text = columns[c];
            } else if (c == 0) {
                text = rows[r];
            } else {
                text = QString::number((*values[r])[static_cast<std::size_t>(c - 1)]);
            }
            auto* item = new QTableWidgetItem(text);
            // Enabled only, not selectable, so clicks leave no highlight.
            item->setFlags(Qt::ItemIsEnabled);
            item->setTextAlignment((r == 0 || c == 0) ? Qt::Alignment(Qt::AlignCenter)
                                                      : Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            // Title cells take the palette's button colour to read as fixed headers.
            if (r == 0 || c == 0) item->setBackground(fixed);
            grid->setItem(r, c, item);
        }
        grid->setRowHeight(r, 17);
    }
    grid->setColumnWidth(0, 60);
    for (int c = 1; c < 5; ++c) grid->setColumnWidth(c, 48);
    const int frame = 2 * grid->frameWidth();
    // Width is 60 + 4·48 + 4 = 256 pixels plus both frames; height 4·17 + 3 = 71 plus both frames.
    const int width = 60 + 4 * 48 + 4 + frame, height = 4 * 17 + 3 + frame;
    const QWidget* box = grid->parentWidget();
    // Centres the grid in its group horizontally; the y given by the earlier move(0, 22) is kept.
    grid->setGeometry(box ? (box->width() - width) / 2 : 0, grid->y(), width, height);
    grid->clearSelection();
}

ResultDialog::ResultDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("確認"));

    // Kind 1: the opening of an operation.
    openingPage = panel(this, 249, 169);
    auto* victory = new QGroupBox(QStringLiteral("勝利条件"), openingPage);
    victory->setGeometry(8, 4, 233, 124);
    ownConditionTitle = lineLabel(victory, QStringLiteral("自軍  :"), 8, 20, 48);
    ownConditionLabel = lineLabel(victory, QString(), 56, 20, 170);
    enemyConditionTitle = lineLabel(victory, QStringLiteral("敵軍  :"), 8, 70, 48);
    enemyConditionLabel = lineLabel(victory, QString(), 56, 70, 170);
    // Conditions wrap inside 170 by 48 pixels, top-aligned like their titles.
    for (QLabel* l : {ownConditionLabel, enemyConditionLabel}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->resize(170, 48);
    }
    ownConditionTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    enemyConditionTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Centred: (249 - 84) / 2 = 82.
    openingOkButton = button(openingPage, QStringLiteral(" 了解 "), (249 - 84) / 2, 136);

    // Kind 2: a won operation.
    wonPage = panel(this, 289, 321);
    pointsGroup = new QGroupBox(QStringLiteral("勝利得点"), wonPage);
    pointsGroup->setGeometry(8, 4, 273, 50);
    pointsLabel = lineLabel(pointsGroup, QString(), 12, 22, 120);
    highScoreButton = new QPushButton(QStringLiteral(" ハイスコア表示 "), pointsGroup);
    highScoreButton->setGeometry(140, 18, 124, 26);
    // Return always means " 了解 ", even after the table has been looked at.
    highScoreButton->setAutoDefault(false);
    lossGroup1 = new QGroupBox(QStringLiteral("損失"), wonPage);
    lossGroup1->setGeometry(8, 58, 273, 104);
    wonLossGrid = lossGridWidget(lossGroup1);
    wonLossGrid->move(0, 22);
    growthGroup = new QGroupBox(QStringLiteral("能力値上昇"), wonPage);
    growthGroup->setGeometry(8, 166, 273, 118);
    growthCommanderTitle = lineLabel(growthGroup, QStringLiteral("司令官"), 8, 20, 44);
    growthCommanderName = lineLabel(growthGroup, QString(), 54, 20, 120);
    const QString names[4] = {QStringLiteral("統率力"), QStringLiteral("攻撃力"), QStringLiteral("防御力"),
                              QStringLiteral("機動力")};
    // Four stat rows at y 42, 60, 78 and 96, each reading name, before, "+", gain.
    for (std::size_t i = 0; i < 4; ++i) {
        const int y = 42 + static_cast<int>(i) * 18;
        growthNames[i] = lineLabel(growthGroup, names[i], 46, y, 44);
        growthBefore[i] = lineLabel(growthGroup, QString(), 90, y, 28, Qt::AlignRight);
        lineLabel(growthGroup, QStringLiteral("+"), 120, y, 10, Qt::AlignHCenter);
        growthGain[i] = lineLabel(growthGroup, QString(), 130, y, 18, Qt::AlignRight);
        growthGain[i]->setStyleSheet(QStringLiteral("color: maroon"));
    }
    // The paint box draws from a pointer to the member image, so icon must stay alive and in place
    // as long as the dialog; it starts as a plain button-coloured square.
    growthIcon = new platform::PaintBox(growthGroup);
    growthIcon->setGeometry(8, 44, 32, 32);
    icon = QImage(32, 32, QImage::Format_RGB32);
    icon.fill(palette().color(QPalette::Button));
    growthIcon->image = &icon;
    commanderList = new QListWidget(growthGroup);
    // The list and the name above the rows hold the longest name; the page
    // grows with them.
    const int nameWidth = longestNameWidth(commanderList->font());
    // The list fits the longest name plus its frames, 8 pixels and a vertical scroll bar.
    const int listWidth = nameWidth + 2 * commanderList->frameWidth() + 8 +
                          commanderList->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    commanderList->setGeometry(156, 20, listWidth, 90);
    growthCommanderName->resize(std::max(growthCommanderName->width(), longestNameWidth(growthCommanderName->font()) + 4),
                                growthCommanderName->height());
    // The groups keep 273 unless the list at x 156 plus an 8-pixel margin needs more; a 140-pixel
    // list gives 304, and the page becomes 320.
    const int groupWidth = std::max(273, 156 + listWidth + 8);
    for (QGroupBox* group : {pointsGroup, lossGroup1, growthGroup}) group->resize(groupWidth, group->height());
    wonPage->resize(groupWidth + 16, wonPage->height());
    // y 0 is provisional: prepare places the button under whichever group is visible.
    wonOkButton = button(wonPage, QStringLiteral(" 了解 "), (wonPage->width() - 84) / 2, 0);

    // Kind 3: a lost operation.
    lostPage = panel(this, 289, 153);
    lossGroup2 = new QGroupBox(QStringLiteral("損失"), lostPage);
    lossGroup2->setGeometry(8, 4, 273, 104);
    lostLossGrid = lossGridWidget(lossGroup2);
    lostLossGrid->move(0, 22);
    // Centred at 102 until prepare moves it; the retry button sits at 289 - 12 - 116 = 161 once
    // widened to 116.
    lostOkButton = button(lostPage, QStringLiteral(" 了解 "), (289 - 84) / 2, 119);
    lostRetryButton = button(lostPage, QStringLiteral(" 作戦をやり直す "), 289 - 12 - 116, 119);
    lostRetryButton->setObjectName(QStringLiteral("retryButton"));
    lostRetryButton->resize(116, 26);

    // Kinds 4 and 5: a line and one or two buttons.
    resumePage = panel(this, 201, 89);
    resumeLabel = lineLabel(resumePage, QString(), 0, 16, 201, Qt::AlignHCenter);
    resumeOkButton = button(resumePage, QStringLiteral(" 了解 "), (201 - 84) / 2, 52);
    quitPage = panel(this, 201, 89);
    quitLabel = lineLabel(quitPage, QString(), 0, 16, 201, Qt::AlignHCenter);
    // Two buttons: 了解 at the left at x 12, 撤回 at the right at x 105.
    quitOkButton = button(quitPage, QStringLiteral(" 了解 "), 12, 52);
    quitCancelButton = button(quitPage, QStringLiteral(" 撤回 "), 201 - 12 - 84, 52);

    // Every 了解 answers 1; only 撤回 (2) and retry (kRetryAnswer) differ.
    for (QPushButton* b : {openingOkButton, wonOkButton, lostOkButton, resumeOkButton, quitOkButton})
        connect(b, &QPushButton::clicked, this, [this] { done(1); });
    connect(quitCancelButton, &QPushButton::clicked, this, [this] { done(2); });
    connect(lostRetryButton, &QPushButton::clicked, this, [this] { done(kRetryAnswer); });
    connect(highScoreButton, &QPushButton::clicked, this, [this] { highScoreClicked(); });
    // Changing the current commander refreshes the growth rows and icon.
    connect(commanderList, &QListWidget::currentRowChanged, this, [this] { commanderListClicked(); });
}

void ResultDialog::prepare(ResultKind kind, GameState& g, const ResultInfo& info) {
    // Only a pointer is kept, so the game state must outlive the dialog's use of it.
    g_ = &g;
    info_ = info;
    kind_ = kind;
    // Clears whichever page an earlier prepare showed.
    for (QFrame* p : {openingPage, wonPage, lostPage, resumePage, quitPage}) {
        p->hide();
        p->setEnabled(false);
    }
    // Kinds 4 and 5 keep this generic title; the others replace it below.
    setWindowTitle(QStringLiteral("確認"));
    QFrame* shown = nullptr;
    QPushButton* answer = nullptr;
    switch (kind) {
        case ResultKind::Opening:
            setWindowTitle(QStringLiteral("作戦開始"));
            ownConditionLabel->setText(view::toQString(victoryText(g, 0)));
            enemyConditionLabel->setText(view::toQString(victoryText(g, 1)));
            shown = openingPage;
            answer = openingOkButton;
            break;
        case ResultKind::Won: {
            setWindowTitle(QStringLiteral("作戦成功"));
            fillLossGrid(wonLossGrid, lossGrid(g));
            pointsLabel->setText(QString::number(info.points) + QStringLiteral(" points "));
            {
                // Suppresses currentRowChanged while the list is cleared and refilled, so
                // commanderListClicked never pairs a row with a half-built resultCommanders_.
                const QSignalBlocker block(commanderList);
                commanderList->clear();
                resultCommanders_ = qel::resultCommanders(g);
                for (int j : resultCommanders_)
                    commanderList->addItem(view::toQString(g.roster[0][static_cast<std::size_t>(j)].name));
            }
            // The growth group only where there is growth to show: never for
            // a scenario of a single operation, nor without a commander (no
            // row to select).
            const bool growth = showGrowth(g);
            growthGroup->setVisible(growth);
            // Outside the blocker: after clear() the current row is -1, so setting row 0 emits and
            // shows the first commander's growth.
            if (!resultCommanders_.empty()) commanderList->setCurrentRow(0);
            const QGroupBox* above = growth ? growthGroup : lossGroup1;
            // The button goes 8 pixels below the lower visible group. With growth shown, the group
            // ends at pixel 283, the button sits at 291 and ends at 316, and the page becomes 325
            // high.
            wonOkButton->move(wonOkButton->x(), above->geometry().bottom() + 1 + 7);
            wonPage->resize(wonPage->width(), wonOkButton->geometry().bottom() + 1 + 8);
            shown = wonPage;
            answer = wonOkButton;
            break;
        }
        case ResultKind::Lost:
            setWindowTitle(QStringLiteral("作戦失敗"));
            fillLossGrid(lostLossGrid, lossGrid(g));
            // With the retry beside it, 了解 moves to the left.
            lostRetryButton->setVisible(info.canRetry);
            // With retry shown, 了解 moves to x 28; otherwise it is centred at 102.
            lostOkButton->move(info.canRetry ? 12 + 16 : (289 - 84) / 2, lostOkButton->y());
            shown = lostPage;
            answer = lostOkButton;
            break;
        case ResultKind::Resumed:
            resumeLabel->setText(QStringLiteral("作戦を再開します。"));
            shown = resumePage;
            answer = resumeOkButton;
            break;
        case ResultKind::QuitQuestion:
            quitLabel->setText(QStringLiteral("終了しますか？"));
            shown = quitPage;
            answer = quitOkButton;
            break;
        // An unknown kind leaves every page hidden and the size unchanged.
        default:
            return;
    }
    shown->setEnabled(true);
    shown->show();
    // The dialog takes exactly the shown page's size, so pages of different sizes share one
    // window.
    setFixedSize(shown->size());
    answer->setDefault(true);
    answer->setFocus();
}

void ResultDialog::showCommanderGrowth(int index) {
    // Valid indices are 1 through kRosterSize into the own roster, roster[0]; 0 and anything
    // larger are ignored.
    if (!g_ || index < 1 || index > kRosterSize) return;
    const CommanderRecord& r = g_->roster[0][static_cast<std::size_t>(index)];
    growthCommanderName->setText(view::toQString(r.name));
    const auto rows = growthRows(*g_, index);
    for (std::size_t i = 0; i < 4; ++i) {
        growthBefore[i]->setText(QString::number(rows[i].before));
        growthGain[i]->setText(QString::number(rows[i].gain));
    }
    // The icon is refilled with the button colour before drawing, so nothing of the previous
    // commander's icon remains.
    const QRgb face = palette().color(QPalette::Button).rgb();
    icon.fill(face);
    view::drawUnitIcon(0, 0, icon, info_.gameDir, face);
    growthIcon->update();
}

void ResultDialog::commanderListClicked() {
    const int row = commanderList->currentRow();
    // List rows map through resultCommanders_ to roster indices; -1 (no current row) is ignored.
    if (row < 0 || row >= static_cast<int>(resultCommanders_.size())) return;
    showCommanderGrowth(resultCommanders_[static_cast<std::size_t>(row)]);
}

void ResultDialog::highScoreClicked() {
    if (!g_) return;
    // A stack dialog shown modally, marking info_.highScoreRow as the new entry for the kept
    // scenario and operation.
    HighScoreDialog scores(info_.gameDir, this);
    scores.setNewEntry(info_.highScoreRow, g_->scenario, g_->operation);
    scores.fillHighScoreTree(g_->scenario, g_->operation);
    platform::showModal(scores);
}

void ResultDialog::reject() {
    // Only the quit question answers 2 on Escape or close; every other kind answers 1.
    done(kind_ == ResultKind::QuitQuestion ? 2 : 1);
}

}  // namespace qel::ui
