// The battle screen's keys against the mouse clicks they stand for, the
// arrow keys against the radar, the keypad on the title, and Esc / Return in
// the dialogs.
#include "app/Keyboard.h"
#include "widget_lookup.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <filesystem>

#include "app/MainWindow.h"
#include "platform/Platform.h"
#include "sim/StateHash.h"
#include "ui/SettingsDialog.h"
#include "ui/SaveSlotDialog.h"
#include "ui/FleetOrganizeDialog.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

// A main window on the first operation of the sample campaign, shown and
// active (keys reach only the active window), with the simulation timer
// stopped so that nothing runs between a key and the check.
struct Window {
    Window() {
        fs::copy(QEL_TEST_DATA_DIR "/sample", dir(), fs::copy_options::recursive);
        old = platform::setModalHook([](QDialog&) { return int(QDialog::Accepted); });
        form = std::make_unique<MainWindow>(dir());
        form->show();
        activate();
    }
    void activate() {
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    ~Window() {
        form.reset();
        platform::setModalHook(old);
    }
    void start() {
        ASSERT_TRUE(form->startOperation(1, 1));
        form->battle().timer().setEnabled(false);
        // Two fleets in play, the second under a heading and a formation
        // that every key changes.
        GameState& g = form->game();
        g.unit(0, 1) = g.unit(0, 0);
        g.unit(0, 1).formation() = 0;
        form->battle().refreshCommandPanel();
    }
    fs::path dir() const { return fs::path(tmp.path().toStdString()); }
    GameState& g() { return form->game(); }
    const ui::CommandPanel& p() { return form->battle().commandPanel(); }

    QTemporaryDir tmp;
    platform::ModalHook old;
    std::unique_ptr<MainWindow> form;
};


}  // namespace

// Each key gives the same game state, status line, pressed buttons and timer
// as a mouse click on its control; and the key is named in the control's hint.
TEST(Keyboard, EveryKeyDoesWhatTheMouseDoesOnItsControl) {
    for (const PanelRow& row : panelRows()) {
        if (row.key == 0) continue;
        const auto key = static_cast<Qt::Key>(row.key);
        SCOPED_TRACE(row.name);
        Window byKey, byMouse;
        byKey.start();
        byMouse.start();
        // Orders go to the second fleet (F goes back to the flagship fleet).
        for (Window* w : {&byKey, &byMouse}) w->p().button(fleetButton(1))->click();
        const std::uint64_t before = stateHash(byKey.g());
        ASSERT_EQ(before, stateHash(byMouse.g()));
        const QString statusBefore = test::child<QLabel>(*byKey.form, "statusLine")->text();

        auto button = [&row](Window& w) { return w.p().button(row.id); };
        byKey.activate();
        QTest::keyClick(byKey.form.get(), key);
        QTest::mouseClick(button(byMouse), Qt::LeftButton);

        EXPECT_EQ(stateHash(byKey.g()), stateHash(byMouse.g()));
        EXPECT_EQ(test::child<QLabel>(*byKey.form, "statusLine")->text(), test::child<QLabel>(*byMouse.form, "statusLine")->text());
        EXPECT_EQ(byKey.form->battle().timer().running(), byMouse.form->battle().timer().running());
        EXPECT_EQ(button(byKey)->isChecked(), button(byMouse)->isChecked());
        EXPECT_EQ(byKey.p().button(PanelButton::Pause)->text(), byMouse.p().button(PanelButton::Pause)->text());
        // The handler ran (its status message is up), except on a disabled
        // fleet button (no fleet in that slot) and on the fleet already selected.
        if (!button(byMouse)->isEnabled() || key == Qt::Key_1) {
            EXPECT_EQ(stateHash(byKey.g()), before);
            EXPECT_EQ(test::child<QLabel>(*byKey.form, "statusLine")->text(), statusBefore);
        } else {
            EXPECT_TRUE(test::child<QLabel>(*byKey.form, "statusLine")->text() != statusBefore || stateHash(byKey.g()) != before);
        }

        byKey.form->battle().pauseClicked();  // hints show while paused
        if (byKey.g().paused == 0) byKey.form->battle().pauseClicked();
        EXPECT_TRUE(button(byKey)->toolTip().endsWith(keyHintSuffix(QKeySequence(key))))
            << button(byKey)->toolTip().toStdString();
    }
}

// An arrow key moves the view one step as a press and release on the radar
// does: tracking ends, the running game runs on, the view stops at the edge.
TEST(Keyboard, ArrowKeysMoveTheViewLikeTheRadar) {
    Window w;
    w.start();
    GameState& g = w.g();
    w.form->battle().timer().setEnabled(true);  // no events run between the key and the checks
    g.tracking = 1;
    g.viewX = 600;
    g.viewY = 700;
    QTest::keyClick(w.form.get(), Qt::Key_Right);
    EXPECT_EQ(g.viewX, 700);
    EXPECT_EQ(g.viewY, 700);
    EXPECT_EQ(g.tracking, 0);
    EXPECT_EQ(g.paused, 0);
    EXPECT_TRUE(w.form->battle().timer().running());
    QTest::keyClick(w.form.get(), Qt::Key_Up);
    EXPECT_EQ(g.viewY, 600);

    // The same step through the radar's own mouse handlers.
    Window m;
    m.start();
    m.g().viewX = 700;
    m.g().viewY = 700;
    const int rw = m.g().viewWidth * 200 / 2000, rh = m.g().viewHeight * 200 / 2000;
    const QPoint at(70 + rw / 2, 60 + rh / 2);
    QTest::mousePress(m.p().radarView(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(m.p().radarView(), Qt::LeftButton, {}, at);
    EXPECT_EQ(m.g().viewX, g.viewX);
    EXPECT_EQ(m.g().viewY, g.viewY);

    w.form->battle().timer().setEnabled(false);
    w.activate();
    for (int i = 0; i < 30; ++i) QTest::keyClick(w.form.get(), Qt::Key_Left);
    for (int i = 0; i < 30; ++i) QTest::keyClick(w.form.get(), Qt::Key_Down);
    EXPECT_EQ(g.viewX, 0);
    EXPECT_EQ(g.viewY, 2000 - g.viewHeight);
    // Paused, the view moves and the game stays paused.
    w.form->battle().pauseClicked();
    QTest::keyClick(w.form.get(), Qt::Key_Right);
    EXPECT_EQ(g.viewX, 100);
    EXPECT_EQ(g.paused, 1);
}

// On the title the battle keys are off: the keypad reaches the 3D view's key
// state and the digits order nothing.
TEST(Keyboard, TheTitleKeepsTheKeypadForTheView) {
    Window w;
    ASSERT_TRUE(w.form->isShown(Screen::Scene));
    const std::uint64_t before = stateHash(w.g());
    QTest::keyPress(w.form.get(), Qt::Key_8, Qt::KeypadModifier);
    EXPECT_TRUE(w.form->title().keys().keypad(8));
    QTest::keyRelease(w.form.get(), Qt::Key_8, Qt::KeypadModifier);
    EXPECT_FALSE(w.form->title().keys().keypad(8));
    for (Qt::Key k : {Qt::Key_Space, Qt::Key_1, Qt::Key_Q, Qt::Key_Left}) QTest::keyClick(w.form.get(), k);
    EXPECT_EQ(stateHash(w.g()), before);
    EXPECT_EQ(w.g().paused, 0);
}

// Esc gives a dialog's cancel answer (2), Return its default button.
TEST(Keyboard, EscCancelsAndReturnTakesTheDefaultButton) {
    Window w;
    w.start();
    GameState& g = w.g();
    const fs::path settings = w.dir() / "s91.dat";
    {
        ui::SettingsDialog d(g, settings, w.form.get());
        d.prepare();
        d.speedSlider->setValue(0);  // x0.5
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(d.result(), 2);
        EXPECT_NE(g.gameSpeed, 201);
    }
    {
        ui::SettingsDialog d(g, settings, w.form.get());
        d.prepare();
        d.speedSlider->setValue(0);
        d.show();
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_EQ(d.result(), 1);
        EXPECT_EQ(g.gameSpeed, 201);
    }
    const std::uint64_t before = stateHash(g);
    {
        ui::FleetOrganizeDialog d(g, w.dir(), w.form.get());
        d.prepare();
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(d.result(), 2);
    }
    {
        ui::SaveSlotDialog d(g, w.dir(), w.form.get());
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(d.result(), 2);
    }
    EXPECT_EQ(stateHash(g), before);
}
