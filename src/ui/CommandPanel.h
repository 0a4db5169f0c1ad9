#pragma once
// The command panel on the right of the battle screen and the bottom bar's
// buttons: every control of the orders, placed at its fixed position. The
// main window connects the handlers.
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <vector>

#include "platform/PaintBox.h"

namespace qel::ui {

struct CommandPanel {
    // Builds frame (208 wide) inside parent, and the bottom bar's six
    // buttons inside bottomBar.
    CommandPanel(QWidget* parent, QWidget* bottomBar);

    QFrame* frame = nullptr;
    QFrame* radarFrame = nullptr;
    QFrame* compassFrame = nullptr;
    platform::PaintBox* radarView = nullptr;  // radar 200 x 200
    platform::PaintBox* compassView = nullptr;  // compass 79 x 63
    QLabel *fleetNameTitle = nullptr, *shipCountTitle = nullptr, *operationTimeTitle = nullptr, *targetTitle = nullptr;
    QLabel *fleetNameLabel = nullptr, *shipCountLabel = nullptr, *operationTimeLabel = nullptr, *targetLabel = nullptr;
    QLabel *commandModeLabel = nullptr, *attackModeLabel = nullptr, *formationLabel = nullptr, *headingModeLabel = nullptr;
    QLabel *viewModeLabel = nullptr, *mapInfoLabel = nullptr;                    // invisible, kept up to date
    QToolButton *organizeButton = nullptr, *pauseButton = nullptr;  // 艦隊編成, 一時停止
    QToolButton *directCommandButton = nullptr, *delegateCommandButton = nullptr;   // 直, 委
    QToolButton *holdFireButton = nullptr, *openFireButton = nullptr;   // 停, 攻
    QToolButton *closeFormationButton = nullptr, *normalFormationButton = nullptr,
                *openFormationButton = nullptr;  // 密集 通常 散開
    QToolButton *headingFixedButton = nullptr, *headingNormalButton = nullptr,
                *headingAutoButton = nullptr;  // 固定 通常 自動
    QToolButton* fleetButtons[5] = {};     // F, 1, 2, 3, 4
    QToolButton *durabilityPageButton = nullptr, *strengthPageButton = nullptr, *victoryPageButton = nullptr,
                *closeInfoButton = nullptr;                           // information pages
    QToolButton *mapInfoButton = nullptr, *trackingButton = nullptr;  // 情報, 追跡
    QButtonGroup *fleetGroup = nullptr, *formationGroup = nullptr, *headingGroup = nullptr,
                 *commandGroup = nullptr, *attackGroup = nullptr;
    int detailedMapInfo = 0;  // the tag of mapInfoButton
    int bottomButtonsWidth = 0;
    // The property that holds each control's hint text (shown while paused).
    static constexpr const char* kHintProperty = "qelHint";

    // The 25 command controls whose hints show only while paused.
    std::vector<QWidget*> hintControls() const;
    void setCommandHints(bool on);
    // Presses a button of a radio group without emitting its click.
    static void press(QToolButton* b);
    // Releases every fleet button (the group may have none down).
    void releaseFleetButtons();
};

}  // namespace qel::ui
