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
    frame = new QFrame(parent);
    frame->setObjectName("commandPanel");
    frame->setFrameShape(QFrame::NoFrame);
    frame->resize(208, 480);

    radarFrame = new QFrame(frame);
    radarFrame->setFrameShape(QFrame::Panel);
    radarFrame->setFrameShadow(QFrame::Sunken);
    radarFrame->setGeometry(3, 3, 202, 202);
    radarView = new platform::PaintBox(frame);
    radarView->setGeometry(4, 4, 200, 200);

    compassFrame = new QFrame(frame);
    compassFrame->setFrameShape(QFrame::Panel);
    compassFrame->setFrameShadow(QFrame::Sunken);
    compassFrame->setGeometry(3, 218, 81, 65);
    compassView = new platform::PaintBox(frame);
    compassView->setGeometry(4, 219, 79, 63);
    compassView->setProperty(kHintProperty, QStringLiteral("艦隊の向き指定及び艦隊の能力表示"));

    fleetNameTitle = label(frame, QStringLiteral("艦隊名"), 88, 219, 56);
    shipCountTitle = label(frame, QStringLiteral("艦艇数"), 88, 236, 56);
    operationTimeTitle = label(frame, QStringLiteral("作戦時間"), 88, 253, 56);
    targetTitle = label(frame, QStringLiteral("攻撃目標"), 88, 270, 56);
    fleetNameLabel = label(frame, QString(), 144, 219, 62);
    shipCountLabel = label(frame, QString(), 144, 236, 62);
    operationTimeLabel = label(frame, QString(), 144, 253, 62);
    targetLabel = label(frame, QString(), 144, 270, 62);

    organizeButton =
        button(frame, QStringLiteral("艦隊編成"), QStringLiteral("艦隊の分割と合流"), 3, 288, 82, 17, false);
    directCommandButton = button(frame, QStringLiteral(" 直 "), QStringLiteral("直接指揮"), 92, 288, 22, 17, true);
    delegateCommandButton = button(frame, QStringLiteral(" 委 "), QStringLiteral("指揮委任"), 113, 288, 23, 17, true);
    commandModeLabel = label(frame, QString(), 144, 288, 62);
    pauseButton = button(frame, QStringLiteral(" 一時停止 "), QStringLiteral("ゲームの一時停止"), 3, 308,
                           82, 17, false);
    holdFireButton = button(frame, QStringLiteral(" 停 "), QStringLiteral("攻撃停止及び艦艇のダメージ回復"),
                           92, 308, 22, 17, true);
    openFireButton = button(frame, QStringLiteral(" 攻 "), QStringLiteral("攻撃可能"), 113, 308, 23, 17, true);
    attackModeLabel = label(frame, QString(), 144, 308, 62);

    closeFormationButton =
        button(frame, QStringLiteral(" 密集 "), QStringLiteral("密集陣形(防御重視)"), 2, 327, 45, 17, true);
    normalFormationButton =
        button(frame, QStringLiteral(" 通常 "), QStringLiteral("通常陣形(移動重視)"), 47, 327, 45, 17, true);
    openFormationButton =
        button(frame, QStringLiteral(" 散開 "), QStringLiteral("散開陣形(攻撃重視)"), 92, 327, 45, 17, true);
    formationLabel = label(frame, QString(), 144, 327, 62);
    headingFixedButton =
        button(frame, QStringLiteral(" 固定 "), QStringLiteral("艦隊の向き固定"), 2, 347, 45, 17, true);
    headingNormalButton = button(frame, QStringLiteral(" 通常 "), QStringLiteral("艦隊の向きは進行方向と同じ"), 47,
                           347, 45, 17, true);
    headingAutoButton = button(frame, QStringLiteral(" 自動 "),
                           QStringLiteral("攻撃目標の方向へ自動的に向き変更"), 92, 347, 45, 17, true);
    headingModeLabel = label(frame, QString(), 144, 347, 62);

    static const char* const fleetCaptions[5] = {" F ", " 1 ", " 2 ", " 3 ", " 4 "};
    static const char* const fleetHints[5] = {"旗艦艦隊に作戦指示", "第１艦隊に作戦指示",
                                              "第２艦隊に作戦指示", "第３艦隊に作戦指示",
                                              "第４艦隊に作戦指示"};
    int x = 2;
    for (int i = 0; i < 5; ++i) {
        const int w = i < 2 ? 41 : 40;  // 202 in all
        fleetButtons[i] = button(frame, QString::fromUtf8(fleetCaptions[i]),
                                 QString::fromUtf8(fleetHints[i]), x, 367, w, 17, true);
        x += w;
    }

    viewModeLabel = label(frame, QString(), 0, 0);
    viewModeLabel->hide();
    mapInfoLabel = label(frame, QString(), 0, 0);
    mapInfoLabel->hide();

    fleetGroup =
        group(frame, {fleetButtons[0], fleetButtons[1], fleetButtons[2], fleetButtons[3], fleetButtons[4]});
    formationGroup = group(frame, {closeFormationButton, normalFormationButton, openFormationButton});
    headingGroup = group(frame, {headingFixedButton, headingNormalButton, headingAutoButton});
    commandGroup = group(frame, {directCommandButton, delegateCommandButton});
    attackGroup = group(frame, {holdFireButton, openFireButton});

    // Bottom bar: four information-page buttons, then 情報 and 追跡.
    durabilityPageButton = button(bottomBar, QStringLiteral(" 艦艇耐久度 "), QStringLiteral("艦艇のダメージ表示"), 0,
                          2, 69, 16, false);
    strengthPageButton = button(bottomBar, QStringLiteral(" 戦力情報 "),
                           QStringLiteral("艦隊と砲台の能力と担当者表示"), 69, 2, 69, 16, false);
    victoryPageButton = button(bottomBar, QStringLiteral(" 勝利条件 "),
                           QStringLiteral("敵軍と自軍の勝利条件表示"), 138, 2, 69, 16, false);
    closeInfoButton = button(bottomBar, QStringLiteral(" 閉じる "), QStringLiteral("情報画面を閉じる"), 207, 2,
                           69, 16, false);
    mapInfoButton = button(bottomBar, QStringLiteral("情報"),
                           QStringLiteral("艦隊と砲台の番号と射程距離表示"), 276, 2, 37, 16, false);
    trackingButton = button(bottomBar, QStringLiteral("追跡"),
                          QStringLiteral("指示を与える艦隊を常に画面中央に表示"), 313, 2, 36, 16, false);
    bottomButtonsWidth = 349;

    QFont small = frame->font();
    small.setPixelSize(11);
    for (QWidget* w : frame->findChildren<QWidget*>()) w->setFont(small);
    for (QWidget* w : bottomBar->findChildren<QToolButton*>()) w->setFont(small);
}

std::vector<QWidget*> CommandPanel::hintControls() const {
    return {compassView,       trackingButton,    mapInfoButton,   organizeButton,   pauseButton,
            directCommandButton,   delegateCommandButton,    holdFireButton,   openFireButton,    closeFormationButton,
            normalFormationButton,   openFormationButton,   headingFixedButton,   headingNormalButton,   headingAutoButton,
            fleetButtons[0], fleetButtons[1], fleetButtons[2], fleetButtons[3], fleetButtons[4],
            durabilityPageButton,    strengthPageButton,   victoryPageButton,   closeInfoButton};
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
