// Orders and replays in the window: every control gives the core's order
// (compared with the order applied to a copy of the state), a battle fought
// with the controls is recorded and verified by qelvarin-sim --replay, and a
// replay plays back on the battle screen without taking orders.
#include <gtest/gtest.h>

#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTextBrowser>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/MainWindow.h"
#include "platform/Platform.h"
#include "sim/Organize.h"
#include "sim/StateHash.h"
#include "sim/Values.h"
#include "ui/FleetOrganizeDialog.h"
#include "ui/ReplayBrowserDialog.h"
#include "view/Radar.h"
#include "widget_lookup.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

// Each Window copies the sample data into its own temporary folder and installs a modal hook that
// records the title of every dialog and answers it. It then builds a MainWindow on that folder, so
// every test starts from the same files.
struct Window {
    Window() {
        // A recursive copy into the already existing temporary folder puts the sample's contents
        // directly under dir(), where the window reads and writes.
        fs::copy(QEL_TEST_DATA_DIR "/sample", dir(), fs::copy_options::recursive);
        // The hook appends each dialog's title to dialogs, then lets onDialog choose the result if
        // one is set, and otherwise accepts. The hook it replaces is kept in old so the destructor
        // can put it back.
        old = platform::setModalHook([this](QDialog& d) {
            dialogs.push_back(d.windowTitle());
            if (onDialog) return onDialog(d);
            return int(QDialog::Accepted);
        });
        // The window is built only after the hook is in place, so any modal dialog it opens while
        // being constructed already goes through the hook.
        form = std::make_unique<MainWindow>(dir());
    }
    ~Window() {
        // The body of the destructor runs before members are destroyed. Without this reset, the
        // old hook would be restored while the window still existed, and any dialog raised during
        // its teardown would miss the test hook.
        form.reset();
        platform::setModalHook(old);
    }
    fs::path dir() const { return fs::path(tmp.path().toStdString()); }
    GameState& g() { return form->game(); }
    const ui::CommandPanel& p() { return form->battle().commandPanel(); }
    // The error_code overload makes a missing replay folder give an empty list instead of
    // throwing.
    std::vector<fs::path> replays() {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(form->replays().folder(), ec)) out.push_back(e.path());
        return out;
    }

    // Declared first so it is built before, and removed after, the window that writes into it.
    QTemporaryDir tmp;
    platform::ModalHook old;
    QStringList dialogs;
    // Answer for the current test's dialogs; left empty, every dialog is accepted.
    std::function<int(QDialog&)> onDialog;
    std::unique_ptr<MainWindow> form;
};

// A split in the fleet organisation dialog: the first commander, one ship.
int splitOneShip(QDialog& d) {
    // Any other dialog, or an organisation dialog with no candidates, is rejected, so nothing is
    // split when there is no ship to move.
    auto* f = dynamic_cast<ui::FleetOrganizeDialog*>(&d);
    if (!f || f->candidateList->count() == 0) return int(QDialog::Rejected);
    // Row 0 must be current before candidateClicked, which acts on the selected candidate;
    // executeClicked then applies the split and sets the result returned here.
    f->candidateList->setCurrentRow(0);
    f->candidateClicked();
    f->executeClicked();
    return f->result();
}

}  // namespace

// Controls run one after another on the same live state, so each starts where the previous one
// left it. For example, fleet 1 is selected before the formation buttons, and the flagship fleet
// is selected before the split.
TEST(WindowOrders, EveryControlGivesTheCoreOrder) {
    Window w;
    ASSERT_TRUE(w.form->startOperation(1, 1));
    // With the timer off no tick can move the state between taking the expected copy and using the
    // control, so the two hashes differ only by the order.
    w.form->battle().timer().setEnabled(false);
    GameState& g = w.g();
    const ui::CommandPanel& p = w.p();
    struct Control {
        const char* what;
        std::function<void()> use;
        std::function<Order()> order;  // built from the state before the control is used
    };
    // The tracking entry reads g.tracking when its order is built: a current value of 1 expects
    // tracking(false), any other value expects tracking(true).
    const std::vector<Control> controls = {
        {"fleet 1", [&] { p.button(fleetButton(1))->click(); }, [] { return Order::select(1); }},
        {"close formation", [&] { p.button(PanelButton::CloseFormation)->click(); }, [] { return Order::formation(1); }},
        {"spread formation", [&] { p.button(PanelButton::OpenFormation)->click(); }, [] { return Order::formation(2); }},
        {"fixed heading", [&] { p.button(PanelButton::HeadingFixed)->click(); },
         [] { return Order::headingMode(kHeadingFixed); }},
        {"automatic heading", [&] { p.button(PanelButton::HeadingAuto)->click(); },
         [] { return Order::headingMode(kHeadingAuto); }},
        {"hold fire", [&] { p.button(PanelButton::HoldFire)->click(); }, [] { return Order::attack(false); }},
        {"fire", [&] { p.button(PanelButton::OpenFire)->click(); }, [] { return Order::attack(true); }},
        {"delegate", [&] { p.button(PanelButton::DelegateCommand)->click(); }, [] { return Order::command(false); }},
        {"direct", [&] { p.button(PanelButton::DirectCommand)->click(); }, [] { return Order::command(true); }},
        {"tracking", [&] { p.button(PanelButton::Tracking)->click(); }, [&] { return Order::tracking(g.tracking != 1); }},
        {"compass above the centre", [&] { w.form->battle().compassClicked(QPoint(39, 5)); },
         [] { return Order::heading(180); }},
        {"map click", [&] { w.form->battle().mapClicked(QPoint(120, 33)); },
         [&] { return Order::course(120 + g.viewX, 33 + g.viewY); }},
        {"radar drag",
         [&] {
             // Press and release at the same point make a click on the radar, which the core is
             // expected to turn into a view order at radarDragOrigin for that point.
             QTest::mousePress(p.radarView(), Qt::LeftButton, {}, QPoint(100, 60));
             QTest::mouseRelease(p.radarView(), Qt::LeftButton, {}, QPoint(100, 60));
         },
         [&] {
             const QPoint o = view::radarDragOrigin(g, 100, 60);
             return Order::view(o.x(), o.y());
         }},
        {"flagship fleet", [&] { p.button(fleetButton(0))->click(); }, [] { return Order::select(0); }},
        {"split",
         [&] {
             // The split answer is set only around the Organize click and then cleared, so later
             // dialogs are accepted again.
             w.onDialog = splitOneShip;
             p.button(PanelButton::Organize)->click();
             w.onDialog = nullptr;
         },
         [&] {
             // The expected split moves one ship from the first candidate of the selected slot;
             // with no candidates a default-constructed Order is expected instead.
             const auto c = splitCandidates(g, g.selectedSlot);
             return c.empty() ? Order{} : Order::split(c.front(), 1);
         }},
        {"pause", [&] { p.button(PanelButton::Pause)->click(); }, [] { return Order::pause(true); }},
    };
    // The order is built before c.use() because some builders read state the control changes, such
    // as the view offset added to the map click.
    for (const Control& c : controls) {
        SCOPED_TRACE(c.what);
        // Copying before anything else makes both the core and the control start from one
        // identical state.
        auto expected = std::make_unique<GameState>(g);
        const Order order = c.order();
        Problem why;
        // ASSERT stops at the first order the core refuses, printing its reason, since later
        // controls would then compare against a wrong base.
        ASSERT_TRUE(applyOrder(*expected, order, &why)) << why;
        c.use();
        // Hashing compares the whole state, so a control that changed anything beyond its own
        // order is also caught.
        EXPECT_EQ(stateHash(g), stateHash(*expected));
    }
}

TEST(WindowOrders, ABattleFoughtWithTheControlsIsRecordedAndVerified) {
    // The scale menu writes the desktop settings: a folder of this test's own.
    QTemporaryDir settings;
    // The settings folder outlives the Window declared after it, so scale actions keep writing
    // there until the window is gone.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    Window w;
    ASSERT_TRUE(w.form->startOperation(1, 1));
    // The loop below drives the ticks itself, so the tick numbers in the script are the ticks at
    // which orders are given.
    w.form->battle().timer().setEnabled(false);
    GameState& g = w.g();
    const ui::CommandPanel& p = w.p();
    // The player's orders at fixed ticks, given with the controls.
    const std::vector<std::pair<int, std::function<void()>>> script = {
        {0, [&] { w.form->battle().mapClicked(QPoint(300, 200)); }},
        {0, [&] { p.button(PanelButton::OpenFormation)->click(); }},
        {9, [&] { p.button(fleetButton(1))->click(); }},
        {9, [&] { p.button(PanelButton::DirectCommand)->click(); }},
        {12, [&] { w.form->battle().compassClicked(QPoint(70, 31)); }},
        {30, [&] { p.button(PanelButton::Pause)->click(); }},  // pause: a few redraw ticks run
        {34, [&] { p.button(PanelButton::Pause)->click(); }},
        {61,
         [&] {
             QTest::mousePress(p.radarView(), Qt::LeftButton, {}, QPoint(120, 90));
             QTest::mouseRelease(p.radarView(), Qt::LeftButton, {}, QPoint(120, 90));
         }},
        {90,
         [&] {
             p.button(fleetButton(0))->click();
             w.onDialog = splitOneShip;
             p.button(PanelButton::Organize)->click();
             w.onDialog = nullptr;
         }},
        // Every menu and every dialog the battle can open, opened and
        // cancelled mid-battle, changes nothing of it.
        {200,
         [&] {
             // Hash taken before any menu or dialog, compared at the end of this step.
             const std::uint64_t before = stateHash(g);
             // Questions are answered yes, so that the dialog behind each opens.
             w.onDialog = [](QDialog& d) {
                 // Only a message box that has a Yes button gets Yes; every other dialog,
                 // including a box without Yes, is rejected.
                 auto* box = qobject_cast<QMessageBox*>(&d);
                 return box && box->button(QMessageBox::Yes) ? int(QMessageBox::Yes) : int(QDialog::Rejected);
             };
             for (const char* menu : {"fileMenu", "helpMenu", "scaleMenu"}) {
                 auto* m = test::child<QMenu>(*w.form, menu);
                 // Popup then hide opens each menu and closes it without choosing an item.
                 m->popup(QPoint(0, 0));
                 m->hide();
             }
             // The replay picker opens only when no operation is played.
             EXPECT_FALSE(test::child<QAction>(*w.form, "replayAction")->isEnabled());
             // Each action runs its dialog through the hook above; the replay action is disabled,
             // as checked just before, so triggering it is expected to open nothing.
             for (const char* action : {"newGameAction", "loadAction", "saveAction", "settingsAction",
                                        "highScoreAction", "replayAction", "versionAction", "scale1", "scale2",
                                        "scale3", "helpAction"})
                 test::child<QAction>(*w.form, action)->trigger();
             if (QWidget* manual = w.form->manualWindow()) manual->close();
             // The manual's hold follows the focus through posted events; the
             // battle timer (running since the pause ended) rests meanwhile,
             // so that only the script's ticks run.
             platform::Timer& timer = w.form->battle().timer();
             // The timer's state is saved and restored around processEvents, so posted events run
             // without battle ticks outside the script.
             const bool running = timer.enabled();
             timer.setEnabled(false);
             QCoreApplication::processEvents();
             timer.setEnabled(running);
             p.button(PanelButton::Organize)->click();
             EXPECT_FALSE(w.form->close());  // the quit question, answered no
             // The hook's title list shows that a dialog with this title was reached, which needs
             // the question before it to have been answered yes.
             EXPECT_TRUE(w.dialogs.contains(QStringLiteral(" 新規ゲーム ")));
             w.onDialog = nullptr;
             // Everything opened in this step left the battle state unchanged.
             EXPECT_EQ(stateHash(g), before);
         }},
        {400, [&] { p.button(fleetButton(0))->click(); }},
        {400, [&] { p.button(PanelButton::HeadingAuto)->click(); }},
    };
    // next walks the script in tick order. Every step whose tick has come runs before that tick's
    // battle tick, and steps sharing a tick run in listed order. The loop stops at 20000 ticks or
    // as soon as the mode leaves the operation.
    std::size_t next = 0;
    int ticks = 0;
    for (; ticks < 20000 && g.gameMode == kModeOperation; ++ticks) {
        for (; next < script.size() && script[next].first <= ticks; ++next) script[next].second();
        w.form->battle().tick();
    }
    // If the tick bound ran out first, the mode is still the operation and the test stops here.
    ASSERT_EQ(g.gameMode, 0) << "the operation was not decided";
    // Hash of the decided battle, compared below with the simulator's output and with the
    // in-window playback.
    const std::uint64_t finalHash = replayHash(g);
    ASSERT_FALSE(w.form->replays().recorder().active());
    const fs::path file = w.form->replays().lastFile();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(file.parent_path(), w.dir() / "replays");
    // Every control used is in the recording, the split among them.
    Problem error;
    const auto recorded = readReplayFile(file, &error);
    ASSERT_TRUE(recorded) << error;
    EXPECT_TRUE(recorded->decided);
    EXPECT_TRUE(std::any_of(recorded->events.begin(), recorded->events.end(),
                            [](const ReplayEvent& e) { return e.order.kind == OrderKind::Split; }));
    // The script has 12 steps, so at least 11 recorded events are expected.
    EXPECT_GE(recorded->events.size(), script.size() - 1);  // every step but the cancelled dialogs

    QProcess sim;
    sim.start(
        QStringLiteral(QEL_SIM_PATH),
        {QStringLiteral("--replay"), QString::fromStdString(file.string()), QStringLiteral("--no-ships")});
    // The simulator gets at most 120 seconds; a non-zero exit prints its standard error.
    ASSERT_TRUE(sim.waitForFinished(120000));
    EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
    const QJsonObject out = QJsonDocument::fromJson(sim.readAllStandardOutput()).object();
    EXPECT_TRUE(out.value("verified").toBool());
    // 16 hex digits plus the terminating null. %016llx zero-pads in lower case, so a hash of 0xab
    // becomes "00000000000000ab", the form compared below.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(finalHash));
    EXPECT_EQ(out.value("replayHash").toString().toStdString(), hex);
    // The simulator must replay exactly as many ticks as the loop above ran.
    EXPECT_EQ(out.value("ticks").toInt(), ticks);

    // Played back in the window: the panel takes no orders, the pause button
    // holds the playback, and it ends verified.
    ASSERT_TRUE(w.form->playReplay(file));
    EXPECT_TRUE(w.form->replays().playing());
    EXPECT_FALSE(test::child<QAction>(*w.form, "saveAction")->isEnabled());
    const std::uint64_t before = stateHash(g);
    // A fire button, a map click and a radar click during playback must leave the state hash
    // unchanged.
    p.button(PanelButton::HoldFire)->click();
    w.form->battle().mapClicked(QPoint(10, 10));
    QTest::mousePress(p.radarView(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(p.radarView(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(stateHash(g), before);
    // Pause during playback stops the battle timer and changes the button text; a second click
    // starts the timer again.
    p.button(PanelButton::Pause)->click();
    EXPECT_FALSE(w.form->battle().timer().enabled());
    EXPECT_EQ(p.button(PanelButton::Pause)->text(), QStringLiteral(" 停止解除 "));
    p.button(PanelButton::Pause)->click();
    EXPECT_TRUE(w.form->battle().timer().enabled());
    // At most ticks + 2 playback ticks, ending as soon as a playback result is set.
    for (int t = 0; t <= ticks + 1 && w.form->replays().playbackResult().isEmpty(); ++t) w.form->battle().tick();
    EXPECT_EQ(w.form->replays().playbackResult(), QStringLiteral("リプレイ終了 (検証一致)"));
    EXPECT_EQ(replayHash(g), finalHash);

    // The ended replay leads back to the title through the File menu.
    QAction* toTitle = test::child<QAction>(*w.form, "titleAction");
    ASSERT_TRUE(toTitle->isEnabled());
    // The ended replay returns to the title: playback stops, the title timer runs, and the replay
    // action is enabled again.
    toTitle->trigger();
    EXPECT_FALSE(w.form->replays().playing());
    EXPECT_EQ(g.gameMode, kModeTitle);
    EXPECT_TRUE(w.form->isShown(Screen::Scene));
    EXPECT_TRUE(w.form->title().timer().running());
    EXPECT_FALSE(toTitle->isEnabled());
    EXPECT_TRUE(test::child<QAction>(*w.form, "replayAction")->isEnabled());
}

TEST(WindowOrders, ReplaysAreKeptToTheNewestFiftyAndBadFilesAreRefused) {
    Window w;
    fs::create_directories(w.form->replays().folder());
    // Older replays of this game, and a file of the player's own.
    for (int i = 0; i < 55; ++i) {
        char name[64];
        // %02d puts the index in the name, e.g. i = 7 gives "20200101-000007-s1-o1.qrp", so names
        // order by index.
        std::snprintf(name, sizeof name, "20200101-0000%02d-s1-o1.qrp", i);
        std::ofstream(w.form->replays().folder() / name) << "old";
    }
    std::ofstream(w.form->replays().folder() / "mine.qrp") << "keep";
    ASSERT_TRUE(w.form->startOperation(1, 1));
    w.form->battle().timer().setEnabled(false);
    for (int t = 0; t < 10; ++t) w.form->battle().tick();
    // Ending the recording after ten ticks writes the file, after which the folder is expected to
    // hold the counts checked below.
    w.form->replays().endRecording(false);
    const auto files = w.replays();
    EXPECT_EQ(files.size(), 51u);  // the newest 50 and mine.qrp
    EXPECT_TRUE(fs::exists(w.form->replays().folder() / "mine.qrp"));
    EXPECT_FALSE(fs::exists(w.form->replays().folder() / "20200101-000000-s1-o1.qrp"));
    EXPECT_TRUE(fs::exists(w.form->replays().lastFile()));

    // A damaged replay gets a message and changes nothing.
    const std::uint64_t before = stateHash(w.g());
    w.dialogs.clear();
    // mine.qrp holds only "keep", so playback is refused, with exactly one dialog and no state
    // change.
    EXPECT_FALSE(w.form->playReplay(w.form->replays().folder() / "mine.qrp"));
    ASSERT_EQ(w.dialogs.size(), 1);
    EXPECT_EQ(w.dialogs.front(), QStringLiteral("リプレイ再生"));
    EXPECT_FALSE(w.form->replays().playing());
    EXPECT_EQ(stateHash(w.g()), before);
}

// The replay browser lists the game's recordings newest first with their
// operation, length and outcome, checks the selected one, refuses files that
// cannot be played, and plays the chosen one.
TEST(WindowOrders, TheReplayBrowserListsChecksAndPlaysRecordings) {
    Window w;
    ASSERT_TRUE(w.form->startOperation(1, 1));
    w.form->battle().timer().setEnabled(false);
    // 60 ticks of 101 ms make 6060 ms, which the browser is expected to show as six seconds.
    for (int t = 0; t < 60; ++t) w.form->battle().tick();
    w.form->replays().endRecording(false);
    const fs::path recorded = w.form->replays().lastFile();
    ASSERT_TRUE(fs::exists(recorded));
    std::ofstream(w.form->replays().folder() / "damaged.qrp") << "not a replay";
    // Dating the damaged file five seconds after the recording makes it the newest, so it is row 0
    // and the recording is row 1.
    fs::last_write_time(w.form->replays().folder() / "damaged.qrp",
                        fs::last_write_time(recorded) + std::chrono::seconds(5));
    const std::string title = w.g().scenarioTitle.toUtf8();
    // Ending the game returns to the title, where openReplay can open the browser.
    w.form->campaign().endGame();  // back on the title, where replays open

    bool checked = false;
    // The browser's checks run inside the hook while it is modal; any other dialog is accepted.
    w.onDialog = [&](QDialog& d) {
        auto* b = dynamic_cast<ui::ReplayBrowserDialog*>(&d);
        if (!b) return int(QDialog::Accepted);
        EXPECT_EQ(b->windowTitle(), QStringLiteral("リプレイ再生"));
        EXPECT_FALSE(b->emptyLabel->isVisibleTo(b));
        const QTableWidget* t = b->replayTable;
        EXPECT_EQ(t->rowCount(), 2);
        // The damaged file is the newest: listed, not playable.
        EXPECT_EQ(t->item(0, 1)->text(), QStringLiteral("再生できないファイル"));
        EXPECT_FALSE(b->playButton->isEnabled());
        // Selecting the playable row is expected to enable the play button, which is clicked at
        // the end of the hook.
        b->replayTable->selectRow(1);
        EXPECT_TRUE(t->item(1, 1)->text().startsWith(QString::fromStdString(title)));
        EXPECT_TRUE(t->item(1, 1)->text().endsWith(QStringLiteral("作戦1")));
        EXPECT_EQ(t->item(1, 2)->text(), QStringLiteral("0分06秒"));  // 60 ticks of 101 ms
        EXPECT_EQ(t->item(1, 3)->text(), QStringLiteral("中断"));
        EXPECT_EQ(t->item(1, 4)->text(), QStringLiteral("一致"));
        checked = true;
        b->playButton->click();
        // The dialog's result after play becomes the value of its modal run.
        return b->result();
    };
    // checked proves the hook saw the browser, and playing() proves the chosen row started.
    w.form->openReplay();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(w.form->replays().playing());
}

TEST(WindowOrders, TheReplayBrowserSaysWhenThereIsNothingToPlay) {
    Window w;
    bool shown = false;
    // With no recording listed, play is disabled, so its click must do nothing; cancel then sets
    // the result returned.
    w.onDialog = [&](QDialog& d) {
        auto* b = dynamic_cast<ui::ReplayBrowserDialog*>(&d);
        if (!b) return int(QDialog::Accepted);
        shown = true;
        EXPECT_EQ(b->replayTable->rowCount(), 0);
        EXPECT_TRUE(b->emptyLabel->isVisibleTo(b));
        EXPECT_FALSE(b->playButton->isEnabled());
        b->playButton->click();  // does nothing
        b->cancelButton->click();
        return b->result();
    };
    w.form->openReplay();
    EXPECT_TRUE(shown);
    // Cancelling the empty browser starts no playback.
    EXPECT_FALSE(w.form->replays().playing());
}
