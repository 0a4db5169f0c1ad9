/*
 * Holds the command panel as one fixed table with a row per button, listed in PanelButton order,
 * and derives from a GameState everything the panel shows. A row with an order function turns a
 * press into an Order built from the current state. A row with nullptr leaves the press to the
 * window. commandPanelView reads the selected fleet and fills the panel's texts. For each radio
 * group it presses the button that matches that fleet's mode, and it enables fleet buttons only
 * for slots in use. fleetButton and fleetSlotOf map between fleet slots and the consecutive
 * enumerators FleetF..Fleet4.
 */
#include "flow/CommandTable.h"

namespace qel {

namespace {

using O = std::optional<Order>;

// clang-format off
const std::array<PanelRow, kPanelButtons> kRows = {{
    {PanelButton::Organize, "organizeButton", "艦隊編成", "艦隊の分割と合流", 0, PanelGroup::Organize, false, 3, 288, 82, 17, false, nullptr, ""},
    {PanelButton::Pause, "pauseButton", " 一時停止 ", "ゲームの一時停止", ' ', PanelGroup::Pause, false, 3, 308, 82, 17, false,
     [](const GameState& g) -> O { return Order::pause(g.paused == 0); }, ""},
    {PanelButton::DirectCommand, "directCommandButton", " 直 ", "直接指揮", 'C', PanelGroup::Command, false, 92, 288, 22, 17, true,
     [](const GameState&) -> O { return Order::command(true); }, "直接指揮"},
    {PanelButton::DelegateCommand, "delegateCommandButton", " 委 ", "指揮委任", 'V', PanelGroup::Command, false, 113, 288, 23, 17, true,
     [](const GameState&) -> O { return Order::command(false); }, "指揮委任"},
    {PanelButton::HoldFire, "holdFireButton", " 停 ", "攻撃停止及び艦艇のダメージ回復", 'Z', PanelGroup::Attack, false, 92, 308, 22, 17, true,
     [](const GameState&) -> O { return Order::attack(false); }, "戦闘停止"},
    {PanelButton::OpenFire, "openFireButton", " 攻 ", "攻撃可能", 'X', PanelGroup::Attack, false, 113, 308, 23, 17, true,
     [](const GameState&) -> O { return Order::attack(true); }, "戦闘態勢"},
    {PanelButton::CloseFormation, "closeFormationButton", " 密集 ", "密集陣形(防御重視)", 'Q', PanelGroup::Formation, false, 2, 327, 45, 17, true,
     [](const GameState&) -> O { return Order::formation(1); }, "密集陣形"},
    {PanelButton::NormalFormation, "normalFormationButton", " 通常 ", "通常陣形(移動重視)", 'W', PanelGroup::Formation, false, 47, 327, 45, 17, true,
     [](const GameState&) -> O { return Order::formation(0); }, "通常陣形"},
    {PanelButton::OpenFormation, "openFormationButton", " 散開 ", "散開陣形(攻撃重視)", 'E', PanelGroup::Formation, false, 92, 327, 45, 17, true,
     [](const GameState&) -> O { return Order::formation(2); }, "散開陣形"},
    {PanelButton::HeadingFixed, "headingFixedButton", " 固定 ", "艦隊の向き固定", 'A', PanelGroup::Heading, false, 2, 347, 45, 17, true,
     [](const GameState&) -> O { return Order::headingMode(kHeadingFixed); }, "方位固定"},
    {PanelButton::HeadingNormal, "headingNormalButton", " 通常 ", "艦隊の向きは進行方向と同じ", 'S', PanelGroup::Heading, false, 47, 347, 45, 17, true,
     [](const GameState&) -> O { return Order::headingMode(kHeadingNormal); }, "通常回頭"},
    {PanelButton::HeadingAuto, "headingAutoButton", " 自動 ", "攻撃目標の方向へ自動的に向き変更", 'D', PanelGroup::Heading, false, 92, 347, 45, 17, true,
     [](const GameState&) -> O { return Order::headingMode(kHeadingAuto); }, "方位自動設定"},
    {PanelButton::FleetF, "flagshipFleetButton", " F ", "旗艦艦隊に作戦指示", 'F', PanelGroup::Fleet, false, 2, 367, 41, 17, true,
     [](const GameState&) -> O { return Order::select(0); }, "に作戦指示"},
    {PanelButton::Fleet1, "fleet1Button", " 1 ", "第１艦隊に作戦指示", '1', PanelGroup::Fleet, false, 43, 367, 41, 17, true,
     [](const GameState&) -> O { return Order::select(1); }, "に作戦指示"},
    {PanelButton::Fleet2, "fleet2Button", " 2 ", "第２艦隊に作戦指示", '2', PanelGroup::Fleet, false, 84, 367, 40, 17, true,
     [](const GameState&) -> O { return Order::select(2); }, "に作戦指示"},
    {PanelButton::Fleet3, "fleet3Button", " 3 ", "第３艦隊に作戦指示", '3', PanelGroup::Fleet, false, 124, 367, 40, 17, true,
     [](const GameState&) -> O { return Order::select(3); }, "に作戦指示"},
    {PanelButton::Fleet4, "fleet4Button", " 4 ", "第４艦隊に作戦指示", '4', PanelGroup::Fleet, false, 164, 367, 40, 17, true,
     [](const GameState&) -> O { return Order::select(4); }, "に作戦指示"},
    {PanelButton::DurabilityPage, "durabilityPageButton", " 艦艇耐久度 ", "艦艇のダメージ表示", 0, PanelGroup::InfoPage, true, 0, 2, 69, 16, false, nullptr, ""},
    {PanelButton::StrengthPage, "strengthPageButton", " 戦力情報 ", "艦隊と砲台の能力と担当者表示", 0, PanelGroup::InfoPage, true, 69, 2, 69, 16, false, nullptr, ""},
    {PanelButton::VictoryPage, "victoryPageButton", " 勝利条件 ", "敵軍と自軍の勝利条件表示", 0, PanelGroup::InfoPage, true, 138, 2, 69, 16, false, nullptr, ""},
    {PanelButton::CloseInfo, "closeInfoButton", " 閉じる ", "情報画面を閉じる", 0, PanelGroup::InfoPage, true, 207, 2, 69, 16, false, nullptr, ""},
    {PanelButton::MapInfo, "mapInfoButton", "情報", "艦隊と砲台の番号と射程距離表示", 0, PanelGroup::MapInfo, true, 276, 2, 37, 16, false, nullptr, ""},
    {PanelButton::Tracking, "trackingButton", "追跡", "指示を与える艦隊を常に画面中央に表示", 0, PanelGroup::Tracking, true, 313, 2, 36, 16, true,
     [](const GameState& g) -> O { return Order::tracking(g.tracking != 1); }, ""},
}};
// clang-format on

}  // namespace

// The table is a namespace-scope constant, so the returned reference stays valid for the whole
// run.
const std::array<PanelRow, kPanelButtons>& panelRows() {
    return kRows;
}

// Indexes by the enumerator's value, so kRows must list its rows in exactly the enum's order:
// PanelButton::Pause (1) gives the second row.
const PanelRow& panelRow(PanelButton b) {
    return kRows[static_cast<size_t>(b)];
}

// Relies on FleetF..Fleet4 being consecutive enumerators: slot 0 gives FleetF and slot 3 gives
// Fleet3. The slot is expected to be 0..4.
PanelButton fleetButton(int slot) {
    return static_cast<PanelButton>(static_cast<int>(PanelButton::FleetF) + slot);
}

int fleetSlotOf(PanelButton b) {
    // Fleet2 (14) minus FleetF (12) gives 2. Organize gives -12, and a button after the fleets
    // gives 5 or more; both fall outside the range and become -1.
    const int i = static_cast<int>(b) - static_cast<int>(PanelButton::FleetF);
    return i >= 0 && i < kFleetSlots ? i : -1;
}

// Only the upper bound is tested, so a selection at or past kFleetSlots reads as slot 0, the
// flagship fleet.
int selectedFleetSlot(const GameState& g) {
    return g.selectedSlot < kFleetSlots ? g.selectedSlot : 0;
}

// Starts from a default view in which every button is enabled and none is pressed. The code below
// then presses at most one button in each mode group.
CommandPanelView commandPanelView(const GameState& g, bool detailedMapInfo) {
    CommandPanelView v;
    auto press = [&v](PanelButton b) { v.buttons[static_cast<size_t>(b)].pressed = true; };
    // Side 0 holds the fleet shown here. Side 1 supplies the unit named in the target text, which
    // takes the "敵" prefix.
    const UnitRecord& u = g.unit(0, selectedFleetSlot(g));
    v.fleetName = u.name.toUtf8() + " ";
    v.shipCount = std::to_string(u.shipCount());
    // Any nonzero value counts as direct command; only 0 means delegated.
    if (u.direct() != 0) {
        v.commandMode = "直接指揮 ";
        press(PanelButton::DirectCommand);
    } else {
        v.commandMode = "指揮委任 ";
        press(PanelButton::DelegateCommand);
    }
    // A target index outside 0..kSlots-1, such as a negative one, leaves the target text empty.
    if (u.target() >= 0 && u.target() < kSlots) v.target = "敵" + g.unit(1, u.target()).name.toUtf8() + " ";
    // When neither side wins by time, only the elapsed time is shown. Otherwise side 0's limit is
    // used if side 0 wins by time, else side 1's. For example, with operationTime 120, winByTime
    // {0,1} and timeLimit[1] 600, the text is "120/600 ".
    if (g.winByTime[0] == 0 && g.winByTime[1] == 0) {
        v.operationTime = std::to_string(g.operationTime) + " ";
    } else {
        const int limit = g.winByTime[0] == 1 ? g.timeLimit[0] : g.timeLimit[1];
        v.operationTime = std::to_string(g.operationTime) + "/" + std::to_string(limit) + " ";
    }
    // Only 0 means hold fire; any other value shows and presses open fire.
    if (u.attackAllowed() == 0) {
        v.attackMode = "攻撃停止 ";
        press(PanelButton::HoldFire);
    } else {
        v.attackMode = "攻撃可能 ";
        press(PanelButton::OpenFire);
    }
    // Fixed heading is tested first, so a fleet flagged both fixed and auto shows as fixed.
    if (u.headingFixed() == 1) {
        v.headingMode = "方位固定 ";
        press(PanelButton::HeadingFixed);
    } else if (u.autoHeading() == 1) {
        v.headingMode = "自動回頭 ";
        press(PanelButton::HeadingAuto);
    } else {
        v.headingMode = "通常回頭 ";
        press(PanelButton::HeadingNormal);
    }
    // Any nonzero tracking value counts as tracking, both for the label and for the pressed state.
    v.viewMode = g.tracking != 0 ? "追跡表示 " : "通常表示 ";
    if (g.tracking != 0) press(PanelButton::Tracking);
    // Only fleet buttons get an enabled flag here: a slot whose unit's inUse() is not 1 is greyed
    // out. Every other button keeps enabled = true.
    for (int i = 0; i < kFleetSlots; ++i)
        v.buttons[static_cast<size_t>(fleetButton(i))].enabled = g.unit(0, i).inUse() == 1;
    // An out-of-range selection still shows the flagship's data from above but presses no fleet
    // button.
    if (g.selectedSlot < kFleetSlots) press(fleetButton(g.selectedSlot));
    // Codes 0, 1 and 2 match the Order::formation values in the table rows. Any other code leaves
    // the formation text empty and presses no formation button.
    switch (u.formation()) {
        case 0:
            v.formation = "通常陣形";
            press(PanelButton::NormalFormation);
            break;
        case 1:
            v.formation = "密集陣形";
            press(PanelButton::CloseFormation);
            break;
        case 2:
            v.formation = "散開陣形";
            press(PanelButton::OpenFormation);
            break;
        default:
            break;
    }
    v.mapInfo = detailedMapInfo ? "詳細情報" : "通常情報";
    // The caption names the action a press would take: pause while running, release while paused.
    v.pauseCaption = g.paused == 0 ? " 一時停止 " : " 停止解除 ";
    return v;
}

}  // namespace qel
