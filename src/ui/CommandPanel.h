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
    // Builds Panel2 (208 wide) inside parent, and the bottom bar's six
    // buttons inside bottomBar.
    CommandPanel(QWidget* parent, QWidget* bottomBar);

    QFrame* Panel2 = nullptr;
    QFrame* Bevel1 = nullptr;
    QFrame* Bevel2 = nullptr;
    platform::PaintBox* PaintBox6 = nullptr;  // radar 200 x 200
    platform::PaintBox* PaintBox7 = nullptr;  // compass 79 x 63
    QLabel *Label45 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label8 = nullptr;
    QLabel *Label1 = nullptr, *Label11 = nullptr, *Label12 = nullptr, *Label13 = nullptr;
    QLabel *Label6 = nullptr, *Label4 = nullptr, *Label16 = nullptr, *Label17 = nullptr;
    QLabel *Label7 = nullptr, *Label42 = nullptr;                    // invisible, kept up to date
    QToolButton *SpeedButton17 = nullptr, *SpeedButton18 = nullptr;  // 艦隊編成, 一時停止
    QToolButton *SpeedButton23 = nullptr, *SpeedButton7 = nullptr;   // 直, 委
    QToolButton *SpeedButton24 = nullptr, *SpeedButton8 = nullptr;   // 停, 攻
    QToolButton *SpeedButton10 = nullptr, *SpeedButton20 = nullptr,
                *SpeedButton21 = nullptr;  // 密集 通常 散開
    QToolButton *SpeedButton14 = nullptr, *SpeedButton15 = nullptr,
                *SpeedButton16 = nullptr;  // 固定 通常 自動
    QToolButton* fleetButtons[5] = {};     // SpeedButton2..6
    QToolButton *SpeedButton1 = nullptr, *SpeedButton11 = nullptr, *SpeedButton12 = nullptr,
                *SpeedButton13 = nullptr;                           // information pages
    QToolButton *SpeedButton22 = nullptr, *SpeedButton9 = nullptr;  // 情報, 追跡
    QButtonGroup *fleetGroup = nullptr, *formationGroup = nullptr, *headingGroup = nullptr,
                 *commandGroup = nullptr, *attackGroup = nullptr;
    int detailedMapInfo = 0;  // the tag of SpeedButton22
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
