#include "ui/CommandPanel.h"

namespace qel::ui {

namespace {

constexpr const char* kHintProperty = CommandPanel::kHintProperty;

QToolButton* button(QWidget* parent, const QString& caption, const QString& hint, int x, int y, int w, int h,
                    bool checkable) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setGeometry(x, y, w, h);
    b->setCheckable(checkable);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty(kHintProperty, hint);
    return b;
}

QLabel* label(QWidget* parent, const QString& text, int x, int y, int w = 60) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 16);
    return l;
}

QButtonGroup* group(QObject* parent, std::initializer_list<QToolButton*> buttons) {
    auto* g = new QButtonGroup(parent);
    g->setExclusive(true);
    for (auto* b : buttons) g->addButton(b);
    return g;
}

}  // namespace

CommandPanel::CommandPanel(QWidget* parent, QWidget* bottomBar) {
    Panel2 = new QFrame(parent);
    Panel2->setObjectName("Panel2");
    Panel2->setFrameShape(QFrame::NoFrame);
    Panel2->resize(208, 480);

    Bevel1 = new QFrame(Panel2);
    Bevel1->setFrameShape(QFrame::Panel);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(3, 3, 202, 202);
    PaintBox6 = new platform::PaintBox(Panel2);
    PaintBox6->setGeometry(4, 4, 200, 200);

    Bevel2 = new QFrame(Panel2);
    Bevel2->setFrameShape(QFrame::Panel);
    Bevel2->setFrameShadow(QFrame::Sunken);
    Bevel2->setGeometry(3, 218, 81, 65);
    PaintBox7 = new platform::PaintBox(Panel2);
    PaintBox7->setGeometry(4, 219, 79, 63);
    PaintBox7->setProperty(kHintProperty, QStringLiteral("艦隊の向き指定及び艦隊の能力表示"));

    Label45 = label(Panel2, QStringLiteral("艦隊名"), 88, 219, 56);
    Label2 = label(Panel2, QStringLiteral("艦艇数"), 88, 236, 56);
    Label3 = label(Panel2, QStringLiteral("作戦時間"), 88, 253, 56);
    Label8 = label(Panel2, QStringLiteral("攻撃目標"), 88, 270, 56);
    Label1 = label(Panel2, QString(), 144, 219, 62);
    Label11 = label(Panel2, QString(), 144, 236, 62);
    Label12 = label(Panel2, QString(), 144, 253, 62);
    Label13 = label(Panel2, QString(), 144, 270, 62);

    SpeedButton17 =
        button(Panel2, QStringLiteral("艦隊編成"), QStringLiteral("艦隊の分割と合流"), 3, 288, 82, 17, false);
    SpeedButton23 = button(Panel2, QStringLiteral(" 直 "), QStringLiteral("直接指揮"), 92, 288, 22, 17, true);
    SpeedButton7 = button(Panel2, QStringLiteral(" 委 "), QStringLiteral("指揮委任"), 113, 288, 23, 17, true);
    Label6 = label(Panel2, QString(), 144, 288, 62);
    SpeedButton18 = button(Panel2, QStringLiteral(" 一時停止 "), QStringLiteral("ゲームの一時停止"), 3, 308,
                           82, 17, false);
    SpeedButton24 = button(Panel2, QStringLiteral(" 停 "), QStringLiteral("攻撃停止及び艦艇のダメージ回復"),
                           92, 308, 22, 17, true);
    SpeedButton8 = button(Panel2, QStringLiteral(" 攻 "), QStringLiteral("攻撃可能"), 113, 308, 23, 17, true);
    Label4 = label(Panel2, QString(), 144, 308, 62);

    SpeedButton10 =
        button(Panel2, QStringLiteral(" 密集 "), QStringLiteral("密集陣形(防御重視)"), 2, 327, 45, 17, true);
    SpeedButton20 =
        button(Panel2, QStringLiteral(" 通常 "), QStringLiteral("通常陣形(移動重視)"), 47, 327, 45, 17, true);
    SpeedButton21 =
        button(Panel2, QStringLiteral(" 散開 "), QStringLiteral("散開陣形(攻撃重視)"), 92, 327, 45, 17, true);
    Label16 = label(Panel2, QString(), 144, 327, 62);
    SpeedButton14 =
        button(Panel2, QStringLiteral(" 固定 "), QStringLiteral("艦隊の向き固定"), 2, 347, 45, 17, true);
    SpeedButton15 = button(Panel2, QStringLiteral(" 通常 "), QStringLiteral("艦隊の向きは進行方向と同じ"), 47,
                           347, 45, 17, true);
    SpeedButton16 = button(Panel2, QStringLiteral(" 自動 "),
                           QStringLiteral("攻撃目標の方向へ自動的に向き変更"), 92, 347, 45, 17, true);
    Label17 = label(Panel2, QString(), 144, 347, 62);

    static const char* const fleetCaptions[5] = {" F ", " 1 ", " 2 ", " 3 ", " 4 "};
    static const char* const fleetHints[5] = {"旗艦艦隊に作戦指示", "第１艦隊に作戦指示",
                                              "第２艦隊に作戦指示", "第３艦隊に作戦指示",
                                              "第４艦隊に作戦指示"};
    int x = 2;
    for (int i = 0; i < 5; ++i) {
        const int w = i < 2 ? 41 : 40;  // 202 in all
        fleetButtons[i] = button(Panel2, QString::fromUtf8(fleetCaptions[i]),
                                 QString::fromUtf8(fleetHints[i]), x, 367, w, 17, true);
        x += w;
    }

    Label7 = label(Panel2, QString(), 0, 0);
    Label7->hide();
    Label42 = label(Panel2, QString(), 0, 0);
    Label42->hide();

    fleetGroup =
        group(Panel2, {fleetButtons[0], fleetButtons[1], fleetButtons[2], fleetButtons[3], fleetButtons[4]});
    formationGroup = group(Panel2, {SpeedButton10, SpeedButton20, SpeedButton21});
    headingGroup = group(Panel2, {SpeedButton14, SpeedButton15, SpeedButton16});
    commandGroup = group(Panel2, {SpeedButton23, SpeedButton7});
    attackGroup = group(Panel2, {SpeedButton24, SpeedButton8});

    // Bottom bar: four information-page buttons, then 情報 and 追跡.
    SpeedButton1 = button(bottomBar, QStringLiteral(" 艦艇耐久度 "), QStringLiteral("艦艇のダメージ表示"), 0,
                          2, 69, 16, false);
    SpeedButton11 = button(bottomBar, QStringLiteral(" 戦力情報 "),
                           QStringLiteral("艦隊と砲台の能力と担当者表示"), 69, 2, 69, 16, false);
    SpeedButton12 = button(bottomBar, QStringLiteral(" 勝利条件 "),
                           QStringLiteral("敵軍と自軍の勝利条件表示"), 138, 2, 69, 16, false);
    SpeedButton13 = button(bottomBar, QStringLiteral(" 閉じる "), QStringLiteral("情報画面を閉じる"), 207, 2,
                           69, 16, false);
    SpeedButton22 = button(bottomBar, QStringLiteral("情報"),
                           QStringLiteral("艦隊と砲台の番号と射程距離表示"), 276, 2, 37, 16, false);
    SpeedButton9 = button(bottomBar, QStringLiteral("追跡"),
                          QStringLiteral("指示を与える艦隊を常に画面中央に表示"), 313, 2, 36, 16, false);
    bottomButtonsWidth = 349;

    QFont small = Panel2->font();
    small.setPixelSize(11);
    for (QWidget* w : Panel2->findChildren<QWidget*>()) w->setFont(small);
    for (QWidget* w : bottomBar->findChildren<QToolButton*>()) w->setFont(small);
}

std::vector<QWidget*> CommandPanel::hintControls() const {
    return {PaintBox7,       SpeedButton9,    SpeedButton22,   SpeedButton17,   SpeedButton18,
            SpeedButton23,   SpeedButton7,    SpeedButton24,   SpeedButton8,    SpeedButton10,
            SpeedButton20,   SpeedButton21,   SpeedButton14,   SpeedButton15,   SpeedButton16,
            fleetButtons[0], fleetButtons[1], fleetButtons[2], fleetButtons[3], fleetButtons[4],
            SpeedButton1,    SpeedButton11,   SpeedButton12,   SpeedButton13};
}

void CommandPanel::setCommandHints(bool on) {
    for (QWidget* w : hintControls()) w->setToolTip(on ? w->property(kHintProperty).toString() : QString());
}

void CommandPanel::press(QToolButton* b) {
    if (!b->isChecked()) b->setChecked(true);
}

void CommandPanel::releaseFleetButtons() {
    fleetGroup->setExclusive(false);
    for (auto* b : fleetButtons) {
        b->setEnabled(true);
        b->setChecked(false);
    }
    fleetGroup->setExclusive(true);
}

}  // namespace qel::ui
