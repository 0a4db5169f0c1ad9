#pragma once
// The command panel on the right of the battle screen and the bottom bar's
// buttons, built from the rows of the command table (flow/CommandTable.h):
// every button at its place with its caption and hint, the labels of the
// selected fleet, the radar and the compass. It shows a CommandPanelView; the
// battle screen connects the buttons.
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <array>
#include <vector>

#include "flow/CommandTable.h"
#include "platform/PaintBox.h"

namespace qel::ui {

class CommandPanel {
public:
    // Builds the panel (208 wide) inside parent and the bottom bar's buttons
    // inside bottomBar.
    CommandPanel(QWidget* parent, QWidget* bottomBar);

    QFrame* frame() const { return frame_; }
    platform::PaintBox* radarView() const { return radarView_; }
    platform::PaintBox* compassView() const { return compassView_; }
    QToolButton* button(PanelButton b) const { return buttons_[static_cast<size_t>(b)]; }
    int bottomButtonsWidth() const { return bottomButtonsWidth_; }

    // Shows the view's texts and button states; a part refresh renews the
    // mode labels and that part only.
    void show(const CommandPanelView& v, PanelPart part);
    void setPauseCaption(const QString& caption);

    // The map's numbers and firing ranges (情報) shown or not.
    bool detailedMapInfo() const { return detailedMapInfo_; }
    void setDetailedMapInfo(bool on) { detailedMapInfo_ = on; }

    // The property that holds each control's hint text (shown while paused).
    static constexpr const char* kHintProperty = "qelHint";
    // The controls whose hints show only while paused.
    std::vector<QWidget*> hintControls() const;
    void setCommandHints(bool on);
    // Releases every fleet button (the group may have none down).
    void releaseFleetButtons();

private:
    QFrame* frame_ = nullptr;
    platform::PaintBox* radarView_ = nullptr;
    platform::PaintBox* compassView_ = nullptr;
    std::array<QToolButton*, kPanelButtons> buttons_{};
    QLabel *fleetNameLabel_ = nullptr, *shipCountLabel_ = nullptr, *operationTimeLabel_ = nullptr,
           *targetLabel_ = nullptr, *commandModeLabel_ = nullptr, *attackModeLabel_ = nullptr,
           *formationLabel_ = nullptr, *headingModeLabel_ = nullptr;
    QButtonGroup* fleetGroup_ = nullptr;
    bool detailedMapInfo_ = false;
    int bottomButtonsWidth_ = 0;
};

}  // namespace qel::ui
