/*
 * Runs the split/merge dialog for the selected own fleet as two pages in Notebook1, switched by
 * TabSet1 below them. initVal must run before showing; it fixes the fleet slot, refills ListBox2
 * with split commanders and ListBox1 with merge targets from the core, and resets all choices to
 * -1. A click on a list row records the choice, sets that page's scroll bar from the core's
 * maximum and enables 実行. 実行 sends a split or merge order for the shown page and closes with 1
 * once accepted; 撤回 and Esc close with 2.
 */
#include "ui/Form_8.h"

#include "platform/Platform.h"
#include "sim/Organize.h"
#include "view/GameText.h"
#include "view/Icons.h"

namespace qel::ui {

using view::toQString;

namespace {

// Captions are 16 pixels high and 60 wide unless w says otherwise.
QLabel* label(QWidget* parent, const QString& text, int x, int y, int w = 60) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 16);
    return l;
}

}  // namespace

TForm8::TForm8(GameState& g, std::filesystem::path dir, QWidget* parent)
    : QDialog(parent), g_(g), dir_(std::move(dir)) {
    setObjectName(QStringLiteral("TForm8"));
    // Notebook1 holds the two pages, and TabSet1Click sets its index from the tab bar.
    Notebook1 = new QStackedWidget(this);
    Notebook1->setGeometry(0, 0, 289, 180);

    // Page 1: split.
    auto* page1 = new QWidget;
    auto* split = new QGroupBox(QStringLiteral("艦隊分割"), page1);
    split->setGeometry(4, 4, 281, 172);
    label(split, QStringLiteral("新艦隊名"), 8, 20);
    Label5 = label(split, QString(), 72, 20, 140);
    label(split, QStringLiteral("艦艇数"), 8, 42);
    Label6 = label(split, QString(), 72, 42, 36);
    ScrollBar1 = new QScrollBar(Qt::Horizontal, split);
    ScrollBar1->setGeometry(110, 42, 120, 16);
    ScrollBar1->setPageStep(10);
    label(split, QStringLiteral("司令官"), 8, 64);
    Label8 = label(split, QString(), 72, 64, 160);
    Image1 = new platform::PaintBox(split);
    Image1->setGeometry(240, 16, 32, 32);
    label(split, QStringLiteral("司令官候補"), 8, 86, 100);
    ListBox2 = new QListWidget(split);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->setGeometry(8, 104, 130, 62);
    label(split, QStringLiteral("統率力"), 150, 104, 48);
    Label16 = label(split, QString(), 204, 104, 60);
    label(split, QStringLiteral("攻撃力"), 150, 120, 48);
    Label10 = label(split, QString(), 204, 120, 60);
    label(split, QStringLiteral("防御力"), 150, 136, 48);
    Label11 = label(split, QString(), 204, 136, 60);
    label(split, QStringLiteral("機動力"), 150, 152, 48);
    Label12 = label(split, QString(), 204, 152, 60);
    Notebook1->addWidget(page1);

    // Page 2: merge.
    auto* page2 = new QWidget;
    auto* merge = new QGroupBox(QStringLiteral("艦隊合流"), page2);
    merge->setGeometry(4, 4, 281, 172);
    label(merge, QStringLiteral("合流艦艇数 "), 8, 20, 72);
    Label14 = label(merge, QString(), 82, 20, 30);
    ScrollBar2 = new QScrollBar(Qt::Horizontal, merge);
    ScrollBar2->setGeometry(114, 20, 116, 16);
    ScrollBar2->setPageStep(10);
    label(merge, QStringLiteral("合流艦隊"), 8, 42, 72);
    Label7 = label(merge, QString(), 82, 42, 150);
    Image2 = new platform::PaintBox(merge);
    Image2->setGeometry(240, 16, 32, 32);
    label(merge, QStringLiteral("合流可能艦隊"), 8, 66, 100);
    ListBox1 = new QListWidget(merge);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 84, 130, 82);
    Notebook1->addWidget(page2);

    TabSet1 = new QTabBar(this);
    TabSet1->setShape(QTabBar::RoundedSouth);
    // The tab bar fills the 24 pixels under the 180-pixel pages, giving the fixed height of 204.
    TabSet1->setGeometry(0, 180, 289, 24);
    TabSet1->addTab(QStringLiteral("艦隊分割"));
    TabSet1->addTab(QStringLiteral("艦隊合流"));
    // Both indexes are set before any signal is connected, so TabSet1Click does not run during
    // construction.
    TabSet1->setCurrentIndex(0);
    Notebook1->setCurrentIndex(0);

    BitBtn1 = new QPushButton(QStringLiteral(" 実行 "), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(294, 8, 81, 25);
    BitBtn2 = new QPushButton(QStringLiteral(" 撤回 "), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(294, 40, 81, 25);
    // Neither button becomes an auto-default, so Enter in a list does not trigger them.
    for (QPushButton* b : {BitBtn1, BitBtn2}) b->setAutoDefault(false);
    // The width is 294 + 81 + 8 = 383, the button column plus a margin.
    setFixedSize(BitBtn1->x() + BitBtn1->width() + 8, 204);

    // Image1 and Image2 draw from these member images, which icon repaints in place.
    icon1_ = icon2_ = QImage(32, 32, QImage::Format_RGB32);
    Image1->image = &icon1_;
    Image2->image = &icon2_;

    connect(TabSet1, &QTabBar::currentChanged, this, [this] { TabSet1Click(); });
    connect(ListBox2, &QListWidget::itemSelectionChanged, this, [this] { ListBox2Click(); });
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { ListBox1Click(); });
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1Scroll(); });
    connect(ScrollBar2, &QScrollBar::valueChanged, this, [this] { ScrollBar2Scroll(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

// Fills the image with the window colour, lets drawUnitIcon draw kind onto it (0 for the split
// page, 1 for merge), then shows and repaints the box that initVal hid.
void TForm8::icon(platform::PaintBox* box, QImage& img, int kind) {
    const QRgb face = palette().color(QPalette::Window).rgb();
    img.fill(face);
    view::drawUnitIcon(0, kind, img, dir_, face);
    box->show();
    box->update();
}

void TForm8::initVal() {
    // Uses slot 0 when selectedSlot is not below kFleetSlots; BitBtn1Click checks selectedSlot
    // against slot_ later.
    slot_ = g_.selectedSlot < kFleetSlots ? g_.selectedSlot : 0;
    const UnitRecord& u = g_.unit(0, slot_);
    setWindowTitle(toQString(u.name) + QStringLiteral(" 編成"));

    BitBtn1->setEnabled(false);
    for (QLabel* l : {Label10, Label11, Label12, Label16}) l->clear();
    Image1->hide();
    Image2->hide();
    ScrollBar1->setEnabled(false);
    ScrollBar2->setEnabled(false);
    ListBox1->setEnabled(true);
    ListBox2->setEnabled(false);
    Label6->show();
    Label8->show();
    // With all choices at -1, TabSet1Click keeps 実行 disabled on both pages until a row is clicked.
    splitCommander = splitSlot = mergeTarget = -1;

    // Split page.
    {
        // The blocker keeps ListBox2Click from running on the clear while splitCandidates still
        // lists the old rows.
        const QSignalBlocker block(ListBox2);
        ListBox2->clear();
    }
    splitCandidates.clear();
    const int n = splitSlotFor(g_, slot_);
    // A negative slot means no split: Label5 shows 分割不可能, Label6 and Label8 are hidden, and
    // ListBox2 stays disabled.
    if (n < 0) {
        Label5->setText(QStringLiteral("分割不可能 "));
        Label6->hide();
        Label8->hide();
    } else {
        Label5->setText(toQString(g_.unit(0, n).name) + QStringLiteral(" "));
        splitSlot = n;
        // A 1..1 placeholder range until a commander is picked; Label6 is cleared afterwards to
        // wipe what ScrollBar1Scroll may have written.
        ScrollBar1->setRange(1, 1);
        ScrollBar1->setValue(1);
        Label6->clear();
        Label8->setText(QStringLiteral("未決定 "));
        splitCandidates = qel::splitCandidates(g_, slot_);
        // Row i of ListBox2 is roster entry splitCandidates[i].
        for (int c : splitCandidates) ListBox2->addItem(toQString(g_.roster[0][static_cast<size_t>(c)].name));
        ListBox2->setEnabled(!splitCandidates.empty());
    }

    // Merge page.
    {
        const QSignalBlocker block(ListBox1);
        ListBox1->clear();
    }
    // Row i of ListBox1 is unit mergeCandidates[i]; with none, the list is disabled and 合流不可能 is
    // shown.
    mergeCandidates = qel::mergeCandidates(g_, slot_);
    for (int t : mergeCandidates) ListBox1->addItem(toQString(g_.unit(0, t).name));
    Label14->clear();
    Label7->clear();
    if (mergeCandidates.empty()) {
        Label7->setText(QStringLiteral("合流不可能 "));
        ListBox1->setEnabled(false);
    } else {
        ListBox1->setEnabled(true);
        ScrollBar2->setRange(1, 1);
        ScrollBar2->setValue(1);
    }
}

void TForm8::TabSet1Click() {
    const int page = TabSet1->currentIndex();
    Notebook1->setCurrentIndex(page);
    // For example, a commander picked but no merge target: on tab 1 the button is disabled, and
    // back on tab 0 it is enabled.
    BitBtn1->setEnabled(page == 0 ? splitCommander != -1 : mergeTarget != -1);
}

void TForm8::ListBox2Click() {
    const int row = ListBox2->currentRow();
    // Stale or empty selections return early and keep the earlier choice.
    if (row < 0 || row >= static_cast<int>(splitCandidates.size()) || ListBox2->selectedItems().isEmpty())
        return;
    const int c = splitCandidates[static_cast<size_t>(row)];
    const CommanderRecord& r = g_.roster[0][static_cast<size_t>(c)];
    Label8->setText(toQString(r.name));
    splitCommander = c;
    Label16->setText(QString::number(r.leadership()));
    Label10->setText(QString::number(r.attack()));
    Label11->setText(QString::number(r.defence()));
    Label12->setText(QString::number(r.mobility()));
    icon(Image1, icon1_, 0);
    ScrollBar1->setEnabled(true);
    {
        const QSignalBlocker block(ScrollBar1);
        // A splitMaximum of 0 still leaves 1..1, and 12 gives 1..12. The blocker stops
        // ScrollBar1Scroll, so Label6 is set by hand.
        ScrollBar1->setRange(1, std::max(1, splitMaximum(g_, slot_, c)));
        ScrollBar1->setValue(1);
    }
    Label6->setText(QStringLiteral("1 "));
    BitBtn1->setEnabled(true);
}

void TForm8::ListBox1Click() {
    const int row = ListBox1->currentRow();
    // The same guard applies to merge targets.
    if (row < 0 || row >= static_cast<int>(mergeCandidates.size()) || ListBox1->selectedItems().isEmpty())
        return;
    const int t = mergeCandidates[static_cast<size_t>(row)];
    ScrollBar2->setEnabled(true);
    Label7->setText(toQString(g_.unit(0, t).name) + QStringLiteral(" "));
    mergeTarget = t;
    icon(Image2, icon2_, 1);
    {
        const QSignalBlocker block(ScrollBar2);
        // A mergeMaximum at or below 0 still yields a 1..1 bar; the label is written by hand while
        // the signal is blocked.
        ScrollBar2->setRange(1, std::max(1, mergeMaximum(g_, slot_, t)));
        ScrollBar2->setValue(1);
    }
    Label14->setText(QStringLiteral("1"));
    BitBtn1->setEnabled(true);
}

void TForm8::ScrollBar1Scroll() {
    // Echoes the value only; BitBtn1Click reads the bar again.
    Label6->setText(QString::number(ScrollBar1->value()));
}

void TForm8::ScrollBar2Scroll() {
    Label14->setText(QString::number(ScrollBar2->value()));
}

void TForm8::BitBtn1Click() {
    // The order acts on the selected fleet, the one the dialog was filled for.
    if (g_.selectedSlot != slot_) return;
    // give, when set, takes the order; otherwise applyOrder changes the state, and the returned
    // flag decides the close.
    auto apply = [this](const Order& o) { return give ? give(o) : applyOrder(g_, o); };
    if (TabSet1->currentIndex() == 0 && splitCommander != -1) {
        // Closes with 1 only on acceptance; a refused order keeps the dialog open.
        if (apply(Order::split(splitCommander, ScrollBar1->value()))) done(1);
    } else if (TabSet1->currentIndex() == 1 && mergeTarget != -1) {
        if (apply(Order::merge(mergeTarget, ScrollBar2->value()))) done(1);
    }
}

}  // namespace qel::ui
