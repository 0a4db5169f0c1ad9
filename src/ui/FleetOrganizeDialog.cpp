/*
 * Runs the split/merge dialog for one own fleet. Two stacked pages are switched by a tab bar
 * beneath them, and the execute and cancel buttons sit to their right. The caller runs prepare
 * before showing the dialog; it fixes the fleet slot, refills both lists from the core's candidate
 * functions and resets every choice to -1. Picking a row records the choice, gives that page's
 * ship scroll bar the core's maximum and enables execute, while the scroll bars only echo their
 * value into a label. Execute builds a split or merge order from the shown page and closes with 1
 * only if the order is accepted; cancel and Esc close with 2.
 */
#include "ui/FleetOrganizeDialog.h"

#include <QStyle>
#include <algorithm>

#include "platform/Platform.h"
#include "sim/Organize.h"
#include "ui/Widgets.h"
#include "view/GameText.h"
#include "view/Icons.h"

namespace qel::ui {

using view::toQString;

namespace {

// Every caption made here is 16 pixels high, and w defaults to 60 for the short field names.
QLabel* label(QWidget* parent, const QString& text, int x, int y, int w = 60) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 16);
    return l;
}

// A list of names as wide as the longest name with its scroll bar.
void fitNames(QListWidget* list) {
    // The width needed is longestNameWidth for the list's font, plus the frame on both sides, 8
    // more pixels and the style's scroll bar extent; with a 1-pixel frame and a 16-pixel bar that
    // comes to the name width plus 26.
    const int w = longestNameWidth(list->font()) + 2 * list->frameWidth() + 8 +
                  list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // std::max only ever widens: a list already wider than needed keeps its width, and the height
    // is never changed.
    list->resize(std::max(list->width(), w), list->height());
}

}  // namespace

FleetOrganizeDialog::FleetOrganizeDialog(GameState& g, std::filesystem::path dir, QWidget* parent)
    : QDialog(parent), g_(g), dir_(std::move(dir)) {
    setObjectName(QStringLiteral("FleetOrganizeDialog"));
    // The stacked pages and the tab bar are separate widgets, and pageChanged keeps their indexes
    // in step.
    pages = new QStackedWidget(this);
    pages->setGeometry(0, 0, 289, 180);

    // Page 1: split.
    auto* page1 = new QWidget;
    auto* split = new QGroupBox(QStringLiteral("艦隊分割"), page1);
    split->setGeometry(4, 4, 281, 172);
    label(split, QStringLiteral("新艦隊名"), 8, 20);
    newFleetNameLabel = label(split, QString(), 72, 20, 140);
    label(split, QStringLiteral("艦艇数"), 8, 42);
    splitShipsLabel = label(split, QString(), 72, 42, 36);
    splitShipsBar = new QScrollBar(Qt::Horizontal, split);
    splitShipsBar->setGeometry(110, 42, 120, 16);
    splitShipsBar->setPageStep(10);
    label(split, QStringLiteral("司令官"), 8, 64);
    splitCommanderLabel = label(split, QString(), 72, 64, 160);
    splitIconView = new platform::PaintBox(split);
    splitIconView->setGeometry(240, 16, 32, 32);
    label(split, QStringLiteral("司令官候補"), 8, 86, 100);
    candidateList = new QListWidget(split);
    candidateList->setObjectName(QStringLiteral("candidateList"));
    candidateList->setGeometry(8, 104, 130, 62);
    // fitNames runs after setGeometry, so the 130 pixels set there are the smallest width the list
    // can end up with.
    fitNames(candidateList);
    label(split, QStringLiteral("統率力"), 150, 104, 48);
    candidateLeadershipLabel = label(split, QString(), 204, 104, 60);
    label(split, QStringLiteral("攻撃力"), 150, 120, 48);
    candidateAttackLabel = label(split, QString(), 204, 120, 60);
    label(split, QStringLiteral("防御力"), 150, 136, 48);
    candidateDefenceLabel = label(split, QString(), 204, 136, 60);
    label(split, QStringLiteral("機動力"), 150, 152, 48);
    candidateMobilityLabel = label(split, QString(), 204, 152, 60);
    pages->addWidget(page1);

    // Page 2: merge.
    auto* page2 = new QWidget;
    auto* merge = new QGroupBox(QStringLiteral("艦隊合流"), page2);
    merge->setGeometry(4, 4, 281, 172);
    label(merge, QStringLiteral("合流艦艇数 "), 8, 20, 72);
    mergeShipsLabel = label(merge, QString(), 82, 20, 30);
    mergeShipsBar = new QScrollBar(Qt::Horizontal, merge);
    mergeShipsBar->setGeometry(114, 20, 116, 16);
    mergeShipsBar->setPageStep(10);
    label(merge, QStringLiteral("合流艦隊"), 8, 42, 72);
    mergeFleetLabel = label(merge, QString(), 82, 42, 150);
    mergeIconView = new platform::PaintBox(merge);
    mergeIconView->setGeometry(240, 16, 32, 32);
    label(merge, QStringLiteral("合流可能艦隊"), 8, 66, 100);
    fleetList = new QListWidget(merge);
    fleetList->setObjectName(QStringLiteral("fleetList"));
    fleetList->setGeometry(8, 84, 130, 82);
    fitNames(fleetList);
    pages->addWidget(page2);

    pageTabs = new QTabBar(this);
    pageTabs->setShape(QTabBar::RoundedSouth);
    // The tabs sit under the 180-pixel pages, and their 24 pixels make up the dialog's fixed
    // height of 204.
    pageTabs->setGeometry(0, 180, 289, 24);
    pageTabs->addTab(QStringLiteral("艦隊分割"));
    pageTabs->addTab(QStringLiteral("艦隊合流"));
    // Both indexes are set before the signals are connected below, so no pageChanged runs during
    // construction.
    pageTabs->setCurrentIndex(0);
    pages->setCurrentIndex(0);

    executeButton = new QPushButton(QStringLiteral(" 実行 "), this);
    executeButton->setObjectName(QStringLiteral("executeButton"));
    executeButton->setGeometry(294, 8, 81, 25);
    cancelButton = new QPushButton(QStringLiteral(" 撤回 "), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setGeometry(294, 40, 81, 25);
    // With auto-default off, neither button becomes the default when it takes focus, so Enter does
    // not execute or cancel through them.
    for (QPushButton* b : {executeButton, cancelButton}) b->setAutoDefault(false);
    // The width is the button column's right edge plus an 8-pixel margin: 294 + 81 + 8 = 383.
    setFixedSize(executeButton->x() + executeButton->width() + 8, 204);

    // Each PaintBox draws the QImage its image member points at, so both 32x32 images live in the
    // dialog and icon repaints them in place.
    icon1_ = icon2_ = QImage(32, 32, QImage::Format_RGB32);
    splitIconView->image = &icon1_;
    mergeIconView->image = &icon2_;

    connect(pageTabs, &QTabBar::currentChanged, this, [this] { pageChanged(); });
    connect(candidateList, &QListWidget::itemSelectionChanged, this, [this] { candidateClicked(); });
    connect(fleetList, &QListWidget::itemSelectionChanged, this, [this] { fleetListClicked(); });
    connect(splitShipsBar, &QScrollBar::valueChanged, this, [this] { splitShipsChanged(); });
    connect(mergeShipsBar, &QScrollBar::valueChanged, this, [this] { mergeShipsChanged(); });
    connect(executeButton, &QPushButton::clicked, this, [this] { executeClicked(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelClicked(); });
}

// Repaints one icon: the image is filled with the window colour, then drawUnitIcon draws kind on
// it with that colour and the data folder. The box, which prepare hides, is shown again; the split
// page passes kind 0 and the merge page kind 1.
void FleetOrganizeDialog::icon(platform::PaintBox* box, QImage& img, int kind) {
    const QRgb face = palette().color(QPalette::Window).rgb();
    img.fill(face);
    view::drawUnitIcon(0, kind, img, dir_, face);
    box->show();
    box->update();
}

void FleetOrganizeDialog::prepare() {
    // Falls back to slot 0 when selectedSlot is not below kFleetSlots; executeClicked later
    // compares selectedSlot against slot_.
    slot_ = g_.selectedSlot < kFleetSlots ? g_.selectedSlot : 0;
    const UnitRecord& u = g_.unit(0, slot_);
    setWindowTitle(toQString(u.name) + QStringLiteral(" 編成"));

    // Execute stays disabled and the icons hidden until a row is picked on either page.
    executeButton->setEnabled(false);
    for (QLabel* l : {candidateAttackLabel, candidateDefenceLabel, candidateMobilityLabel, candidateLeadershipLabel}) l->clear();
    splitIconView->hide();
    mergeIconView->hide();
    splitShipsBar->setEnabled(false);
    mergeShipsBar->setEnabled(false);
    fleetList->setEnabled(true);
    candidateList->setEnabled(false);
    splitShipsLabel->show();
    splitCommanderLabel->show();
    // With every choice back at -1, pageChanged and executeClicked treat both pages as unchosen
    // until a row is clicked again.
    splitCommander = splitSlot = mergeTarget = -1;

    // Split page.
    {
        // Blocking keeps candidateClicked from reacting to the selection change that clearing can
        // emit while splitCandidates still holds the previous rows.
        const QSignalBlocker block(candidateList);
        candidateList->clear();
    }
    splitCandidates.clear();
    const int n = splitSlotFor(g_, slot_);
    // A negative slot means no split is possible: the page shows only 分割不可能, the count and
    // commander labels are hidden, and the candidate list stays disabled.
    if (n < 0) {
        newFleetNameLabel->setText(QStringLiteral("分割不可能 "));
        splitShipsLabel->hide();
        splitCommanderLabel->hide();
    } else {
        newFleetNameLabel->setText(toQString(g_.unit(0, n).name) + QStringLiteral(" "));
        splitSlot = n;
        // The 1..1 range is a placeholder until candidateClicked sets the real maximum; the label
        // is cleared after setValue so any text splitShipsChanged wrote is wiped.
        splitShipsBar->setRange(1, 1);
        splitShipsBar->setValue(1);
        splitShipsLabel->clear();
        splitCommanderLabel->setText(QStringLiteral("未決定 "));
        splitCandidates = qel::splitCandidates(g_, slot_);
        // Rows follow splitCandidates order, so row i is roster entry splitCandidates[i], the
        // mapping candidateClicked reads back.
        for (int c : splitCandidates) candidateList->addItem(toQString(g_.roster[0][static_cast<size_t>(c)].name));
        // With no candidates the list stays disabled, so execute can never be enabled on this
        // page.
        candidateList->setEnabled(!splitCandidates.empty());
    }

    // Merge page.
    {
        const QSignalBlocker block(fleetList);
        fleetList->clear();
    }
    mergeCandidates = qel::mergeCandidates(g_, slot_);
    // Row i of fleetList is unit mergeCandidates[i], which fleetListClicked relies on.
    for (int t : mergeCandidates) fleetList->addItem(toQString(g_.unit(0, t).name));
    mergeShipsLabel->clear();
    mergeFleetLabel->clear();
    if (mergeCandidates.empty()) {
        mergeFleetLabel->setText(QStringLiteral("合流不可能 "));
        fleetList->setEnabled(false);
    } else {
        fleetList->setEnabled(true);
        // The merge bar stays disabled here; fleetListClicked enables it and gives it its real
        // range.
        mergeShipsBar->setRange(1, 1);
        mergeShipsBar->setValue(1);
    }
}

void FleetOrganizeDialog::pageChanged() {
    const int page = pageTabs->currentIndex();
    pages->setCurrentIndex(page);
    // Only the shown page's choice counts: with a commander picked but no merge target, switching
    // to the merge tab disables execute and switching back enables it again.
    executeButton->setEnabled(page == 0 ? splitCommander != -1 : mergeTarget != -1);
}

void FleetOrganizeDialog::candidateClicked() {
    const int row = candidateList->currentRow();
    // A row outside splitCandidates or an empty selection returns early, as when the list is
    // cleared, and the earlier choice stands.
    if (row < 0 || row >= static_cast<int>(splitCandidates.size()) || candidateList->selectedItems().isEmpty())
        return;
    const int c = splitCandidates[static_cast<size_t>(row)];
    const CommanderRecord& r = g_.roster[0][static_cast<size_t>(c)];
    splitCommanderLabel->setText(toQString(r.name));
    splitCommander = c;
    candidateLeadershipLabel->setText(QString::number(r.leadership()));
    candidateAttackLabel->setText(QString::number(r.attack()));
    candidateDefenceLabel->setText(QString::number(r.defence()));
    candidateMobilityLabel->setText(QString::number(r.mobility()));
    icon(splitIconView, icon1_, 0);
    splitShipsBar->setEnabled(true);
    {
        const QSignalBlocker block(splitShipsBar);
        // std::max keeps the top at least 1, so a splitMaximum of 0 still gives 1..1, and a
        // maximum of 12 gives 1..12 starting at 1. The blocker stops splitShipsChanged, so the
        // label is written by hand just after.
        splitShipsBar->setRange(1, std::max(1, splitMaximum(g_, slot_, c)));
        splitShipsBar->setValue(1);
    }
    splitShipsLabel->setText(QStringLiteral("1 "));
    executeButton->setEnabled(true);
}

void FleetOrganizeDialog::fleetListClicked() {
    const int row = fleetList->currentRow();
    // The same guard as for candidates: stale or empty selections leave the earlier target in
    // place.
    if (row < 0 || row >= static_cast<int>(mergeCandidates.size()) || fleetList->selectedItems().isEmpty())
        return;
    const int t = mergeCandidates[static_cast<size_t>(row)];
    mergeShipsBar->setEnabled(true);
    mergeFleetLabel->setText(toQString(g_.unit(0, t).name) + QStringLiteral(" "));
    mergeTarget = t;
    icon(mergeIconView, icon2_, 1);
    {
        const QSignalBlocker block(mergeShipsBar);
        // As with splitting, a mergeMaximum of 0 or below still leaves the bar at 1..1.
        mergeShipsBar->setRange(1, std::max(1, mergeMaximum(g_, slot_, t)));
        mergeShipsBar->setValue(1);
    }
    mergeShipsLabel->setText(QStringLiteral("1"));
    executeButton->setEnabled(true);
}

void FleetOrganizeDialog::splitShipsChanged() {
    // Only echoes the value; executeClicked reads the bar itself again.
    splitShipsLabel->setText(QString::number(splitShipsBar->value()));
}

void FleetOrganizeDialog::mergeShipsChanged() {
    mergeShipsLabel->setText(QString::number(mergeShipsBar->value()));
}

void FleetOrganizeDialog::executeClicked() {
    // The order acts on the selected fleet, the one the dialog was filled for.
    if (g_.selectedSlot != slot_) return;
    // The order goes through give when the caller has set it; otherwise applyOrder changes the
    // state directly. Either way the returned flag decides whether the dialog closes.
    auto apply = [this](const Order& o) { return give ? give(o) : applyOrder(g_, o); };
    // The current tab picks the order, and a page without a choice sends nothing.
    if (pageTabs->currentIndex() == 0 && splitCommander != -1) {
        // Closes with 1 only when the order is accepted; a refused order leaves the dialog open
        // with its choices kept.
        if (apply(Order::split(splitCommander, splitShipsBar->value()))) done(1);
    } else if (pageTabs->currentIndex() == 1 && mergeTarget != -1) {
        if (apply(Order::merge(mergeTarget, mergeShipsBar->value()))) done(1);
    }
}

}  // namespace qel::ui
