/*
 * Builds the command panel's widgets at fixed pixel positions and shows a prepared
 * CommandPanelView on them. The constructor creates the radar and compass paint boxes, the caption
 * and value labels, and one tool button per panelRows() entry, joining the checkable buttons of
 * each group into an exclusive QButtonGroup. show then copies label texts and presses buttons,
 * releaseFleetButtons clears the fleet group, and setCommandHints turns the stored hint property
 * into tool tips or removes them.
 */
#include "ui/CommandPanel.h"

#include <map>

namespace qel::ui {

namespace {

QLabel* label(QWidget* parent, const QString& text, int x, int y, int w, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 16);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Only ever presses; in an exclusive group that releases the group's other buttons, so show never
// has to uncheck one itself.
void press(QToolButton* b) {
    if (!b->isChecked()) b->setChecked(true);
}

}  // namespace

CommandPanel::CommandPanel(QWidget* parent, QWidget* bottomBar) {
    frame_ = new QFrame(parent);
    frame_->setObjectName("commandPanel");
    frame_->setFrameShape(QFrame::NoFrame);
    frame_->resize(208, 480);

    auto* radarFrame = new QFrame(frame_);
    radarFrame->setFrameShape(QFrame::Panel);
    radarFrame->setFrameShadow(QFrame::Sunken);
    radarFrame->setGeometry(3, 3, 202, 202);
    // The 200 x 200 box sits one pixel inside the 202 x 202 sunken frame, and the compass below is
    // placed the same way.
    radarView_ = new platform::PaintBox(frame_);
    radarView_->setObjectName("radarView");
    radarView_->setGeometry(4, 4, 200, 200);

    auto* compassFrame = new QFrame(frame_);
    compassFrame->setFrameShape(QFrame::Panel);
    compassFrame->setFrameShadow(QFrame::Sunken);
    compassFrame->setGeometry(3, 218, 81, 65);
    compassView_ = new platform::PaintBox(frame_);
    compassView_->setObjectName("compassView");
    compassView_->setGeometry(4, 219, 79, 63);
    compassView_->setProperty(kHintProperty, QStringLiteral("艦隊の向き指定及び艦隊の能力表示"));

    label(frame_, QStringLiteral("艦隊名"), 88, 219, 56);
    label(frame_, QStringLiteral("艦艇数"), 88, 236, 56);
    label(frame_, QStringLiteral("作戦時間"), 88, 253, 56);
    label(frame_, QStringLiteral("攻撃目標"), 88, 270, 56);
    fleetNameLabel_ = label(frame_, QString(), 144, 219, 62, "fleetNameLabel");
    shipCountLabel_ = label(frame_, QString(), 144, 236, 62, "shipCountLabel");
    operationTimeLabel_ = label(frame_, QString(), 144, 253, 62, "operationTimeLabel");
    targetLabel_ = label(frame_, QString(), 144, 270, 62, "targetLabel");
    commandModeLabel_ = label(frame_, QString(), 144, 288, 62, "commandModeLabel");
    attackModeLabel_ = label(frame_, QString(), 144, 308, 62, "attackModeLabel");
    formationLabel_ = label(frame_, QString(), 144, 327, 62, "formationLabel");
    headingModeLabel_ = label(frame_, QString(), 144, 347, 62, "headingModeLabel");

    std::map<PanelGroup, QButtonGroup*> groups;
    for (const PanelRow& row : panelRows()) {
        // Rows marked bottomBar are parented to the bar passed in, not the panel, and their row
        // coordinates are taken within that bar.
        auto* b = new QToolButton(row.bottomBar ? bottomBar : frame_);
        b->setObjectName(QString::fromLatin1(row.name));
        b->setText(QString::fromUtf8(row.caption));
        b->setGeometry(row.x, row.y, row.w, row.h);
        b->setCheckable(row.checkable);
        b->setAutoRaise(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setProperty(kHintProperty, QString::fromUtf8(row.hint));
        buttons_[static_cast<size_t>(row.id)] = b;
        // A group of one (追跡) is a toggle of its own, pressed while it is on.
        if (row.checkable && row.group != PanelGroup::Tracking) {
            // operator[] yields a null entry the first time a group is met, so each group gets
            // exactly one QButtonGroup.
            QButtonGroup*& g = groups[row.group];
            if (!g) {
                g = new QButtonGroup(frame_);
                g->setExclusive(true);
            }
            g->addButton(b);
        }
        // Ends as the right edge of the rightmost bottom-bar button.
        if (row.bottomBar) bottomButtonsWidth_ = std::max(bottomButtonsWidth_, row.x + row.w);
    }
    fleetGroup_ = groups[PanelGroup::Fleet];

    QFont small = frame_->font();
    small.setPixelSize(11);
    // Every child of the panel gets the 11-pixel font, but on the bottom bar only tool buttons do,
    // every one found under it.
    for (QWidget* w : frame_->findChildren<QWidget*>()) w->setFont(small);
    for (QWidget* w : bottomBar->findChildren<QToolButton*>()) w->setFont(small);
}

void CommandPanel::show(const CommandPanelView& v, PanelPart part) {
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    // These texts are set on each call whatever part asks for; part only limits the fleet,
    // formation and pause sections.
    shipCountLabel_->setText(q(v.shipCount));
    commandModeLabel_->setText(q(v.commandMode));
    targetLabel_->setText(q(v.target));
    operationTimeLabel_->setText(q(v.operationTime));
    attackModeLabel_->setText(q(v.attackMode));
    headingModeLabel_->setText(q(v.headingMode));
    for (PanelButton b : {PanelButton::DirectCommand, PanelButton::DelegateCommand, PanelButton::HoldFire,
                          PanelButton::OpenFire, PanelButton::HeadingFixed, PanelButton::HeadingNormal,
                          PanelButton::HeadingAuto})
        if (v[b].pressed) press(button(b));
    button(PanelButton::Tracking)->setChecked(v[PanelButton::Tracking].pressed);
    if (part == PanelPart::All || part == PanelPart::Fleets) {
        for (int i = 0; i < kFleetSlots; ++i) button(fleetButton(i))->setEnabled(v[fleetButton(i)].enabled);
        fleetNameLabel_->setText(q(v.fleetName));
        for (int i = 0; i < kFleetSlots; ++i)
            if (v[fleetButton(i)].pressed) press(button(fleetButton(i)));
    }
    if (part == PanelPart::All || part == PanelPart::Formation) {
        formationLabel_->setText(q(v.formation));
        for (PanelButton b : {PanelButton::CloseFormation, PanelButton::NormalFormation, PanelButton::OpenFormation})
            if (v[b].pressed) press(button(b));
    }
    if (part == PanelPart::All || part == PanelPart::Pause) setPauseCaption(q(v.pauseCaption));
}

void CommandPanel::setPauseCaption(const QString& caption) {
    button(PanelButton::Pause)->setText(caption);
}

// The compass view comes first, then the buttons in the order buttons_ holds them.
std::vector<QWidget*> CommandPanel::hintControls() const {
    std::vector<QWidget*> v{compassView_};
    for (QToolButton* b : buttons_) v.push_back(b);
    return v;
}

void CommandPanel::setCommandHints(bool on) {
    // Turning hints off empties the tool tips; the text stays in the property for the next time
    // they are switched on.
    for (QWidget* w : hintControls()) w->setToolTip(on ? w->property(kHintProperty).toString() : QString());
}

void CommandPanel::releaseFleetButtons() {
    // An exclusive QButtonGroup keeps its checked button checked, so exclusivity is lifted while
    // every fleet button is enabled and cleared, then restored.
    fleetGroup_->setExclusive(false);
    for (int i = 0; i < kFleetSlots; ++i) {
        QToolButton* b = button(fleetButton(i));
        b->setEnabled(true);
        b->setChecked(false);
    }
    fleetGroup_->setExclusive(true);
}

}  // namespace qel::ui

