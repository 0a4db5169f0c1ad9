// The save-slot, split/merge, settings and version dialogs and the menu
// commands around them, answered through the modal hook.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest/QTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/MainWindow.h"
#include "platform/Platform.h"
#include "sim/StateHash.h"
#include "state/FilesIo.h"
#include "state/FilesSave.h"
#include "ui/SettingsDialog.h"
#include "ui/SaveSlotDialog.h"
#include "ui/VersionDialog.h"
#include "ui/FleetOrganizeDialog.h"
#include "view/GameText.h"
#include "widget_lookup.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

// A main window on a copy of the sample campaign. Dialogs of the type a test
// scripts go to `script`; every other dialog (messages) is recorded and answered.
struct Window {
    // The hook is installed before the MainWindow is built, so every dialog the window raises,
    // from construction on, reaches this hook. The previous hook is kept in `old` for the
    // destructor.
    Window() {
        fs::copy(QEL_TEST_DATA_DIR "/sample", dir(), fs::copy_options::recursive);
        old = platform::setModalHook([this](QDialog& d) {
            dialogs.push_back(d.windowTitle());
            // Only dialogs whose object name ends in "Dialog" go to the script, and only once a
            // test has set one. Every other dialog, such as a message box, is recorded and
            // accepted.
            if (script && (qobject_cast<QDialog*>(&d)) && d.objectName().endsWith("Dialog"))
                return script(d);
            return int(QDialog::Accepted);
        });
        form = std::make_unique<MainWindow>(dir());
    }
    ~Window() {
        // The window is destroyed before the old hook comes back, so any dialog raised while it
        // closes is still answered here while `this` is alive.
        form.reset();
        platform::setModalHook(old);
    }
    fs::path dir() const { return fs::path(tmp.path().toStdString()); }
    GameState& g() { return form->game(); }
    bool start() { return form->startOperation(1, 1); }
    // Ticks are called directly, so the game advances the same amount whether or not its timer is
    // running.
    void run(int ticks) {
        for (int i = 0; i < ticks; ++i) form->battle().tick();
    }

    QTemporaryDir tmp;
    platform::ModalHook old;
    QStringList dialogs;
    std::function<int(QDialog&)> script;
    std::unique_ptr<MainWindow> form;
};

// The read is capped at 4 MiB (4u << 20). Any failure gives an empty vector, so a byte comparison
// then fails instead of dereferencing nothing.
std::vector<std::uint8_t> fileBytes(const fs::path& p) {
    Problem error;
    auto b = readFileBytes(p, &error, 4u << 20);
    return b ? *b : std::vector<std::uint8_t>{};
}

}  // namespace

TEST(Dialogs, SaveSlotsShowTheirFilesAndEmptySlotsCannotBeLoaded) {
    Window w;
    ASSERT_TRUE(w.start());
    w.run(30);
    bool stoppedInside = false;
    // The script runs inside saveGame, so it can see whether the battle timer is disabled while
    // the dialog is open; after saveGame returns, the timer must run again.
    w.script = [&](QDialog& d) {
        auto& f = dynamic_cast<ui::SaveSlotDialog&>(d);
        stoppedInside = !w.form->battle().timer().enabled();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("データセーブ"));
        EXPECT_EQ(f.closeButton->text(), QStringLiteral(" セーブ終了 "));
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(f.slotButtons[i]->isEnabled());
            EXPECT_EQ(f.slotButtons[i]->text(), QStringLiteral(" データ%1 ").arg(QChar(u'１' + i)));
        }
        // A slot click saves but leaves the dialog open (result 0). The caption then grows beyond
        // the bare slot name with the saved game's details.
        f.slotButtons[2]->click();
        EXPECT_EQ(f.result(), 0) << "the save dialog stays open";
        EXPECT_TRUE(f.slotButtons[2]->text().startsWith(QStringLiteral(" データ３  ")));
        EXPECT_GT(f.slotButtons[2]->text().size(), 15);
        f.closeButton->click();
        return f.result();
    };
    w.form->saveGame();
    EXPECT_TRUE(stoppedInside);
    EXPECT_TRUE(w.form->battle().timer().running());
    // The file written for slot index 2 is s3.dat. It has exactly kSaveFileSize bytes and equals
    // the encoding of the current state.
    EXPECT_EQ(fs::file_size(w.dir() / "s3.dat"), kSaveFileSize);
    EXPECT_EQ(fileBytes(w.dir() / "s3.dat"), encodeSaveFile(w.g()));

    w.script = [&](QDialog& d) {
        auto& f = dynamic_cast<ui::SaveSlotDialog&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("データロード"));
        EXPECT_EQ(f.closeButton->text(), QStringLiteral(" ロード中止 "));
        for (int i = 0; i < 5; ++i) {
            // Only s3.dat exists, so only index 2 is enabled and only its caption is longer than
            // the bare slot name.
            EXPECT_EQ(f.slotButtons[i]->isEnabled(), i == 2) << i;
            EXPECT_EQ(f.slotButtons[i]->text().size() > 8, i == 2) << i;
        }
        f.closeButton->click();
        return f.result();
    };
    // Closing the load dialog without choosing a slot must leave the state hash unchanged.
    const std::uint64_t before = stateHash(w.g());
    w.form->loadGame();
    EXPECT_EQ(stateHash(w.g()), before);
    EXPECT_TRUE(w.form->battle().timer().running());

    // Once the operation is decided, saving opens nothing.
    w.g().outcome = kDecided;
    w.dialogs.clear();
    w.form->saveGame();
    EXPECT_TRUE(w.dialogs.isEmpty());
}

// Each slot names the game it holds beside its date; the load dialog also
// offers the automatic save of the operation's start, the save dialog never.
TEST(Dialogs, SlotsNameTheirGameAndTheLoadOffersTheOperationStart) {
    Window w;
    ASSERT_TRUE(w.start());
    const std::string title = w.g().scenarioTitle.toUtf8();
    ASSERT_TRUE(fs::is_regular_file(ui::SaveSlotDialog::autoSavePath(w.dir())));
    w.run(120);
    Problem error;
    ASSERT_TRUE(writeSaveFile(w.g(), w.dir() / "s1.dat", &error)) << error;
    // A file that exists but does not decode must still get a caption, which the expected parts
    // below name as unreadable.
    std::ofstream(w.dir() / "s2.dat") << "not a save";
    const struct {
        int slot;
        std::vector<QString> shown;  // in the caption, in this order
    } cases[] = {
        {1, {QStringLiteral(" データ１  20"), QString::fromStdString(title),
             QStringLiteral("作戦1  時間 %1").arg(w.g().operationTime)}},
        {2, {QStringLiteral(" データ２  20"), QStringLiteral("（読めないデータ）")}},
        {3, {QStringLiteral(" データ３ ")}},
        {0, {QStringLiteral(" 作戦開始時  20"), QString::fromStdString(title), QStringLiteral("作戦1  時間 0 ")}},
    };
    for (const auto& c : cases) {
        // Slot 0 in the table stands for the automatic save of the operation's start; the other
        // slots use their save file names.
        const fs::path file = c.slot == 0 ? ui::SaveSlotDialog::autoSavePath(w.dir()) : w.dir() / saveFileName(c.slot);
        const QString caption = ui::SaveSlotDialog::slotCaption(c.slot, file);
        // Each expected part must be found at or after the end of the previous search, which
        // checks their order. When a part is missing, indexOf gives -1 and std::max keeps `at`
        // from moving back.
        qsizetype at = 0;
        for (const QString& part : c.shown) {
            const qsizetype found = caption.indexOf(part, at);
            EXPECT_GE(found, at) << c.slot << ": " << caption.toStdString() << " lacks " << part.toStdString();
            at = std::max(found, at);
        }
    }
    // The save dialog must hide the operation-start button.
    w.script = [&](QDialog& d) {
        auto& f = dynamic_cast<ui::SaveSlotDialog&>(d);
        EXPECT_FALSE(f.autoSaveButton->isVisibleTo(&f));
        f.closeButton->click();
        return f.result();
    };
    w.form->saveGame();
    // Loading the operation's start resumes it from its first tick.
    w.script = [&](QDialog& d) {
        auto& f = dynamic_cast<ui::SaveSlotDialog&>(d);
        EXPECT_TRUE(f.autoSaveButton->isVisibleTo(&f));
        EXPECT_TRUE(f.autoSaveButton->isEnabled());
        f.autoSaveButton->click();
        return f.result();
    };
    w.form->loadGame();
    // Loading the automatic save puts the game back at operation time 0 in operation mode.
    EXPECT_EQ(w.g().gameMode, kModeOperation);
    EXPECT_EQ(w.g().operationTime, 0);
    EXPECT_TRUE(w.form->battle().timer().running());
}

TEST(Dialogs, LoadingASlotResumesTheSavedOperation) {
    Window w;
    ASSERT_TRUE(w.start());
    w.run(60);
    Problem error;
    ASSERT_TRUE(writeSaveFile(w.g(), w.dir() / "s2.dat", &error)) << error;
    const auto saved = encodeSaveFile(w.g());
    // The game runs on so that the loaded state differs from the current one; the ASSERT makes
    // sure the comparison after the load means something.
    w.run(90);  // the game goes on and then loads the save
    ASSERT_NE(encodeSaveFile(w.g()), saved);
    // The game is paused before the load; loading must clear it.
    w.g().paused = 1;
    w.script = [&](QDialog& d) {
        auto& f = dynamic_cast<ui::SaveSlotDialog&>(d);
        f.slotButtons[1]->click();
        return f.result();
    };
    w.dialogs.clear();
    w.form->loadGame();
    EXPECT_EQ(encodeSaveFile(w.g()), saved);
    // A successful load shows the load dialog and then one confirmation message, in that order.
    EXPECT_EQ(w.dialogs, QStringList({QStringLiteral("データロード"), QStringLiteral("確認")}));
    EXPECT_EQ(w.g().gameMode, 2);
    EXPECT_EQ(w.g().paused, 0);
    EXPECT_EQ(w.g().outcome, -1);
    EXPECT_TRUE(w.form->isShown(Screen::Battle));
    EXPECT_TRUE(w.form->battle().timer().running());
    // The timer interval is the game speed plus one, here after the load as well.
    EXPECT_EQ(w.form->battle().timer().interval(), w.g().gameSpeed + 1);
    EXPECT_TRUE(test::child<QAction>(*w.form, "saveAction")->isEnabled());
    EXPECT_TRUE(w.form->windowTitle().startsWith(QStringLiteral("Qelvarin   ［")));
    // The resumed battle must go on ticking after the load.
    w.run(9);
}

TEST(Dialogs, FailingLoadsSayWhyAndLeaveTheGameRunning) {
    Window w;
    ASSERT_TRUE(w.start());
    w.run(30);
    auto good = encodeSaveFile(w.g());
    auto title = good;
    title[853741] = 0;  // gameMode: the title screen
    std::vector<std::uint8_t> damaged = good;
    damaged[820000 + 10 * 2 + 1] = 0x7F;
    Problem error;
    // Slots 1 to 4 get four kinds of bad file: cut short at 5000 bytes, one byte altered,
    // title-screen mode, and all 0xA5.
    ASSERT_TRUE(writeFileAtomically(w.dir() / "s1.dat", {good.begin(), good.begin() + 5000}, &error));
    ASSERT_TRUE(writeFileAtomically(w.dir() / "s2.dat", damaged, &error));
    ASSERT_TRUE(writeFileAtomically(w.dir() / "s3.dat", title, &error));
    std::vector<std::uint8_t> garbage(kSaveFileSize, 0xA5);
    ASSERT_TRUE(writeFileAtomically(w.dir() / "s4.dat", garbage, &error));
    fs::create_directory(w.dir() / "s5.dat");  // not a file: its slot stays disabled

    w.run(30);
    const std::uint64_t before = stateHash(w.g());
    // For every bad slot, the dialog stays open after the click, the second dialog is the "ロード"
    // message, and the state hash and running battle are unchanged.
    for (int slot = 0; slot < 4; ++slot) {
        w.dialogs.clear();
        // The lambda captures `slot` by reference, but loadGame calls it within the same
        // iteration, so it always clicks the current slot.
        w.script = [&](QDialog& d) {
            auto& f = dynamic_cast<ui::SaveSlotDialog&>(d);
            EXPECT_FALSE(f.slotButtons[4]->isEnabled());
            f.slotButtons[slot]->click();
            EXPECT_EQ(f.result(), 0) << "a failed load keeps the dialog open";
            f.closeButton->click();
            return f.result();
        };
        w.form->loadGame();
        ASSERT_EQ(w.dialogs.size(), 2) << slot;
        EXPECT_EQ(w.dialogs[1], QStringLiteral("ロード")) << slot;
        EXPECT_EQ(stateHash(w.g()), before) << slot;
        EXPECT_TRUE(w.form->battle().timer().running()) << slot;
        EXPECT_TRUE(w.form->isShown(Screen::Battle));
    }
}

// A save that fails half-way (the process's file size limit) says so and
// keeps the slot's old file whole.
TEST(Dialogs, AFailingSaveKeepsTheOldFile) {
    Window w;
    ASSERT_TRUE(w.start());
    Problem error;
    ASSERT_TRUE(writeSaveFile(w.g(), w.dir() / "s1.dat", &error));
    const auto old = fileBytes(w.dir() / "s1.dat");
    w.run(30);
    // The current limit is kept so it can be restored right after the failing click.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By POSIX default, exceeding RLIMIT_FSIZE kills the process with SIGXFSZ. Ignoring the signal
    // makes the write fail with an error instead, so the save can report it.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    w.script = [&](QDialog& d) {
        auto& f = dynamic_cast<ui::SaveSlotDialog&>(d);
        struct rlimit small = saved;
        // 4096 bytes is far below a save file. The limit holds only around the slot click, so the
        // closing button and later writes run under the normal limit.
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        f.slotButtons[0]->click();
        setrlimit(RLIMIT_FSIZE, &saved);
        f.closeButton->click();
        return f.result();
    };
    w.dialogs.clear();
    w.form->saveGame();
    std::signal(SIGXFSZ, oldHandler);
    // The save dialog is followed by the "セーブ" error message, and s1.dat still holds its earlier
    // bytes.
    EXPECT_EQ(w.dialogs, QStringList({QStringLiteral("データセーブ"), QStringLiteral("セーブ")}));
    EXPECT_EQ(fileBytes(w.dir() / "s1.dat"), old);
}

TEST(Dialogs, SettingsAreWrittenAndTakeEffectAtOnce) {
    Window w;
    ASSERT_TRUE(w.start());
    // The interval is gameSpeed + 1, so the starting speed here is 100, shown by the slider at
    // step 2 as ×1.
    ASSERT_EQ(w.form->battle().timer().interval(), 101);
    w.script = [&](QDialog& d) {
        auto& f = dynamic_cast<ui::SettingsDialog&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("設定"));
        EXPECT_EQ(f.speedSlider->value(), 2);
        EXPECT_EQ(f.speedLabel->text(), QStringLiteral("×1"));
        EXPECT_TRUE(f.musicCheck->isChecked());
        // The slider's last step is labelled 最速 and applies speed 0, giving the 1 ms interval
        // checked below.
        f.speedSlider->setValue(f.speedSlider->maximum());
        EXPECT_EQ(f.speedLabel->text(), QStringLiteral("最速"));
        f.musicCheck->setChecked(false);
        f.applyButton->click();
        return f.result();
    };
    w.form->openSettings();
    EXPECT_EQ(w.g().gameSpeed, 0);
    EXPECT_EQ(w.g().bgmEnabled, 0);
    EXPECT_EQ(w.form->battle().timer().interval(), 1);
    EXPECT_TRUE(w.form->battle().timer().running());
    EXPECT_FALSE(w.form->music().isOpen());
    // The settings file holds the speed and the music flag, each on a CRLF-terminated line.
    std::ifstream in(w.dir() / "s91.dat", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "0\r\n0\r\n");

    // " 撤回 " changes nothing; while paused the interval waits for the resume.
    w.script = [&](QDialog& d) {
        auto& f = dynamic_cast<ui::SettingsDialog&>(d);
        // Cancelling after moving the slider leaves the speed at 0.
        f.speedSlider->setValue(0);
        f.cancelButton->click();
        return f.result();
    };
    w.form->openSettings();
    EXPECT_EQ(w.g().gameSpeed, 0);
    // After the pause, applying ×0.5 leaves the timer stopped. The new interval appears only on
    // resume: 202, speed 201 plus one.
    w.form->battle().pauseClicked();  // pause
    w.run(1);
    w.script = [&](QDialog& d) {
        auto& f = dynamic_cast<ui::SettingsDialog&>(d);
        f.speedSlider->setValue(0);
        EXPECT_EQ(f.speedLabel->text(), QStringLiteral("×0.5"));
        f.applyButton->click();
        return f.result();
    };
    w.form->openSettings();
    EXPECT_FALSE(w.form->battle().timer().running());
    w.form->battle().pauseClicked();  // resume
    EXPECT_EQ(w.form->battle().timer().interval(), 202);

    // A speed from the settings file between the steps is named and kept
    // while the slider is not moved.
    w.g().gameSpeed = 1000;
    w.script = [&](QDialog& d) {
        auto& f = dynamic_cast<ui::SettingsDialog&>(d);
        EXPECT_EQ(f.speedLabel->text(), QStringLiteral("×0.1"));
        f.applyButton->click();
        return f.result();
    };
    w.form->openSettings();
    EXPECT_EQ(w.g().gameSpeed, 1000);
}

// + and - step the speed in the battle at once, name it on the status line
// and keep it in the settings file.
TEST(Dialogs, PlusAndMinusChangeTheSpeedInTheBattle) {
    Window w;
    ASSERT_TRUE(w.start());
    // The cases run in sequence from speed 100, each key one step. Key_Equal acts as plus, and
    // keypad keys act as the main ones.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int speed;
        const char* status;
    } cases[] = {
        {Qt::Key_Plus, Qt::NoModifier, 66, " 速度 ×1.5"},
        {Qt::Key_Plus, Qt::KeypadModifier, 50, " 速度 ×2"},
        {Qt::Key_Equal, Qt::NoModifier, 33, " 速度 ×3"},
        {Qt::Key_Minus, Qt::NoModifier, 50, " 速度 ×2"},
        {Qt::Key_Minus, Qt::KeypadModifier, 66, " 速度 ×1.5"},
    };
    // Key clicks need the window shown and active before they reach it.
    w.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        QTest::keyClick(w.form.get(), c.key, c.modifiers);
        EXPECT_EQ(w.g().gameSpeed, c.speed);
        EXPECT_EQ(w.form->battle().timer().interval(), c.speed + 1);
        EXPECT_EQ(test::child<QLabel>(*w.form, "statusLine")->text(), QString::fromUtf8(c.status));
    }
    std::ifstream in(w.dir() / "s91.dat", std::ios::binary);
    // After the last press the first line of the settings file holds speed 66.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 4), "66\r\n");
}

TEST(Dialogs, VersionDialog) {
    Window w;
    QString label;
    w.script = [&](QDialog& d) {
        auto& f = dynamic_cast<ui::VersionDialog&>(d);
        label = f.versionLabel->text();
        f.okButton->click();
        return f.result();
    };
    w.form->showVersion();
    // Only the version dialog appears, and its OK button closes it.
    EXPECT_EQ(w.dialogs, QStringList({QStringLiteral("バージョン情報")}));
    EXPECT_EQ(label, QStringLiteral("Ver. 2.2"));
}

TEST(Dialogs, SplitAndMergeThroughTheFleetButton) {
    Window w;
    ASSERT_TRUE(w.start());
    GameState& g = w.g();
    EXPECT_TRUE(w.form->battle().commandPanel().button(PanelButton::Organize)->isEnabled());
    // The flagship fleet's ship count is taken before the split, so the merge can be checked to
    // restore it exactly.
    const int ships = g.unit(0, 0).shipCount();
    int newSlot = -1;
    w.script = [&](QDialog& d) {
        auto& f = dynamic_cast<ui::FleetOrganizeDialog&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("旗艦艦隊 編成"));
        EXPECT_FALSE(f.executeButton->isEnabled());
        EXPECT_EQ(f.splitCommanderLabel->text(), QStringLiteral("未決定 "));
        newSlot = f.splitSlot;
        // With no candidate the dialog closes without executing; newSlot is already set, so the
        // ASSERT after the click still reports the slot.
        if (f.candidateList->count() == 0) return f.result();
        f.candidateList->setCurrentRow(0);
        EXPECT_TRUE(f.executeButton->isEnabled());
        EXPECT_TRUE(f.splitShipsBar->isEnabled());
        EXPECT_EQ(f.splitShipsBar->minimum(), 1);
        EXPECT_GE(f.splitShipsBar->maximum(), 1);
        // At most 10 ships are split off, fewer if the bar allows fewer.
        f.splitShipsBar->setValue(std::min(10, f.splitShipsBar->maximum()));
        f.executeButton->click();
        return f.result();
    };
    const auto status = [&] { return test::child<QLabel>(*w.form, "statusLine")->text(); };
    const QString flagship = view::toQString(g.unit(0, 0).name);
    w.form->battle().commandPanel().button(PanelButton::Organize)->click();
    ASSERT_GE(newSlot, 1) << "the sample's flagship fleet can split";
    EXPECT_EQ(status(), QStringLiteral(" ") + flagship + QStringLiteral("から艦隊分割"));
    // The new fleet's slot must be in use, and the ships it holds are taken from the flagship
    // fleet.
    ASSERT_EQ(g.unit(0, newSlot).inUse(), 1) << "no commander offered in the sample";
    const int moved = g.unit(0, newSlot).shipCount();
    EXPECT_EQ(g.unit(0, 0).shipCount(), ships - moved);
    EXPECT_TRUE(w.form->battle().commandPanel().button(fleetButton(newSlot))->isEnabled());
    EXPECT_TRUE(w.form->battle().timer().running());

    // The merge page: the new fleet is next to the flagship fleet; send it back whole.
    w.form->battle().commandPanel().button(fleetButton(newSlot))->click();
    // Clicking the new fleet's button selects it, so the organize dialog opens for that fleet.
    ASSERT_EQ(g.selectedSlot, newSlot);
    w.script = [&](QDialog& d) {
        auto& f = dynamic_cast<ui::FleetOrganizeDialog&>(d);
        f.pageTabs->setCurrentIndex(1);
        EXPECT_EQ(f.pages->currentIndex(), 1);
        EXPECT_FALSE(f.executeButton->isEnabled());
        EXPECT_EQ(f.fleetList->count(), 1);
        f.fleetList->setCurrentRow(0);
        // The merge bar allows exactly the ships the split moved. Sending all of them empties the
        // slot, restores the flagship count and moves the selection back to slot 0.
        EXPECT_EQ(f.mergeShipsBar->maximum(), moved);
        f.mergeShipsBar->setValue(moved);
        EXPECT_EQ(f.mergeShipsLabel->text(), QString::number(moved));
        f.executeButton->click();
        return f.result();
    };
    // The name is read before the merge, because the slot is freed by it.
    const QString merged = view::toQString(g.unit(0, newSlot).name);
    w.form->battle().commandPanel().button(PanelButton::Organize)->click();
    // The status line names the fleets as they are now.
    EXPECT_EQ(status(), QStringLiteral(" ") + merged + QStringLiteral("が") + flagship + QStringLiteral("に合流"));
    EXPECT_EQ(g.unit(0, newSlot).inUse(), 0);
    EXPECT_EQ(g.unit(0, 0).shipCount(), ships);
    EXPECT_EQ(g.selectedSlot, 0);
    EXPECT_FALSE(w.form->battle().commandPanel().button(fleetButton(newSlot))->isEnabled());
}

// While the manual window has the focus the game is held as deactivation
// holds it, and it runs on when the player returns.
TEST(Dialogs, TheManualHoldsTheGameWhileItHasTheFocus) {
    Window w;
    ASSERT_TRUE(w.start());
    w.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
    ASSERT_TRUE(w.form->battle().timer().running());
    w.form->showManual();
    QTextBrowser* manual = w.form->manualWindow();
    // showManual may leave no window, so the pointer is checked before use.
    ASSERT_NE(manual, nullptr) << "the manual is copied beside the test program";
    ASSERT_TRUE(QTest::qWaitForWindowActive(manual));
    // Activation changes arrive through the event loop, so the timer state is polled for up to
    // 2000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.form->battle().timer().running(); }, 2000));
    w.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.form->battle().timer().running(); }, 2000));
    EXPECT_EQ(w.form->battle().timer().interval(), w.g().gameSpeed + 1);
    // Back to the manual, then it is closed.
    manual->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(manual));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.form->battle().timer().running(); }, 2000));
    manual->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.form->battle().timer().running(); }, 2000));
    // Closing the main window with the manual in front resumes nothing.
    w.form->showManual();
    ASSERT_TRUE(QTest::qWaitForWindowActive(manual));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.form->battle().timer().running(); }, 2000));
    // Closing the main window while the manual is in front must not restart the timer; 100 ms
    // gives any queued event time to arrive.
    w.form->close();
    QTest::qWait(100);
    EXPECT_FALSE(w.form->battle().timer().running());
}
