// The main window: operation start, command panel texts, orders, pause,
// radar drag, screens, menus, music names, layout and dialog placement.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/GameFolder.h"
#include "app/MainWindow.h"
#include "platform/Platform.h"
#include "sim/HeadlessHost.h"
#include "sim/Simulation.h"
#include "sim/StateHash.h"
#include "state/FilesIo.h"
#include "state/FilesUnitStage.h"
#include "view/GameText.h"
#include "widget_lookup.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

// A main window on a copy of the sample campaign; every dialog is answered at once.
struct Window {
    // The sample campaign is copied into the temporary folder before the MainWindow is built on
    // it. The modal hook goes in first, so any dialog opened while the window is built or an
    // operation starts is recorded by title and accepted without blocking the test.
    Window() {
        fs::copy(QEL_TEST_DATA_DIR "/sample", dir(), fs::copy_options::recursive);
        // setModalHook hands back the hook it replaces. Keeping it in old lets the destructor put
        // it back, which also undoes any hook a test installs later.
        old = platform::setModalHook([this](QDialog& d) {
            dialogs.push_back(d.windowTitle());
            return int(QDialog::Accepted);
        });
        form = std::make_unique<MainWindow>(dir());
    }
    ~Window() {
        // The window is destroyed first, while the recording hook is still in place, so any dialog
        // raised during teardown is still answered at once. Only then is the earlier hook
        // restored.
        form.reset();
        platform::setModalHook(old);
    }
    // Derived from tmp on each call, so it names the same folder for the fixture's whole life.
    fs::path dir() const { return fs::path(tmp.path().toStdString()); }
    GameState& g() { return form->game(); }
    const ui::CommandPanel& p() { return form->battle().commandPanel(); }
    // The record of side 0 in the selected slot, looked up at call time. A reference taken from it
    // keeps pointing at that slot even after the selection changes.
    UnitRecord& selected() { return g().unit(0, g().selectedSlot); }
    QString status() { return test::child<QLabel>(*form, "statusLine")->text(); }
    // Starts operation 1, 1 straight from the window. The result is false when the stage cannot be
    // loaded, as the missing d1_1.dat test shows.
    bool start() { return form->startOperation(1, 1); }

    // Declared before form and therefore destroyed after it, so the copied files exist for as long
    // as the window does.
    QTemporaryDir tmp;
    platform::ModalHook old;
    // Titles of the dialogs the constructor's hook answered, in order; tests count them to see
    // which messages appeared.
    QStringList dialogs;
    std::unique_ptr<MainWindow> form;
};

}  // namespace

TEST(Window, StartsOnTheTitlePanelWithTheFileMenu) {
    // A fresh window shows the scene screen with the File menu usable but Save disabled, and a 640
    // by 480 central area, the size the layout numbers in later tests start from.
    Window w;
    EXPECT_TRUE(w.form->isShown(Screen::Scene));
    EXPECT_FALSE(w.form->isShown(Screen::Battle));
    EXPECT_TRUE(test::child<QMenu>(*w.form, "fileMenu")->menuAction()->isEnabled());
    EXPECT_FALSE(test::child<QAction>(*w.form, "saveAction")->isEnabled());
    EXPECT_EQ(w.form->centralWidget()->size(), QSize(640, 480));
}

TEST(Window, BriefingStartShowsTheScriptOnTheStarMapThenTheOperation) {
    Window w;
    // startBriefing puts the game in mode 1 and keeps the scene screen up, with the campaign
    // waiting on the script instead of entering battle.
    ASSERT_TRUE(w.form->startBriefing(1, 1));
    GameState& g = w.g();
    EXPECT_EQ(g.gameMode, 1);
    EXPECT_TRUE(w.form->isShown(Screen::Scene));
    EXPECT_FALSE(w.form->isShown(Screen::Battle));
    ASSERT_TRUE(w.form->campaign().waiting());
    EXPECT_TRUE(w.form->title().text().startsWith(QStringLiteral("作戦１　辺境宙域の演習を開始する。")))
        << w.form->title().text().toStdString();
    // Each click advances the script. The bound of 20 makes a script that never stops waiting fail
    // the checks below rather than hang the test.
    for (int i = 0; i < 20 && w.form->campaign().waiting(); ++i) w.form->campaign().click();
    // When the script ends the campaign switches to the operation itself: mode 2, with the battle
    // screen shown.
    EXPECT_EQ(w.form->campaign().state(), Campaign::State::Operation);
    EXPECT_EQ(g.gameMode, 2);
    EXPECT_TRUE(w.form->isShown(Screen::Battle));
    EXPECT_EQ(g.operation, 1);
}

TEST(Window, OperationStartShowsTheBattleScreenRunning) {
    Window w;
    ASSERT_TRUE(w.start());
    GameState& g = w.g();
    // Starting an operation runs the battle timer at once with interval gameSpeed + 1, unpaused,
    // with slot 0 selected.
    EXPECT_EQ(g.gameMode, 2);
    EXPECT_TRUE(w.form->isShown(Screen::Battle));
    EXPECT_FALSE(w.form->isShown(Screen::Scene));
    EXPECT_TRUE(w.form->battle().timer().running());
    EXPECT_EQ(w.form->battle().timer().interval(), g.gameSpeed + 1);
    EXPECT_EQ(g.paused, 0);
    EXPECT_EQ(g.selectedSlot, 0);
    EXPECT_EQ(w.dialogs.size(), 1);  // the opening dialog
    // Save is enabled once a battle is in progress, unlike on the title screen.
    EXPECT_TRUE(test::child<QAction>(*w.form, "saveAction")->isEnabled());
    // The map view fills the space left of the command panel above the bottom bar.
    EXPECT_EQ(g.viewWidth, 640 - 208 - 5);
    // From 640 by 480 the width is 640 − 208 − 5 = 427 and the height 480 − 20 − 8 = 452. The map
    // image in the store has the same size as the widget.
    EXPECT_EQ(g.viewHeight, 480 - 20 - 8);
    EXPECT_EQ(test::child<QWidget>(*w.form, "mapView")->size(), QSize(g.viewWidth, g.viewHeight));
    EXPECT_EQ(w.form->store().image(view::Image::Map).size(), QSize(g.viewWidth, g.viewHeight));
    // The command panel sits at x 432 = 640 − 208, with height 460 = 480 − 20, the bottom bar
    // below it.
    EXPECT_EQ(w.form->battle().commandPanel().frame()->geometry(), QRect(432, 0, 208, 460));
    // The status line: 201 pixels on the right of the bottom bar.
    EXPECT_EQ(test::child<QLabel>(*w.form, "statusLine")->mapTo(w.form->centralWidget(), QPoint(0, 0)).x(), 640 - 2 - 201);
    EXPECT_EQ(test::child<QLabel>(*w.form, "statusLine")->width(), 201);
    // The player's commander leads the flagship fleet.
    EXPECT_EQ(g.roster[0][1].leadership(), 120);
    // Slot 1 of side 0 in the roster holds the commander; the name and the leadership of 120 come
    // from the sample data.
    EXPECT_EQ(g.roster[0][1].name.toUtf8(), "司令官");
    EXPECT_EQ(test::child<QLabel>(*w.form, "fleetNameLabel")->text(), QStringLiteral("旗艦艦隊 "));
    // The slot 0 fleet button is checked because the operation starts with slot 0 selected.
    EXPECT_TRUE(w.p().button(fleetButton(0))->isChecked());
    // A few ticks run the simulation.
    for (int i = 0; i < 9; ++i) w.form->battle().tick();
    // Nine ticks give an operation time of 3, so the clock advances once per three ticks here.
    EXPECT_EQ(g.operationTime, 3);
}

TEST(Window, MissingStageReturnsToTheTitleWithAMessage) {
    Window w;
    // Without the stage file startOperation fails. The window stays on the scene screen, no timer
    // runs, and the one recorded dialog is the error message.
    fs::remove(w.dir() / "d1_1.dat");
    EXPECT_FALSE(w.start());
    EXPECT_TRUE(w.form->isShown(Screen::Scene));
    EXPECT_FALSE(w.form->battle().timer().running());
    ASSERT_EQ(w.dialogs.size(), 1);
}

TEST(Window, MapClickSetsCourseHeadingAndStatus) {
    Window w;
    ASSERT_TRUE(w.start());
    GameState& g = w.g();
    UnitRecord& u = w.selected();
    // Both flags are cleared so the click itself decides the heading.
    u.headingFixed() = 0;
    u.autoHeading() = 0;
    // Click right of the fleet on the map: heading 270.
    const QPoint px(u.x() - g.viewX + 50, u.y() - g.viewY);
    // px is in view coordinates: the fleet's map position minus the view origin, moved 50 pixels
    // to the right. The destination is px plus the origin, which is back in map coordinates.
    QTest::mouseClick(test::child<QWidget>(*w.form, "mapView"), Qt::LeftButton, {}, px);
    EXPECT_EQ(u.destX(), px.x() + g.viewX);
    EXPECT_EQ(u.destY(), px.y() + g.viewY);
    // A click to the right gives 270; the table below fills in the rest of the convention.
    EXPECT_EQ(u.orderedHeading(), 270);
    EXPECT_EQ(w.status(),
              QStringLiteral(" 旗艦艦隊針路設定 ") + QString::asprintf("X%.4d Y%.4d", u.destX(), u.destY()));

    // Offsets from the fleet in view pixels, each with the heading it should give. A click on the
    // fleet itself gives 0, above gives 180, left 90, below 0, and below-right 315. The angle
    // grows from straight down through left and up to right.
    struct Case {
        int dx, dy, heading;
    } cases[] = {{0, 0, 0}, {0, -40, 180}, {-40, 0, 90}, {0, 40, 0}, {40, 40, 315}};
    for (const Case& c : cases) {
        w.form->battle().mapClicked(QPoint(u.x() - g.viewX + c.dx, u.y() - g.viewY + c.dy));
        EXPECT_EQ(u.orderedHeading(), c.heading) << c.dx << "," << c.dy;
    }
    // A fixed heading, or an automatic one with a target, keeps its value.
    u.headingFixed() = 1;
    // With the heading fixed, the click still moves the destination to 5 + viewX but leaves the
    // ordered 123 alone.
    u.orderedHeading() = 123;
    w.form->battle().mapClicked(QPoint(5, 5));
    EXPECT_EQ(u.orderedHeading(), 123);
    EXPECT_EQ(u.destX(), 5 + g.viewX);
    u.headingFixed() = 0;
    u.autoHeading() = 1;
    u.target() = 2;
    w.form->battle().mapClicked(QPoint(7, 9));
    EXPECT_EQ(u.orderedHeading(), 123);
    // Automatic heading with target 2 also kept 123. Target −1 means no target, so the next click
    // turns the fleet again; 10 pixels above it gives 180.
    u.target() = -1;
    w.form->battle().mapClicked(QPoint(u.x() - g.viewX, u.y() - g.viewY - 10));
    EXPECT_EQ(u.orderedHeading(), 180);
}

TEST(Window, CourseMessageIsZeroPadded) {
    Window w;
    ASSERT_TRUE(w.start());
    GameState& g = w.g();
    // The view is moved to the bottom of the 2000-unit map so a click can reach y 1999. x 7 with
    // viewX 0 then shows as X0007, padded to four digits.
    g.viewX = 0;
    g.viewY = static_cast<std::int16_t>(2000 - g.viewHeight);
    w.form->battle().mapClicked(QPoint(7, 1999 - g.viewY));
    EXPECT_TRUE(w.status().endsWith(QStringLiteral("X0007 Y1999"))) << w.status().toStdString();
}

TEST(Window, CompassClickOrdersAHeadingInNormalMode) {
    Window w;
    ASSERT_TRUE(w.start());
    UnitRecord& u = w.selected();
    u.headingFixed() = 1;
    // The click at (39, 5) gives 180 and the later one at (70, 31) gives 270, the values the map
    // uses for up and right. A compass order clears both the fixed and the automatic flag, asks
    // for a panel refresh and checks the normal heading button.
    QTest::mouseClick(w.form->battle().commandPanel().compassView(), Qt::LeftButton, {}, QPoint(39, 5));
    EXPECT_EQ(u.orderedHeading(), 180);
    EXPECT_EQ(u.headingFixed(), 0);
    EXPECT_EQ(u.autoHeading(), 0);
    EXPECT_EQ(w.g().panelRefreshRequest, 1);
    EXPECT_EQ(w.status(), QStringLiteral(" 旗艦艦隊回頭"));
    EXPECT_TRUE(w.p().button(PanelButton::HeadingNormal)->isChecked());
    w.form->battle().compassClicked(QPoint(70, 31));
    EXPECT_EQ(u.orderedHeading(), 270);
}

TEST(Window, OperationTimeTexts) {
    Window w;
    ASSERT_TRUE(w.start());
    GameState& g = w.g();
    // The time is 57 in every case; only the win-by-time flags and the limits vary.
    g.operationTime = 57;
    struct Case {
        int own, enemy, ownLimit, enemyLimit;
        const char* want;
    } cases[] = {{0, 0, 0, 0, "57 "},
                 {1, 0, 3000, 9, "57/3000 "},
                 {0, 1, 9, 2000, "57/2000 "},
                 {1, 1, 100, 200, "57/100 "}};
    // When no side wins by time, only the time shows. Otherwise the limit of the side that does is
    // appended, and the own side's wins when both do, as the last case with 100 and 200 shows.
    for (const Case& c : cases) {
        // winByTime holds one byte per side, own side first, so the ints are narrowed.
        g.winByTime = {static_cast<std::uint8_t>(c.own), static_cast<std::uint8_t>(c.enemy)};
        g.timeLimit = {c.ownLimit, c.enemyLimit};
        w.form->battle().refreshCommandPanel(PanelPart::Modes);
        EXPECT_EQ(test::child<QLabel>(*w.form, "operationTimeLabel")->text(), QString::fromUtf8(c.want));
    }
}

TEST(Window, PanelTextsFollowTheSelectedFleet) {
    Window w;
    ASSERT_TRUE(w.start());
    GameState& g = w.g();
    UnitRecord& u = w.selected();
    // Each field is set to a value whose label and button the panel is checked for below: direct 0
    // means delegated command, attackAllowed 1 open fire, and formation 2 open formation.
    u.direct() = 0;
    u.attackAllowed() = 1;
    u.autoHeading() = 1;
    u.headingFixed() = 0;
    u.formation() = 2;
    u.target() = 1;
    g.tracking = 1;
    // The call with no part given updates every label checked here, formation included.
    w.form->battle().refreshCommandPanel();
    EXPECT_EQ(test::child<QLabel>(*w.form, "commandModeLabel")->text(), QStringLiteral("指揮委任 "));
    EXPECT_TRUE(w.p().button(PanelButton::DelegateCommand)->isChecked());
    EXPECT_EQ(test::child<QLabel>(*w.form, "attackModeLabel")->text(), QStringLiteral("攻撃可能 "));
    EXPECT_TRUE(w.p().button(PanelButton::OpenFire)->isChecked());
    EXPECT_EQ(test::child<QLabel>(*w.form, "headingModeLabel")->text(), QStringLiteral("自動回頭 "));
    EXPECT_EQ(test::child<QLabel>(*w.form, "formationLabel")->text(), QStringLiteral("散開陣形"));
    EXPECT_TRUE(w.p().button(PanelButton::OpenFormation)->isChecked());
    EXPECT_EQ(test::child<QLabel>(*w.form, "targetLabel")->text(), QStringLiteral("敵第１艦隊 "));
    EXPECT_EQ(test::child<QLabel>(*w.form, "shipCountLabel")->text(), QString::number(u.shipCount()));
    // Formation is refreshed only for parts 0 and 2.
    u.formation() = 1;
    // After the fleet's formation changes, Modes leaves the formation label at its old text;
    // Formation brings it up to date.
    w.form->battle().refreshCommandPanel(PanelPart::Modes);
    EXPECT_EQ(test::child<QLabel>(*w.form, "formationLabel")->text(), QStringLiteral("散開陣形"));
    w.form->battle().refreshCommandPanel(PanelPart::Formation);
    EXPECT_EQ(test::child<QLabel>(*w.form, "formationLabel")->text(), QStringLiteral("密集陣形"));
    // Fleet buttons of empty slots are disabled.
    for (int i = 0; i < kFleetSlots; ++i)
        EXPECT_EQ(w.p().button(fleetButton(i))->isEnabled(), g.unit(0, i).inUse() == 1);
}

TEST(Window, FleetSelection) {
    Window w;
    ASSERT_TRUE(w.start());
    GameState& g = w.g();
    int other = -1;
    for (int i = 1; i < kFleetSlots; ++i)
        if (g.unit(0, i).inUse() == 1) other = i;
    // other ends as the highest slot after 0 that is in use.
    ASSERT_GT(other, 0) << "the sample campaign has a second own fleet";
    // A status message is set first, so an unchanged status proves that the click on the already
    // selected fleet did nothing. showStatusMessage puts a space before the text.
    w.form->battle().showStatusMessage(QStringLiteral("x"));
    g.mapRedrawRequest = 0;
    w.p().button(fleetButton(0))->click();  // already selected: nothing happens
    EXPECT_EQ(w.status(), QStringLiteral(" x"));
    EXPECT_EQ(g.mapRedrawRequest, 0);
    // Choosing another fleet moves selectedSlot, asks for a map redraw, names the fleet in the
    // status line, checks its button and unchecks slot 0's.
    w.p().button(fleetButton(other))->click();
    EXPECT_EQ(g.selectedSlot, other);
    EXPECT_EQ(g.mapRedrawRequest, 1);
    EXPECT_EQ(w.status(), QStringLiteral(" ") + view::toQString(g.unit(0, other).name) +
                              QStringLiteral("に作戦指示"));
    EXPECT_TRUE(w.p().button(fleetButton(other))->isChecked());
    EXPECT_FALSE(w.p().button(fleetButton(0))->isChecked());
}

TEST(Window, FormationButtons) {
    Window w;
    ASSERT_TRUE(w.start());
    GameState& g = w.g();
    UnitRecord& u = w.selected();
    // Normal formation with a disorder of 10, so the effect of each button can be told apart.
    u.formation() = 0;
    u.disorder() = 10;
    w.p().button(PanelButton::NormalFormation)->click();  // the formation in use: message and re-lay, no disorder
    EXPECT_EQ(u.disorder(), 10);
    EXPECT_EQ(g.rebuildFormation[0][0], 1);
    EXPECT_EQ(w.status(), QStringLiteral(" 旗艦艦隊通常陣形"));
    // Cleared so the next click's own rebuild request can be seen.
    g.rebuildFormation[0][0] = 0;
    // Switching formation raises disorder from 10 to 40 and asks for the rebuild again; the
    // formation label follows at once.
    w.p().button(PanelButton::CloseFormation)->click();
    EXPECT_EQ(u.formation(), 1);
    EXPECT_EQ(u.disorder(), 40);
    EXPECT_EQ(g.rebuildFormation[0][0], 1);
    EXPECT_EQ(w.status(), QStringLiteral(" 旗艦艦隊密集陣形"));
    EXPECT_EQ(test::child<QLabel>(*w.form, "formationLabel")->text(), QStringLiteral("密集陣形"));
    w.p().button(PanelButton::OpenFormation)->click();
    EXPECT_EQ(u.formation(), 2);
    EXPECT_EQ(w.status(), QStringLiteral(" 旗艦艦隊散開陣形"));
}

TEST(Window, ModeButtonsWriteTheFleetAndTheStatus) {
    Window w;
    ASSERT_TRUE(w.start());
    UnitRecord& u = w.selected();
    // A heading of 77 shows that the fixed-heading button copies the current heading into the
    // ordered one.
    u.heading() = 77;
    struct Case {
        QToolButton* button;
        const char* status;
    };
    const ui::CommandPanel& p = w.p();
    // The buttons form heading, fire and command groups. Clicking them in this order ends with
    // normal heading, open fire and direct command, the states checked after the loop.
    const Case cases[] = {{p.button(PanelButton::HeadingFixed), " 旗艦艦隊方位固定"}, {p.button(PanelButton::HeadingAuto), " 旗艦艦隊方位自動設定"},
                          {p.button(PanelButton::HeadingNormal), " 旗艦艦隊通常回頭"}, {p.button(PanelButton::HoldFire), " 旗艦艦隊戦闘停止"},
                          {p.button(PanelButton::OpenFire), " 旗艦艦隊戦闘態勢"},  {p.button(PanelButton::DelegateCommand), " 旗艦艦隊指揮委任"},
                          {p.button(PanelButton::DirectCommand), " 旗艦艦隊直接指揮"}};
    w.p().button(PanelButton::HeadingFixed)->click();
    EXPECT_EQ(u.headingFixed(), 1);
    EXPECT_EQ(u.orderedHeading(), 77);
    for (const Case& c : cases) {
        c.button->click();
        EXPECT_EQ(w.status(), QString::fromUtf8(c.status));
        EXPECT_TRUE(c.button->isChecked());
    }
    EXPECT_EQ(u.headingFixed(), 0);
    EXPECT_EQ(u.autoHeading(), 0);
    EXPECT_EQ(u.attackAllowed(), 1);
    EXPECT_EQ(u.direct(), 1);
    // Each group can still be switched back one button at a time.
    w.p().button(PanelButton::HeadingAuto)->click();
    EXPECT_EQ(u.autoHeading(), 1);
    w.p().button(PanelButton::HoldFire)->click();
    EXPECT_EQ(u.attackAllowed(), 0);
    w.p().button(PanelButton::DelegateCommand)->click();
    EXPECT_EQ(u.direct(), 0);
}

TEST(Window, InformationAndTrackingToggles) {
    Window w;
    ASSERT_TRUE(w.start());
    GameState& g = w.g();
    // MapInfo only flips the panel's detailed view. Tracking writes g.tracking and asks for a map
    // redraw.
    w.p().button(PanelButton::MapInfo)->click();
    EXPECT_TRUE(w.p().detailedMapInfo());
    w.p().button(PanelButton::MapInfo)->click();
    EXPECT_FALSE(w.p().detailedMapInfo());
    w.p().button(PanelButton::Tracking)->click();
    EXPECT_EQ(g.tracking, 1);
    EXPECT_EQ(g.mapRedrawRequest, 1);
    EXPECT_TRUE(w.p().button(PanelButton::Tracking)->isChecked());
    w.p().button(PanelButton::Tracking)->click();
    EXPECT_EQ(g.tracking, 0);
    EXPECT_FALSE(w.p().button(PanelButton::Tracking)->isChecked());
    // Tracking ended by moving the view by hand shows as released.
    w.p().button(PanelButton::Tracking)->click();
    // Pressing on the radar while tracking ends the tracking, and the button loses its check to
    // match.
    QTest::mousePress(w.p().radarView(), Qt::LeftButton, {}, QPoint(100, 60));
    QTest::mouseRelease(w.p().radarView(), Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_EQ(g.tracking, 0);
    EXPECT_FALSE(w.p().button(PanelButton::Tracking)->isChecked());
}

// Paused with tracking on, the view follows the fleet the player selects.
TEST(Window, APausedViewFollowsTheSelectedFleetWhenTracking) {
    // Tracking is turned on before pausing. Three ticks give the pause time to stop the timer.
    Window w;
    ASSERT_TRUE(w.start());
    GameState& g = w.g();
    ASSERT_EQ(g.unit(0, 1).inUse(), 1);
    w.p().button(PanelButton::Tracking)->click();
    w.p().button(PanelButton::Pause)->click();
    for (int i = 0; i < 3; ++i) w.form->battle().tick();
    ASSERT_FALSE(w.form->battle().timer().running());
    const std::int16_t x0 = g.viewX, y0 = g.viewY;
    // Selecting fleet 1 while paused restarts the timer for one redraw tick. That tick centres the
    // view on the fleet without unpausing.
    w.p().button(fleetButton(1))->click();
    ASSERT_TRUE(w.form->battle().timer().running()) << "one redraw tick";
    w.form->battle().tick();
    EXPECT_EQ(g.viewX, viewOriginCentredOn(g.unit(0, 1).x(), g.viewWidth));
    EXPECT_EQ(g.viewY, viewOriginCentredOn(g.unit(0, 1).y(), g.viewHeight));
    EXPECT_TRUE(g.viewX != x0 || g.viewY != y0) << "the sample's fleets lie apart";
    EXPECT_EQ(g.paused, 1);
}

TEST(Window, PauseAndResume) {
    Window w;
    ASSERT_TRUE(w.start());
    GameState& g = w.g();
    EXPECT_TRUE(w.p().button(PanelButton::Pause)->toolTip().isEmpty());
    // Pausing sets blinkPhase 1, switches the button to its resume text and fills the tooltips of
    // the hint controls, which stay empty while the game runs.
    w.p().button(PanelButton::Pause)->click();
    EXPECT_EQ(g.paused, 1);
    EXPECT_EQ(g.blinkPhase, 1);
    EXPECT_EQ(w.p().button(PanelButton::Pause)->text(), QStringLiteral(" 停止解除 "));
    EXPECT_EQ(w.status(), QStringLiteral(" 一時停止"));
    for (QWidget* c : w.p().hintControls()) EXPECT_FALSE(c->toolTip().isEmpty());
    EXPECT_EQ(w.p().button(fleetButton(1))->toolTip(), QStringLiteral("第１艦隊に作戦指示 [1]"));  // with its key
    // The next tick stops the timer; a redraw request while paused gives one more tick.
    w.form->battle().tick();
    // Once the timer has stopped, MapInfo's redraw request restarts it with interval 1. The tick
    // that follows redraws but leaves operationTime where it was, and the timer stops again.
    EXPECT_FALSE(w.form->battle().timer().running());
    const auto time = g.operationTime;
    w.p().button(PanelButton::MapInfo)->click();
    EXPECT_TRUE(w.form->battle().timer().running());
    EXPECT_EQ(w.form->battle().timer().interval(), 1);
    w.form->battle().tick();
    EXPECT_FALSE(w.form->battle().timer().running());
    EXPECT_EQ(g.operationTime, time);

    // Resuming clears paused, restores the interval gameSpeed + 1 and empties the tooltips again.
    w.p().button(PanelButton::Pause)->click();
    EXPECT_EQ(g.paused, 0);
    EXPECT_TRUE(w.form->battle().timer().running());
    EXPECT_EQ(w.form->battle().timer().interval(), g.gameSpeed + 1);
    EXPECT_EQ(w.p().button(PanelButton::Pause)->text(), QStringLiteral(" 一時停止 "));
    EXPECT_EQ(w.status(), QStringLiteral(" 作戦再開"));
    for (QWidget* c : w.p().hintControls()) EXPECT_TRUE(c->toolTip().isEmpty());
}

// Frames paced to the display: ticks faster than the frame interval keep
// their frames (map, radar, compass) instead of drawing them; the kept frame
// drawn at last (its time come, or the pacing ended) shows what a window that
// drew every frame of the same battle shows, and so does a pause.
TEST(Window, PacedFramesEndOnTheLastTickWhole) {
    // Two windows on the same battle: every draws each tick's frames, while paced keeps its frames
    // whenever the pacing holds them back.
    Window every, paced;
    ASSERT_TRUE(every.start());
    ASSERT_TRUE(paced.start());
    paced.g() = every.g();  // the same battle (the seed comes from the clock)
    // Both start from a full redraw, so their pictures agree before any pacing.
    for (Window* w : {&every, &paced}) w->form->battle().redrawMapAndRadar(true);
    BattleScreen& battle = paced.form->battle();
    auto samePictures = [&](int round) {
        for (view::Image image : {view::Image::Map, view::Image::Radar, view::Image::Compass}) {
            const QImage& a = paced.form->store().image(image);
            const QImage& b = every.form->store().image(image);
            EXPECT_EQ(a, b) << "image " << int(image) << ", round " << round;
        }
    };
    for (int round = 0; round < 2; ++round) {
        // An interval of an hour means no kept frame comes due during the 60 ticks, so at most one
        // frame is drawn and one stays pending.
        battle.setFramePacing(std::chrono::hours(1));
        const long before = battle.mapPainter().painter().framesDrawn();
        for (int i = 0; i < 60; ++i) {
            every.form->battle().tick();
            battle.tick();
            // Turning: the compass and the radar's view change from tick to tick.
            if (i == 0) every.g().unit(0, 0).orderedHeading() = paced.g().unit(0, 0).orderedHeading() = 90;
        }
        // Equal hashes show that pacing changes only the drawing, not the simulation state.
        ASSERT_EQ(stateHash(paced.g()), stateHash(every.g()));
        EXPECT_LE(battle.mapPainter().painter().framesDrawn() - before, 1);
        EXPECT_TRUE(battle.mapPainter().pending());
        // Round 0 ends the pacing with a zero interval and round 1 pauses both windows. Either way
        // the pending frame is drawn, and all three pictures must match every's.
        if (round == 0)
            battle.setFramePacing(std::chrono::microseconds(0));  // the kept frame drawn now
        else
            for (Window* w : {&every, &paced}) w->p().button(PanelButton::Pause)->click();
        EXPECT_FALSE(battle.mapPainter().pending());
        samePictures(round);
    }
}

TEST(Window, RadarDragMovesTheViewAndRestoresTheGame) {
    Window w;
    ASSERT_TRUE(w.start());
    GameState& g = w.g();
    g.tracking = 1;
    auto* radar = w.form->battle().commandPanel().radarView();
    // Pressing the radar pauses the game, disables the timer and ends tracking until release;
    // radarMouseUp 0 marks the drag as under way.
    QTest::mousePress(radar, Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_EQ(g.paused, 1);
    EXPECT_FALSE(w.form->battle().timer().enabled());
    EXPECT_EQ(g.tracking, 0);
    EXPECT_EQ(g.radarMouseUp, 0);
    // The radar shows the 2000-unit map in 200 pixels, a factor of 10. With the 427 by 452 view,
    // vw = 42 and vh = 45, so a press at (100, 60) centres the view: viewX = (100 − 21) × 10 = 790
    // and viewY = (60 − 22) × 10 = 380.
    const int vw = g.viewWidth * 200 / 2000, vh = g.viewHeight * 200 / 2000;
    EXPECT_EQ(g.viewX, (100 - vw / 2) * 10);
    EXPECT_EQ(g.viewY, (60 - vh / 2) * 10);
    // A move with the left button held. At (195, 195) a centred view would run past the map, so it
    // is held at 2000 minus its size on each axis.
    QMouseEvent move(QEvent::MouseMove, QPointF(195, 195), radar->mapToGlobal(QPointF(195, 195)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(radar, &move);
    EXPECT_EQ(g.viewX, 2000 - g.viewWidth);
    EXPECT_EQ(g.viewY, 2000 - g.viewHeight);
    // Release sets radarMouseUp, unpauses the game and restarts the timer.
    QTest::mouseRelease(radar, Qt::LeftButton, {}, QPoint(195, 195));
    EXPECT_EQ(g.radarMouseUp, 1);
    EXPECT_EQ(g.paused, 0);
    EXPECT_TRUE(w.form->battle().timer().running());

    // Started while paused: stays paused and draws once more.
    w.p().button(PanelButton::Pause)->click();
    // The game is paused first, with one tick to let the timer stop. A press and release then
    // leaves the game paused and runs a single redraw tick at interval 1.
    w.form->battle().tick();
    ASSERT_FALSE(w.form->battle().timer().running());
    QTest::mousePress(radar, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseRelease(radar, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(g.paused, 1);
    EXPECT_TRUE(w.form->battle().timer().running());
    EXPECT_EQ(w.form->battle().timer().interval(), 1);
}

TEST(Window, DeactivationKeepsAndActivationRestoresTheTimer) {
    Window w;
    ASSERT_TRUE(w.start());
    // An interval unlike the usual one, so its return after activation can be seen.
    w.form->battle().timer().setInterval(37);
    w.form->applicationActivated();  // no deactivation before: the timer is left alone
    EXPECT_EQ(w.form->battle().timer().interval(), 37);
    EXPECT_TRUE(w.form->battle().timer().enabled());
    // Deactivation stops the timer and clears the status line down to its leading space.
    w.form->applicationDeactivated();
    EXPECT_FALSE(w.form->battle().timer().running());
    EXPECT_EQ(w.status(), QStringLiteral(" "));
    w.form->applicationActivated();
    EXPECT_EQ(w.form->battle().timer().interval(), 37);
    EXPECT_TRUE(w.form->battle().timer().enabled());
}

TEST(Window, ScreensAndMenus) {
    Window w;
    ASSERT_TRUE(w.start());
    // Showing the battle screen again changes nothing.
    w.p().button(PanelButton::Pause)->click();
    // The game is paused first so the tooltips are filled; showing the battle screen again must
    // not reset them.
    w.form->showScreen(Screen::Battle);
    EXPECT_FALSE(w.p().button(PanelButton::Pause)->toolTip().isEmpty());
    w.form->hideScreen(Screen::Battle);
    EXPECT_FALSE(w.form->isShown(Screen::Battle));
    // Hiding an already hidden screen a second time is harmless.
    w.form->hideScreen(Screen::Battle);
    struct Case {
        int mode;
        bool file, save;
    } cases[] = {{0, true, false}, {1, false, false}, {2, true, true}};
    // Mode 1, the briefing, disables the File menu and New Game. Mode 2, the battle, enables them
    // along with Save, and mode 0 enables them without Save. Mode 7 shows that Save is also
    // enabled for modes beyond 2.
    for (const Case& c : cases) {
        w.g().gameMode = static_cast<std::uint8_t>(c.mode);
        w.form->refreshMenus();
        EXPECT_EQ(test::child<QMenu>(*w.form, "fileMenu")->menuAction()->isEnabled(), c.file) << c.mode;
        EXPECT_EQ(test::child<QAction>(*w.form, "newGameAction")->isEnabled(), c.file);
        EXPECT_EQ(test::child<QAction>(*w.form, "saveAction")->isEnabled(), c.save);
    }
    w.g().gameMode = 7;
    w.form->refreshMenus();
    EXPECT_TRUE(test::child<QAction>(*w.form, "saveAction")->isEnabled());
}

TEST(Window, LayoutClampsTheMapView) {
    Window w;
    ASSERT_TRUE(w.start());
    GameState& g = w.g();
    // Resizes the central area and lays the screens out again; every size below is derived from
    // it.
    auto resize = [&](int cw, int ch) {
        w.form->centralWidget()->resize(cw, ch);
        w.form->layoutScreens();
    };
    w.form->centralWidget()->setMinimumSize(0, 0);  // below the window's own minimum, to reach the clamp
    // The view width is the area width less 213 and its height the area height less 28: 223 gives
    // 10, 224 gives 11, and a height of 38 gives 10.
    resize(208 + 15, 480);
    EXPECT_EQ(g.viewWidth, 10);
    resize(208 + 16, 18 + 20);
    EXPECT_EQ(g.viewWidth, 11);
    EXPECT_EQ(g.viewHeight, 10);
    EXPECT_EQ(test::child<QLabel>(*w.form, "statusLine")->width(), 0);  // no room left beside the buttons
    // At 364 pixels only 11 remain beside the bottom bar's buttons, and the status line takes them
    // at x 0.
    resize(364, 480);
    EXPECT_EQ(test::child<QLabel>(*w.form, "statusLine")->width(), 364 - 353);  // narrower than 201: the status line takes what is left
    EXPECT_EQ(test::child<QLabel>(*w.form, "statusLine")->x(), 0);
    // 2213 by 2028 gives exactly 2000 by 2000, the whole map, so the origin must be 0.
    resize(208 + 2005, 2028);
    EXPECT_EQ(g.viewWidth, 2000);
    EXPECT_EQ(g.viewHeight, 2000);
    EXPECT_EQ(g.viewX, 0);
    resize(640, 480);
    // An origin of 1990 would leave the view past the map edge; layout pulls it back to 2000 − 427
    // = 1573.
    g.viewX = 1990;
    w.form->battle().layout();
    EXPECT_EQ(g.viewX, 2000 - g.viewWidth);
    // The information panel takes 109 pixels from the map.
    w.p().button(PanelButton::DurabilityPage)->click();
    // Opening the durability page shrinks the view to 480 − 20 − 109 − 8 = 343 and shows the own
    // ship count. Closing it restores 452.
    EXPECT_EQ(g.infoPage, 1);
    EXPECT_EQ(g.viewHeight, 480 - 20 - 109 - 8);
    EXPECT_EQ(w.form->battle().infoPanel().ownShipsLabel->text(), QString::number(g.fleetShips[0]));
    w.p().button(PanelButton::CloseInfo)->click();
    EXPECT_EQ(g.infoPage, 0);
    EXPECT_EQ(g.viewHeight, 480 - 20 - 8);
}

// One table of music names, run against the game's resolver and against
// `qelvarin-data check` on the bundled campaign with operation 1 naming the
// music: check accepts exactly the names the game plays, and both find the
// same file.
TEST(Window, CheckAcceptsExactlyTheMusicNamesTheGamePlays) {
    Window w;
    QTemporaryDir campaignTmp;
    const fs::path campaign(campaignTmp.path().toStdString());
    // The bundled campaign is copied so its stage file can be rewritten for each name.
    fs::copy(QEL_CAMPAIGN_DATA_DIR, campaign, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    Problem error;
    const auto stageBytes = readFileBytes(campaign / "d1_1.dat", &error);
    ASSERT_TRUE(stageBytes) << error;
    struct Case {
        const char* name;
        const char* file;  // relative to the game folder; nullptr: not played
    } cases[] = {{"m1.mid", "m1.mid"},
                 {"music/m1.mid", "music/m1.mid"},
                 {"music\\m1.mid", "music/m1.mid"},
                 {"曲/戦闘.mid", "曲/戦闘.mid"},
                 {"/etc/passwd", nullptr},
                 {"\\m1.mid", nullptr},
                 {"../x.mid", nullptr},
                 {"a/../../x.mid", nullptr},
                 {"music/../m1.mid", nullptr}};
    // A name that stays inside the game folder resolves to a path under it, with a backslash read
    // as a separator. An absolute name, a leading backslash or any .. part, even one that ends
    // inside, resolves to nothing.
    for (const Case& c : cases) {
        const Text name = Text::fromUtf8(c.name);
        const fs::path played = w.form->resolveMusic(name);
        EXPECT_EQ(played, c.file ? w.dir() / c.file : fs::path()) << c.name;

        Diagnostics diag;
        // Decoded afresh from the bytes read before the loop, so each case writes only its own
        // name into the stage.
        StageFileData stage = decodeStageFile(*stageBytes, "d1_1.dat", diag);
        stage.music = name;
        ASSERT_TRUE(writeFileAtomically(campaign / "d1_1.dat", encodeStageFile(stage), &error)) << error;
        if (c.file) {
            fs::create_directories((campaign / c.file).parent_path());
            // A playable name gets a 14-byte file headed MThd at its path, so check finds the file
            // the name points to.
            std::ofstream(campaign / c.file, std::ios::binary) << std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14);
        }
        QProcess check;
        check.start(QStringLiteral(QEL_DATA_TOOL_PATH),
                    {QStringLiteral("check"), QString::fromStdString(campaign.string())});
        // check gets up to a minute. A line naming d1_1.dat and stageMusic is its refusal.
        ASSERT_TRUE(check.waitForFinished(60000));
        const QString out = QString::fromUtf8(check.readAllStandardOutput());
        const bool refused = out.contains(QStringLiteral("d1_1.dat: stageMusic:"));
        EXPECT_EQ(refused, c.file == nullptr) << c.name << "\n" << out.toStdString();
        // Removed so the next case cannot find a file left over from this one.
        if (c.file) fs::remove(campaign / c.file);
    }
    // No name plays nothing.
    EXPECT_TRUE(w.form->resolveMusic(Text{}).empty());
    // A missing file leaves the music as it is.
    w.g().currentMusic = Text::fromUtf8("missing.mid");
    w.form->playMusic();
    EXPECT_FALSE(w.form->music().isOpen());
}

TEST(Window, MusicLoopsOnlyWhileOnAndNamed) {
    Window w;
    fs::copy_file(w.dir() / "c1.dat", w.dir() / "tune.mid");  // any file: the player is silent here
    GameState& g = w.g();
    g.currentMusic = Text::fromUtf8("tune.mid");
    // Opening starts the first play with looping on.
    w.form->playMusic();
    ASSERT_TRUE(w.form->music().isOpen());
    EXPECT_EQ(w.form->music().plays(), 1);
    EXPECT_TRUE(w.form->music().loop());  // the player repeats the piece without a gap
    w.form->musicNotified(true);          // played to its end: again
    EXPECT_EQ(w.form->music().plays(), 2);
    // A notification without the end flag plays nothing more, and neither does any notification
    // while music is switched off.
    w.form->musicNotified(false);
    EXPECT_EQ(w.form->music().plays(), 2);
    g.bgmEnabled = 0;
    w.form->musicNotified(true);
    EXPECT_EQ(w.form->music().plays(), 2);
    w.form->playMusic();  // music off closes the device
    EXPECT_FALSE(w.form->music().isOpen());
    g.bgmEnabled = 1;
    w.form->playMusic();
    EXPECT_TRUE(w.form->music().isOpen());
    // An empty name closes the device just as switching music off does.
    g.currentMusic = Text{};
    w.form->playMusic();
    EXPECT_FALSE(w.form->music().isOpen());
}

TEST(Window, MenuDialogsStopTheGameWhileOpen) {
    Window w;
    ASSERT_TRUE(w.start());
    bool runningInside = true;
    // This hook notes whether the battle timer is enabled while the dialog is open. The destructor
    // later puts back the hook that was in place before the fixture.
    platform::setModalHook([&](QDialog&) {
        runningInside = w.form->battle().timer().enabled();
        return int(QDialog::Accepted);
    });
    // showVersion disables the timer while the dialog is open and leaves it running afterwards.
    w.form->showVersion();
    EXPECT_FALSE(runningInside);
    EXPECT_TRUE(w.form->battle().timer().running());
}

TEST(Window, HelpWithoutAManualSaysSo) {
    Window w;
    // The single ヘルプ dialog is required only when no manual sits beside the executable; with a
    // manual present nothing is checked.
    const bool haveManual = QFileInfo(QCoreApplication::applicationDirPath() + "/manual/index.html").isFile();
    w.form->showManual();
    if (!haveManual) {
        ASSERT_EQ(w.dialogs.size(), 1);
        EXPECT_EQ(w.dialogs[0], QStringLiteral("ヘルプ"));
    }
}

TEST(Window, DialogPlacement) {
    QWidget d;
    d.resize(300, 200);
    // Centred over (100, 50, 640, 480): its centre (420, 290) less half of 300 by 200 gives (270,
    // 190).
    centreDialog(&d, QRect(100, 50, 640, 480), QSize(1024, 768));
    EXPECT_EQ(d.pos(), QPoint(270, 190));
    // Centring would put x at −600 + 320 − 150 = −430, so it is pulled to 0.
    centreDialog(&d, QRect(-600, 50, 640, 480), QSize(1024, 768));
    EXPECT_EQ(d.pos().x(), 0);
    // Centring gives (1070, 840). Each coordinate is pulled back so the dialog ends at the edge of
    // the 1024 by 768 screen.
    centreDialog(&d, QRect(900, 700, 640, 480), QSize(1024, 768));
    EXPECT_EQ(d.pos(), QPoint(1024 - 300, 768 - 200));
    // Centring gives (−100, −50). The far-edge limits 200 − 300 and 100 − 200 both come out at
    // −100 and override the pull to 0, so y moves to −100.
    centreDialog(&d, QRect(0, 0, 100, 100), QSize(200, 100));  // screen edges win
    EXPECT_EQ(d.pos(), QPoint(-100, -100));
}

// The opening dialog, like every dialog, reaches the screen centred over the
// main window.
TEST(Window, DialogsOpenCentredOverTheMainWindow) {
    Window w;
    // The window is moved off the origin, so a dialog placed at a fixed spot would fail this test.
    w.form->move(40, 30);
    QRect placed;
    // Replaces the fixture's hook to note where the opening dialog sits when it is shown.
    platform::setModalHook([&](QDialog& d) {
        placed = QRect(d.pos(), d.size());
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(w.start());
    ASSERT_FALSE(placed.isEmpty());
    const QRect main = w.form->frameGeometry();
    // A tolerance of one pixel, because halving odd sizes rounds.
    EXPECT_NEAR(placed.center().x(), main.center().x(), 1);
    EXPECT_NEAR(placed.center().y(), main.center().y(), 1);
}

TEST(GameFolder, DataOptionOrSeededXdgFolder) {
    QTemporaryDir tmp;
    const fs::path root(tmp.path().toStdString());
    std::string err;
    // A data folder that does not exist yields an empty path and an error text; an existing one is
    // returned as given.
    EXPECT_TRUE(resolveGameFolder((root / "nope").string(), "/x", &err).empty());
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(resolveGameFolder(root.string(), "/x", &err), root);

    // An app folder whose campaign-data holds one file serves as the seed source.
    fs::create_directories(root / "app" / "campaign-data");
    std::ofstream(root / "app" / "campaign-data" / "c1.dat") << "title";
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root / "xdg").string()));
    fs::create_directories(root / "xdg" / "qelvarin");  // an empty folder counts as a first start
    // With no data option, the folder under XDG_DATA_HOME is used and, since it is empty, filled
    // from campaign-data.
    const fs::path d = resolveGameFolder("", (root / "app").string(), &err);
    EXPECT_EQ(d, root / "xdg" / "qelvarin");
    EXPECT_TRUE(fs::exists(d / "c1.dat"));
    // Second start: an existing folder is not seeded again (a removed file stays removed).
    std::ofstream(d / "s91.dat") << "100\r\n1\r\n";
    // The folder now holds a file, so it is no longer empty and the next call must not copy c1.dat
    // back.
    fs::remove(d / "c1.dat");
    resolveGameFolder("", (root / "app").string(), &err);
    EXPECT_FALSE(fs::exists(d / "c1.dat"));
    // Unset so later tests see the environment without it.
    qunsetenv("XDG_DATA_HOME");
}

// The window draws the same random numbers as a headless run (the battery
// flashes) and nothing else: the same battle run both ways stays identical.
TEST(Window, WindowAndHeadlessRunsOfOneBattleAgree) {
    Window w;
    ASSERT_TRUE(w.start());
    GameState& g = w.g();
    // The timer is disabled so only the explicit ticks below advance the window's battle.
    w.form->battle().timer().setEnabled(false);
    // Make batteries get hit often: bring the fleets of both sides together.
    for (int s = 0; s < kSides; ++s)
        for (int j = 0; j < kFleetSlots; ++j)
            if (g.unit(s, j).inUse() == 1) {
                // Every in-use unit of both sides heads for (1000, 1000), bringing the fleets
                // together.
                g.unit(s, j).destX() = 1000;
                g.unit(s, j).destY() = 1000;
            }
    // A copy of the state taken after those orders, so both runs start alike.
    auto headless = std::make_unique<GameState>(g);
    HeadlessHost host;
    // The headless clock starts at 0. The loop stops after 3000 ticks or once the battle is
    // decided.
    host.clock = 0;
    long hits = 0;
    for (int t = 0; t < 3000 && g.outcome == kUndecided; ++t) {
        // Hits on every battery in play now and then, in both runs alike.
        if (t % 4 == 0)
            for (int s = 0; s < kSides; ++s)
                for (int b = 1; b <= kBatteries; ++b)
                    if (g.unit(s, b + 4).inUse() == 1) {
                        // Every fourth tick, each in-use battery (held in unit slots 5 onward) is
                        // marked hit in both states at once, so both runs see the same events.
                        g.batteryHit[s][b] = headless->batteryHit[s][b] = 1;
                        ++hits;
                    }
        w.form->battle().tick();
        SimulationTick(*headless, host);
        // Hashes are compared after every tick, and the assertion stops at the first tick where
        // they differ.
        ASSERT_EQ(stateHash(g) == stateHash(*headless), true) << "diverged at tick " << t;
    }
    EXPECT_GT(g.operationTime, 0);
    // More than 100 hits shows the battery flash path really ran.
    EXPECT_GT(hits, 100);
}
