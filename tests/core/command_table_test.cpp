// The command panel's table and the texts and button states it shows for a
// game state, without a window.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "flow/CommandTable.h"
#include "sim/HeadlessHost.h"
#include "sim/Operation.h"
#include "sim_fixture.h"

using namespace qel;

namespace {

// The standard battle with seed 7. Slots 0 and 1 of side 0 get direct command, fire allowed,
// normal heading and formation 0, and no target (-1). The state is unpaused at time 0 with no win
// by time.
GameState battle() {
    GameState g;
    qel::testing::setUpBattle(g, qel::testing::standardBattle(), 7);
    g.selectedSlot = 0;
    for (int slot : {0, 1}) {
        UnitRecord& u = g.unit(0, slot);
        u.direct() = 1;
        u.attackAllowed() = 1;
        u.autoHeading() = 0;
        u.headingFixed() = 0;
        u.formation() = 0;
        u.target() = -1;
    }
    g.paused = 0;
    g.operationTime = 0;
    g.winByTime = {0, 0};
    return g;
}

// Collects the ids of the buttons flagged as pressed, by their index.
std::set<PanelButton> pressed(const CommandPanelView& v) {
    std::set<PanelButton> out;
    for (int i = 0; i < kPanelButtons; ++i)
        if (v.buttons[static_cast<size_t>(i)].pressed) out.insert(static_cast<PanelButton>(i));
    return out;
}

}  // namespace

// Every row has a distinct name and key, its id in its place, and gives an
// order exactly when it is not one of the window's own actions.
TEST(CommandTable, RowsAreConsistent) {
    std::set<std::string> names;
    std::set<char> keys;
    for (int i = 0; i < kPanelButtons; ++i) {
        const PanelRow& row = panelRows()[static_cast<size_t>(i)];
        EXPECT_EQ(static_cast<int>(row.id), i);
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // A key of 0 means no key and is left out of the uniqueness check.
        if (row.key != 0) EXPECT_TRUE(keys.insert(row.key).second) << row.name;
        const bool windowAction = row.group == PanelGroup::Organize || row.group == PanelGroup::InfoPage ||
                                  row.group == PanelGroup::MapInfo;
        EXPECT_EQ(row.order == nullptr, windowAction) << row.name;
    }
    // fleetButton and fleetSlotOf must invert each other; a button that is not a fleet button
    // gives -1.
    for (int s = 0; s < kFleetSlots; ++s) EXPECT_EQ(fleetSlotOf(fleetButton(s)), s);
    EXPECT_EQ(fleetSlotOf(PanelButton::Pause), -1);
    GameState g = battle();
    // The Pause order's a is 1 when the game runs and 0 when it is paused, so the same button
    // pauses and resumes.
    const Order pause = *panelRow(PanelButton::Pause).order(g);
    EXPECT_EQ(pause.kind, OrderKind::Pause);
    EXPECT_EQ(pause.a, 1);
    g.paused = 1;
    EXPECT_EQ(panelRow(PanelButton::Pause).order(g)->a, 0);
}

// The texts and the pressed buttons follow the selected fleet, over a table
// of states.
TEST(CommandTable, ViewFollowsTheSelectedFleet) {
    struct Case {
        const char* what;
        void (*set)(GameState&);
        const char *command, *attack, *heading, *formation, *time, *pause;
        std::set<PanelButton> pressed;
    };
    const Case cases[] = {
        {"fresh", [](GameState&) {}, "直接指揮 ", "攻撃可能 ", "通常回頭 ", "通常陣形", "0 ", " 一時停止 ",
         {PanelButton::DirectCommand, PanelButton::OpenFire, PanelButton::HeadingNormal, PanelButton::NormalFormation,
          PanelButton::FleetF}},
        {"delegated, holding fire, auto heading, open, paused, timed",
         [](GameState& g) {
             UnitRecord& u = g.unit(0, 0);
             u.direct() = 0;
             u.attackAllowed() = 0;
             u.autoHeading() = 1;
             u.formation() = 2;
             g.paused = 1;
             g.operationTime = 57;
             g.winByTime[1] = 1;
             g.timeLimit[1] = 2000;
         },
         "指揮委任 ", "攻撃停止 ", "自動回頭 ", "散開陣形", "57/2000 ", " 停止解除 ",
         {PanelButton::DelegateCommand, PanelButton::HoldFire, PanelButton::HeadingAuto, PanelButton::OpenFormation,
          PanelButton::FleetF}},
        {"fixed heading wins over auto, close formation, fleet 1",
         [](GameState& g) {
             g.unit(0, 1).headingFixed() = 1;
             g.unit(0, 1).autoHeading() = 1;
             g.unit(0, 1).formation() = 1;
             g.selectedSlot = 1;
         },
         "直接指揮 ", "攻撃可能 ", "方位固定 ", "密集陣形", "0 ", " 一時停止 ",
         {PanelButton::DirectCommand, PanelButton::OpenFire, PanelButton::HeadingFixed, PanelButton::CloseFormation,
          PanelButton::Fleet1}},
        {"a selection outside the fleets stands for the flagship fleet, none pressed",
         [](GameState& g) {
             g.selectedSlot = 7;
             g.unit(0, 0).formation() = 9;
         },
         "直接指揮 ", "攻撃可能 ", "通常回頭 ", "", "0 ", " 一時停止 ",
         {PanelButton::DirectCommand, PanelButton::OpenFire, PanelButton::HeadingNormal}},
    };
    // Each case starts from a fresh battle. The formation value 9 in the last case gives an empty
    // text and no formation button pressed, and slot 7 presses no fleet button.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameState g = battle();
        c.set(g);
        // The second argument picks the map information text: true gives 詳細情報, false gives 通常情報,
        // as the next test shows.
        const CommandPanelView v = commandPanelView(g, false);
        EXPECT_EQ(v.commandMode, c.command);
        EXPECT_EQ(v.attackMode, c.attack);
        EXPECT_EQ(v.headingMode, c.heading);
        EXPECT_EQ(v.formation, c.formation);
        EXPECT_EQ(v.operationTime, c.time);
        EXPECT_EQ(v.pauseCaption, c.pause);
        EXPECT_EQ(pressed(v), c.pressed);
        // The fleet name is the selected slot's unit name followed by a space. Slot 7 maps to slot
        // 0 through selectedFleetSlot.
        EXPECT_EQ(v.fleetName, g.unit(0, selectedFleetSlot(g)).name.toUtf8() + " ");
    }
}

// Target, view mode, map information and the fleet buttons of empty slots.
TEST(CommandTable, TargetViewAndFleetButtons) {
    // Target 1 shows 敵 and enemy unit 1's name. Tracking 1 gives the tracking caption. Slot 3 not
    // in use must disable its fleet button.
    GameState g = battle();
    g.unit(0, 0).target() = 1;
    g.tracking = 1;
    g.unit(0, 3).inUse() = 0;
    const CommandPanelView v = commandPanelView(g, true);
    EXPECT_EQ(v.target, "敵" + g.unit(1, 1).name.toUtf8() + " ");
    EXPECT_EQ(v.viewMode, "追跡表示 ");
    EXPECT_EQ(v.mapInfo, "詳細情報");
    for (int s = 0; s < kFleetSlots; ++s)
        EXPECT_EQ(v[fleetButton(s)].enabled, g.unit(0, s).inUse() == 1) << s;
    g.unit(0, 0).target() = -1;
    EXPECT_EQ(commandPanelView(g, false).target, "");
    EXPECT_EQ(commandPanelView(g, false).mapInfo, "通常情報");
}

// The simulator's decidedAt is the operation time the panel shows when the
// operation ends, whether a battle or the clock decided it: an author reads
// the same number in both.
TEST(CommandTable, DecidedAtIsTheOperationTimeThePanelShows) {
    // Both fleets are delegated and both sides win by destroying all fleets. The copy for the
    // clock case is taken before runOperation changes g.
    GameState g = battle();
    for (int slot : {0, 1}) g.unit(0, slot).direct() = 0;
    g.winByAllFleets = {1, 1};
    GameState timed = g;
    HeadlessHost host;
    const OperationRun run = runOperation(g, host, 200000);
    ASSERT_TRUE(run.decidedAt);
    // The panel shows decidedAt followed by a space.
    EXPECT_EQ(commandPanelView(g, false).operationTime, std::to_string(*run.decidedAt) + " ");

    // Side 1 wins by time at limit 40, so the run must be decided at 40, and the panel shows
    // "40/40 ".
    timed.winByTime = {0, 1};
    timed.timeLimit = {0, 40};
    HeadlessHost clockHost;
    const OperationRun byClock = runOperation(timed, clockHost, 200000);
    ASSERT_TRUE(byClock.decidedAt);
    EXPECT_EQ(*byClock.decidedAt, 40);
    EXPECT_EQ(commandPanelView(timed, false).operationTime, "40/40 ");
}
