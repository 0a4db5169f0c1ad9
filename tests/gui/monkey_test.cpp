// The monkey: a seeded random sequence of the player's actions on the main
// window (menus, the dialogs they open answered or cancelled, command
// buttons, keys, clicks on the map, radar, compass, scene and lists, window
// size and scale, focus), sent as Qt Test events on the offscreen platform.
// After every action and every simulation step the state's invariants must
// hold (sim/Invariants.h); every replay the window writes must verify when it
// is re-simulated headless, and a replay played back in the window must end
// verified. The running battle is recorded to the end: the window is closed
// through the quit question and its last replay verified too.
//
// A run is a child process of this program, so a crash or a sanitizer report
// is caught like a failed check. A failing sequence is cut down (delta
// debugging over the actions, each trial a fresh child) to a short list of
// actions that still fails, which is printed with the command that replays it.
//
//   QEL_MONKEY_SEED=N       the seed (default 1)
//   QEL_MONKEY_ACTIONS=N    the number of actions (default 500)
//   QEL_MONKEY_KEEP=i,j,... only these actions of the sequence (a minimised list)
//   QEL_MONKEY_TRIALS=N     the most child runs spent minimising (default 300)
//   QEL_MONKEY_TRACE=FILE   one line per action: its number, the state hash, mode and clock
//
// Time in the game passes only through the "wait" action, which fires the
// battle's or the scene's timer handler as the timer would; no wall-clock
// timer runs, so a sequence gives the same game every time.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/MainWindow.h"
#include "flow/CommandTable.h"
#include "platform/Platform.h"
#include "sim/HeadlessHost.h"
#include "sim/Invariants.h"
#include "sim/Replay.h"
#include "sim/ReplayFolder.h"
#include "sim/StateHash.h"
#include "ui/NewGameDialog.h"
#include "widget_lookup.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- actions

enum class Kind {
    Wait,          // the running timer fires a number of times
    Button,        // a mouse click on a command button
    Key,           // a key pressed on the main window
    MapClick,      // a click on the map
    RadarClick,    // press and release on the radar
    RadarDrag,     // press, moves (past the edges too), release on the radar
    CompassClick,  // a click on the compass
    UnitListClick, // a click on a row of the information panel's unit list
    SceneClick,    // a click on the scene (a script waiting for it goes on)
    TitleItem,     // a click on an item of the title's menu
    Menu,          // a menu entry chosen
    Scale,         // a window scale chosen in the File menu
    Resize,        // the window resized by the player
    Activation,    // the player leaves the application and comes back
    Focus,         // the player clicks back on the main window
    CloseManual,   // the manual's window closed
};

struct Action {
    Kind kind = Kind::Wait;
    std::uint32_t a = 0, b = 0, c = 0, d = 0;
    std::uint32_t answers = 0;  // seeds the answers to the dialogs this action opens
};

const char* const kMenuEntries[] = {"newGameAction", "loadAction",      "saveAction",   "settingsAction",
                                    "highScoreAction", "replayAction", "quitAction",   "helpAction",
                                    "versionAction"};

// The keys a player may press: every key of the command table, the arrows,
// the title's keypad, and a few the window does not use.
std::vector<std::pair<int, Qt::KeyboardModifiers>> monkeyKeys() {
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
    for (const PanelRow& row : panelRows())
        if (row.key != 0) keys.push_back({row.key == ' ' ? Qt::Key_Space : static_cast<int>(row.key), {}});
    for (int k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Escape, Qt::Key_Return,
                  Qt::Key_Z, Qt::Key_F1})
        keys.push_back({k, {}});
    for (int k : {Qt::Key_2, Qt::Key_4, Qt::Key_6, Qt::Key_8, Qt::Key_Plus, Qt::Key_Minus})
        keys.push_back({k, Qt::KeypadModifier});
    keys.push_back({Qt::Key_8, Qt::KeypadModifier | Qt::ShiftModifier});
    return keys;
}

std::vector<Action> monkeyActions(std::uint32_t seed, int count) {
    std::mt19937 rng(seed);
    // Weights: waiting and the battle's controls most, menus and dialogs
    // often enough that every one is opened many times in a few hundred.
    struct Weight {
        Kind kind;
        int weight;
    } const weights[] = {{Kind::Wait, 26},       {Kind::Button, 16},     {Kind::Key, 9},
                         {Kind::MapClick, 8},    {Kind::RadarClick, 3},  {Kind::RadarDrag, 3},
                         {Kind::CompassClick, 3}, {Kind::UnitListClick, 2}, {Kind::SceneClick, 8},
                         {Kind::TitleItem, 2},   {Kind::Menu, 14},       {Kind::Scale, 1},
                         {Kind::Resize, 2},      {Kind::Activation, 1},  {Kind::Focus, 1},
                         {Kind::CloseManual, 1}};
    int total = 0;
    for (const Weight& w : weights) total += w.weight;
    std::vector<Action> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        int pick = static_cast<int>(rng() % static_cast<std::uint32_t>(total));
        Action a;
        for (const Weight& w : weights) {
            if (pick < w.weight) {
                a.kind = w.kind;
                break;
            }
            pick -= w.weight;
        }
        a.a = rng();
        a.b = rng();
        a.c = rng();
        a.d = rng();
        a.answers = rng();
        out.push_back(a);
    }
    return out;
}

std::string describe(const Action& a) {
    char buf[160];
    switch (a.kind) {
        case Kind::Wait:
            std::snprintf(buf, sizeof buf, "wait %u timer events", 1 + a.a % 40 + (a.b % 8 == 0 ? a.c % 400 : 0));
            break;
        case Kind::Button:
            std::snprintf(buf, sizeof buf, "click button %s", panelRows()[a.a % kPanelButtons].name);
            break;
        case Kind::Key: {
            const auto keys = monkeyKeys();
            const auto& k = keys[a.a % keys.size()];
            std::snprintf(buf, sizeof buf, "key %s", QKeySequence(k.first | int(k.second)).toString().toUtf8().constData());
            break;
        }
        case Kind::MapClick: std::snprintf(buf, sizeof buf, "map click at (%u, %u) of the view", a.a % 1000, a.b % 1000); break;
        case Kind::RadarClick: std::snprintf(buf, sizeof buf, "radar click at (%u, %u)", a.a % 200, a.b % 200); break;
        case Kind::RadarDrag:
            std::snprintf(buf, sizeof buf, "radar drag from (%u, %u) to (%d, %d)", a.a % 200, a.b % 200,
                          static_cast<int>(a.c % 260) - 30, static_cast<int>(a.d % 260) - 30);
            break;
        case Kind::CompassClick: std::snprintf(buf, sizeof buf, "compass click at (%u, %u)", a.a % 80, a.b % 80); break;
        case Kind::UnitListClick: std::snprintf(buf, sizeof buf, "unit list click on row %u", a.a % 12); break;
        case Kind::SceneClick: std::snprintf(buf, sizeof buf, "scene click"); break;
        case Kind::TitleItem: std::snprintf(buf, sizeof buf, "title menu item %s", a.a % 2 ? "load" : "new game"); break;
        case Kind::Menu: std::snprintf(buf, sizeof buf, "menu %s", kMenuEntries[a.a % std::size(kMenuEntries)]); break;
        case Kind::Scale: std::snprintf(buf, sizeof buf, "menu scale%u", 1 + a.a % 3); break;
        case Kind::Resize: std::snprintf(buf, sizeof buf, "resize to %u x %u", 300 + a.a % 900, 300 + a.b % 700); break;
        case Kind::Activation: std::snprintf(buf, sizeof buf, "application left and back"); break;
        case Kind::Focus: std::snprintf(buf, sizeof buf, "main window clicked into focus"); break;
        case Kind::CloseManual: std::snprintf(buf, sizeof buf, "manual window closed"); break;
    }
    std::string s = buf;
    if (a.kind == Kind::Menu || a.kind == Kind::Button || a.kind == Kind::Key || a.kind == Kind::TitleItem ||
        a.kind == Kind::Scale || a.kind == Kind::Wait) {
        std::snprintf(buf, sizeof buf, " (dialog answers %08x)", a.answers);
        s += buf;
    }
    return s;
}

// ---------------------------------------------------------------- the run

// Re-simulates a replay file headless; empty when it verifies, else why not.
std::string replayProblem(const fs::path& file) {
    Problem error;
    const auto r = readReplayFile(file, &error);
    if (!r) return "cannot be read: " + error.text();
    auto g = std::make_unique<GameState>();
    startUpState(*g);
    if (!loadReplayStart(*g, *r, &error)) return "its start is refused: " + error.text();
    HeadlessHost host;
    const ReplayVerdict v = verifyReplay(*r, *g, host);
    if (v.verified) return {};
    std::ostringstream out;
    out << "does not verify";
    if (v.differs) out << ": checkpoint at tick " << v.differs->tick << " differs";
    if (!v.refusedOrder.empty()) out << ": an order was refused: " << v.refusedOrder;
    if (v.closedAt) out << ": the re-run closed after " << v.closedAt << " ticks";
    if (host.closed != r->decided) out << ": decided " << r->decided << ", re-run closed " << host.closed;
    return out.str();
}

// One window on a copy of the bundled campaign, driven action by action.
class Monkey {
public:
    Monkey() {
        fs::copy(QEL_CAMPAIGN_DATA_DIR, dir(), fs::copy_options::recursive);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
        if (qEnvironmentVariableIsSet("QEL_MONKEY_TRACE"))
            trace_ = std::make_unique<std::ofstream>(qgetenv("QEL_MONKEY_TRACE").toStdString());
        oldHook_ = platform::setModalHook([this](QDialog& d) { return answer(d); });
        open();
    }
    ~Monkey() {
        form_.reset();
        platform::setModalHook(oldHook_);
    }
    fs::path dir() const { return fs::path(tmp_.path().toStdString()); }

    // Runs the actions with the given numbers (their places in the whole
    // sequence, for the report); empty when all went well, else the failure.
    std::string run(const std::vector<Action>& actions, const std::vector<int>& numbers,
                    const std::string& progressFile) {
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (!progressFile.empty()) std::ofstream(progressFile, std::ios::trunc) << numbers[i] << "\n";
            const BattleMark before = mark();
            perform(actions[i]);
            settle();
            // Time passes in a wait; any other action that moves the clock or
            // the recording put another battle in place.
            if (actions[i].kind != Kind::Wait && mark() != before) battleReplaced();
            if (failure_.empty()) afterAction();
            if (trace_) *trace_ << numbers[i] << " " << std::hex << stateHash(g()) << std::dec << " mode " << int(g().gameMode) << " t " << g().operationTime << " " << describe(actions[i]) << "\n";
            if (!failure_.empty())
                return "action " + std::to_string(numbers[i]) + " (" + describe(actions[i]) + "): " + failure_;
        }
        // The running battle is recorded to its end: the player quits.
        closeWindow();
        if (!failure_.empty()) return "at the end: " + failure_;
        return {};
    }

private:
    void open() {
        form_ = std::make_unique<MainWindow>(dir());
        form_->show();
        // As the game runs: map frames paced to the display, so frames are
        // kept, replaced and drawn late among the random actions.
        form_->paceFramesToDisplay();
        QApplication::setActiveWindow(form_.get());
        settle();
    }

    GameState& g() { return form_->game(); }
    BattleScreen& battle() { return form_->battle(); }

    // Posted events (the work queued for after a tick or a dialog) run; no
    // timer fires here.
    void settle() { QCoreApplication::sendPostedEvents(); }

    void fail(const std::string& why) {
        if (failure_.empty()) failure_ = why;
    }

    // ---- the checks ----

    // Between simulation steps (the tick phase at a multiple of three) of an
    // operation, the state's invariants hold. A target may still name a unit
    // that was in play at some time since the last step boundary before the
    // last step that ran (one lost in a step, or split off and lost again,
    // is let go by the next step's command and targeting phases, which do
    // not run while the game is paused).
    void checkInvariants() {
        noteUnitsInPlay();
        if (g().gameMode != kModeOperation || g().tickPhase % 3 != 0) return;
        bool snapshot = false;
        if (battleTicks_ != boundaryTicks_) {  // the first look at this boundary
            boundaryTicks_ = battleTicks_;
            if (g().operationTime != boundaryClock_) {  // the step before it ran unpaused
                boundaryClock_ = g().operationTime;
                acceptable_ = sinceBoundary_;
                snapshot = true;
            }
        }
        const std::string broken = brokenInvariant(g(), acceptable_);
        if (!broken.empty())
            fail("invariant broken at operation time " + std::to_string(g().operationTime) + " (tick phase " +
                 std::to_string(g().tickPhase) + (g().paused ? ", paused" : "") + ", outcome " +
                 std::to_string(g().outcome) + "): " + broken);
        if (snapshot) sinceBoundary_ = unitsInPlay(g());
    }

    // Adds the units in play now to those seen since the last boundary.
    void noteUnitsInPlay() {
        const UnitsInPlay now = unitsInPlay(g());
        for (std::size_t s = 0; s < now.size(); ++s)
            for (std::size_t j = 0; j < now[s].size(); ++j) sinceBoundary_[s][j] = sinceBoundary_[s][j] || now[s][j];
    }

    // What tells one battle from the next: a load, a new operation or a
    // replay put another state in place, with its own clock and recording.
    using BattleMark = std::tuple<std::int32_t, int, int, int, bool, bool, std::uint32_t>;
    BattleMark mark() {
        return {g().operationTime, g().scenario, g().operation, g().gameMode, form_->replays().playing(),
                form_->replays().recorder().active(), form_->replays().recorder().ticks()};
    }

    // Whether a tick put another battle in place: the operation or the mode
    // changed, a recording or playback began or ended, or the clock or the
    // recording went back (an operation lost and taken up again from where it
    // was loaded). A tick of the same battle moves both forward, or neither.
    static bool replacedInTick(const BattleMark& before, const BattleMark& after) {
        const auto& [time0, scenario0, operation0, mode0, playing0, recording0, ticks0] = before;
        const auto& [time1, scenario1, operation1, mode1, playing1, recording1, ticks1] = after;
        return scenario0 != scenario1 || operation0 != operation1 || mode0 != mode1 || playing0 != playing1 ||
               recording0 != recording1 || time1 < time0 || ticks1 < ticks0;
    }

    // A state put in place between steps (a save is made at any tick) may
    // hold a target lost in its last step: until a step of its own has run,
    // any unit is an acceptable target.
    void battleReplaced() {
        for (auto& side : sinceBoundary_) side.fill(true);
        acceptable_ = sinceBoundary_;
    }

    void afterAction() {
        checkInvariants();
        verifyNewReplays();
        const QString played = form_->replays().playbackResult();
        if (!played.isEmpty() && played != QStringLiteral("リプレイ終了 (検証一致)"))
            fail("the replay played in the window ended: " + played.toStdString());
        // A quit the player confirmed closed the window: the game is started again.
        if (!form_->isVisible()) {
            form_.reset();
            open();
            battleReplaced();
            ++restarts_;
        }
    }

    // Every replay written since the last look is re-simulated headless.
    // They are kept in the order they were written (the names hold the
    // time of day, which differs from run to run).
    void verifyNewReplays() {
        std::vector<std::pair<fs::file_time_type, fs::path>> fresh;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(replayFolder(dir()), ec)) {
            const fs::path p = e.path();
            if (p.extension() != kReplaySuffix || verified_.count(p.filename().string())) continue;
            fresh.push_back({fs::last_write_time(p, ec), p});
        }
        std::sort(fresh.begin(), fresh.end());
        for (const auto& [when, p] : fresh) {
            verified_.insert(p.filename().string());
            written_.push_back(p);
            const std::string problem = replayProblem(p);
            if (!problem.empty()) fail("the replay " + p.filename().string() + " written by the window " + problem);
            ++replaysVerified_;
        }
    }

    void closeWindow() {
        closing_ = true;
        form_->close();
        settle();
        closing_ = false;
        verifyNewReplays();
        if (form_->replays().recorder().active()) fail("the recording still runs after the window closed");
    }

    // ---- the actions ----

    void perform(const Action& a) {
        answerRng_.seed(a.answers);
        switch (a.kind) {
            case Kind::Wait: {
                const std::uint32_t n = 1 + a.a % 40 + (a.b % 8 == 0 ? a.c % 400 : 0);
                for (std::uint32_t i = 0; i < n && failure_.empty(); ++i) {
                    if (!form_->isVisible()) break;
                    const BattleMark before = mark();
                    if (battle().timer().running()) {
                        ++battleTicks_;
                        battle().timer().onTimer();
                    } else if (form_->title().timer().running()) {
                        form_->title().timer().onTimer();
                        ++sceneTicks_;
                    } else
                        break;  // nothing runs: the time passes without a change
                    settle();
                    if (replacedInTick(before, mark())) battleReplaced();
                    checkInvariants();
                }
                break;
            }
            case Kind::Button: {
                const PanelRow& row = panelRows()[a.a % kPanelButtons];
                auto* b = form_->findChild<QToolButton*>(QString::fromLatin1(row.name));
                if (b && b->isVisible()) QTest::mouseClick(b, Qt::LeftButton);
                break;
            }
            case Kind::Key: {
                const auto keys = monkeyKeys();
                const auto& k = keys[a.a % keys.size()];
                if (QApplication::activeWindow() != form_.get()) QApplication::setActiveWindow(form_.get());
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form_.get();
                QTest::keyClick(target, static_cast<Qt::Key>(k.first), k.second);
                break;
            }
            case Kind::MapClick: {
                auto* map = form_->findChild<QWidget*>("mapView");
                if (map && map->isVisible() && map->width() > 0 && map->height() > 0)
                    QTest::mouseClick(map, Qt::LeftButton, {},
                                      QPoint(int(a.a % 1000) % map->width(), int(a.b % 1000) % map->height()));
                break;
            }
            case Kind::RadarClick:
            case Kind::RadarDrag: {
                QWidget* radar = battle().commandPanel().radarView();
                if (!radar->isVisible()) break;
                const QPoint from(int(a.a % 200), int(a.b % 200));
                QTest::mousePress(radar, Qt::LeftButton, {}, from);
                QPoint at = from;
                if (a.kind == Kind::RadarDrag) {
                    const QPoint to(int(a.c % 260) - 30, int(a.d % 260) - 30);
                    for (int step = 1; step <= 4; ++step) {
                        at = from + (to - from) * step / 4;
                        QMouseEvent move(QEvent::MouseMove, QPointF(at), radar->mapToGlobal(QPointF(at)), Qt::NoButton,
                                         Qt::LeftButton, Qt::NoModifier);
                        QApplication::sendEvent(radar, &move);
                    }
                }
                QTest::mouseRelease(radar, Qt::LeftButton, {}, at);
                break;
            }
            case Kind::CompassClick: {
                QWidget* compass = battle().commandPanel().compassView();
                if (compass->isVisible() && compass->width() > 0 && compass->height() > 0)
                    QTest::mouseClick(compass, Qt::LeftButton, {},
                                      QPoint(int(a.a % 80) % compass->width(), int(a.b % 80) % compass->height()));
                break;
            }
            case Kind::UnitListClick: {
                QListWidget* list = battle().infoPanel().unitList;
                if (!list->isVisible() || list->count() == 0) break;
                QListWidgetItem* item = list->item(int(a.a % 12) % list->count());
                list->scrollToItem(item);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
                break;
            }
            case Kind::SceneClick: {
                auto* scene = form_->findChild<QWidget*>("sceneScreen");
                if (scene && scene->isVisible()) QTest::mouseClick(scene, Qt::LeftButton, {}, QPoint(10 + int(a.a % 300), 10 + int(a.b % 200)));
                break;
            }
            case Kind::TitleItem: {
                auto* item = form_->findChild<QWidget*>(a.a % 2 ? "loadItem" : "newGameItem");
                if (item && item->isVisible()) QTest::mouseClick(item, Qt::LeftButton);
                break;
            }
            case Kind::Menu: {
                auto* entry = form_->findChild<QAction*>(kMenuEntries[a.a % std::size(kMenuEntries)]);
                auto* fileMenu = form_->findChild<QMenu*>("fileMenu");
                const bool inFileMenu = entry && fileMenu && fileMenu->actions().contains(entry);
                if (entry && entry->isEnabled() && (!inFileMenu || fileMenu->menuAction()->isEnabled())) entry->trigger();
                break;
            }
            case Kind::Scale: {
                auto* entry = form_->findChild<QAction*>(QStringLiteral("scale%1").arg(1 + a.a % 3));
                if (entry && entry->isEnabled()) entry->trigger();
                break;
            }
            case Kind::Resize: form_->resize(int(300 + a.a % 900), int(300 + a.b % 700)); break;
            case Kind::Activation:
                form_->applicationDeactivated();
                settle();
                form_->applicationActivated();
                break;
            case Kind::Focus: QApplication::setActiveWindow(form_.get()); break;
            case Kind::CloseManual:
                if (form_->manualWindow() && form_->manualWindow()->isVisible()) form_->manualWindow()->close();
                break;
        }
    }

    // ---- the dialogs ----

    std::uint32_t pick(std::uint32_t n) { return n == 0 ? 0 : answerRng_() % n; }

    template <class W>
    std::vector<W*> usable(QDialog& d) {
        std::vector<W*> out;
        for (W* w : d.findChildren<W*>())
            if (w->isVisible() && w->isEnabled()) out.push_back(w);
        return out;
    }

    // What a player does in an open dialog: a few clicks, entries and
    // choices on its controls, then an answer (a button, Return or Esc).
    int answer(QDialog& d) {
        if (closing_) {
            // The final quit: the question is answered yes.
            return int(QDialog::Accepted);
        }
        if (++depth_ > 3) {
            --depth_;
            return int(QDialog::Rejected);
        }
        d.show();
        settle();
        ++dialogs_[d.metaObject()->className() + std::string(" ") + d.objectName().toStdString()];
        // Most players type a name where one is asked for and pick a row of
        // a list that has none chosen.
        if (pick(3) != 0) {
            for (QLineEdit* edit : usable<QLineEdit>(d))
                if (edit->text().isEmpty()) QTest::keyClicks(edit, QStringLiteral("Kei"));
            for (QListWidget* list : usable<QListWidget>(d)) {
                if (list->currentRow() >= 0 || list->count() == 0) continue;
                QListWidgetItem* item = list->item(int(pick(std::uint32_t(list->count()))));
                list->scrollToItem(item);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            }
            settle();
        }
        if (auto* files = qobject_cast<QFileDialog*>(&d)) {
            answerFileDialog(*files);
        } else {
            const std::uint32_t steps = pick(6);
            for (std::uint32_t i = 0; i < steps && d.isVisible(); ++i) poke(d);
            for (int tries = 0; tries < 4 && d.isVisible(); ++tries) {
                const std::uint32_t how = pick(4);
                if (how == 0) {
                    QTest::keyClick(&d, Qt::Key_Escape);
                } else if (how == 1) {
                    QTest::keyClick(&d, Qt::Key_Return);
                } else {
                    const auto buttons = usable<QPushButton>(d);
                    if (!buttons.empty()) QTest::mouseClick(buttons[pick(std::uint32_t(buttons.size()))], Qt::LeftButton);
                }
                settle();
            }
        }
        if (d.isVisible()) d.reject();
        if (d.isVisible()) d.done(QDialog::Rejected);
        // A new game takes its seed from the time of day: here from the
        // action, so that a sequence plays the same game every time.
        if (qobject_cast<ui::NewGameDialog*>(&d) && d.result() == 1) g().random.seed = answerRng_();
        --depth_;
        return d.result();
    }

    // A replay chosen from the replay folder, or the dialog cancelled. (The
    // dialog itself refuses a name that is not there.)
    void answerFileDialog(QFileDialog& d) {
        // The newest 40 written: the folder keeps its newest 50 by the time
        // stamps in their names, so which of the oldest are left depends on
        // the clock.
        std::vector<fs::path> files;
        std::error_code ec;
        for (std::size_t i = written_.size() > 40 ? written_.size() - 40 : 0; i < written_.size(); ++i)
            if (fs::exists(written_[i], ec)) files.push_back(written_[i]);
        if (files.empty() || pick(5) == 0) {
            d.reject();
            return;
        }
        d.selectFile(QString::fromStdString(files[pick(std::uint32_t(files.size()))].string()));
        static_cast<QDialog&>(d).done(QDialog::Accepted);  // the open button
    }

    // One thing done to one control of the dialog.
    void poke(QDialog& d) {
        std::vector<QWidget*> controls;
        for (QWidget* w : usable<QWidget>(d)) {
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QListWidget*>(w) || qobject_cast<QScrollBar*>(w) ||
                qobject_cast<QLineEdit*>(w) || qobject_cast<QTabBar*>(w) || qobject_cast<QTreeWidget*>(w))
                controls.push_back(w);
        }
        if (controls.empty()) return;
        QWidget* w = controls[pick(std::uint32_t(controls.size()))];
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            QTest::mouseClick(b, Qt::LeftButton);
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            if (list->count() == 0) return;
            QListWidgetItem* item = list->item(int(pick(std::uint32_t(list->count()))));
            list->scrollToItem(item);
            const QPoint at = list->visualItemRect(item).center();
            if (pick(4) == 0)
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            else
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        } else if (auto* bar = qobject_cast<QScrollBar*>(w)) {
            // The ends, one past them (the bar keeps to its range), a step, a page, or anywhere.
            const int lo = bar->minimum(), hi = bar->maximum();
            switch (pick(6)) {
                case 0: bar->setValue(lo); break;
                case 1: bar->setValue(hi); break;
                case 2: bar->setValue(pick(2) ? hi + 1 : lo - 1); break;
                case 3: bar->triggerAction(pick(2) ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub); break;
                case 4: bar->triggerAction(pick(2) ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub); break;
                default: bar->setValue(lo + int(pick(std::uint32_t(hi - lo + 1)))); break;
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // Typed text, Japanese committed by the input method, characters
            // Shift-JIS cannot hold, a long name, or nothing.
            static const char* const texts[] = {"Kei", "司令官", "髙橋～①Ⅰ", "😀", "é", "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ", "", "  "};
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            const QString text = QString::fromUtf8(texts[pick(std::uint32_t(std::size(texts)))]);
            bool ascii = true;
            for (QChar ch : text) ascii = ascii && ch.unicode() < 128;
            if (ascii) {
                QTest::keyClicks(edit, text);
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(text);
                QApplication::sendEvent(edit, &commit);
            }
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            if (tabs->count() > 0) QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(int(pick(std::uint32_t(tabs->count())))).center());
        } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            std::vector<QTreeWidgetItem*> items;
            std::function<void(QTreeWidgetItem*)> add = [&](QTreeWidgetItem* it) {
                items.push_back(it);
                for (int i = 0; i < it->childCount(); ++i) add(it->child(i));
            };
            for (int i = 0; i < tree->topLevelItemCount(); ++i) add(tree->topLevelItem(i));
            if (items.empty()) return;
            QTreeWidgetItem* it = items[pick(std::uint32_t(items.size()))];
            tree->scrollToItem(it);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(it).center());
        }
        settle();
    }

    std::unique_ptr<std::ofstream> trace_;
    QTemporaryDir tmp_, settingsDir_;
    platform::ModalHook oldHook_;
    std::unique_ptr<MainWindow> form_;
    std::mt19937 answerRng_;
    int depth_ = 0;
    bool closing_ = false;
    // The units in play at some time since the last step boundary, and
    // those a target may still name at this one.
    UnitsInPlay sinceBoundary_{}, acceptable_{};
    long boundaryTicks_ = -1;
    std::int32_t boundaryClock_ = -1;
    std::set<std::string> verified_;
    std::vector<fs::path> written_;  // the replays in the order they were written
    std::string failure_;

public:
    // What the run went through, printed at its end.
    std::string summary() const {
        std::ostringstream out;
        out << battleTicks_ << " battle ticks, " << sceneTicks_ << " scene ticks, " << replaysVerified_
            << " replays verified, " << restarts_ << " restarts; dialogs:";
        for (const auto& [name, n] : dialogs_) out << " " << name << " " << n << ";";
        return out.str();
    }
    int replaysVerified_ = 0;

private:
    long battleTicks_ = 0, sceneTicks_ = 0;
    int restarts_ = 0;
    std::map<std::string, int> dialogs_;
};

// ---------------------------------------------------------------- runs and minimising

struct Config {
    std::uint32_t seed = 1;
    int actions = 500;
    std::vector<int> keep;  // empty: every action
    bool keepGiven = false;
};

int envInt(const char* name, int fallback) {
    const QByteArray v = qgetenv(name);
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : fallback;
}

std::string joinNumbers(const std::vector<int>& v) {
    std::string s;
    for (int n : v) s += (s.empty() ? "" : ",") + std::to_string(n);
    return s;
}

Config configFromEnvironment() {
    Config c;
    c.seed = static_cast<std::uint32_t>(envInt("QEL_MONKEY_SEED", 1));
    c.actions = envInt("QEL_MONKEY_ACTIONS", 500);
    if (qEnvironmentVariableIsSet("QEL_MONKEY_KEEP")) {
        c.keepGiven = true;
        for (const QByteArray& part : qgetenv("QEL_MONKEY_KEEP").split(','))
            if (!part.trimmed().isEmpty()) c.keep.push_back(part.trimmed().toInt());
    }
    return c;
}

// Runs the chosen actions of a sequence in this process.
std::string runHere(std::uint32_t seed, int count, const std::vector<int>& keep, const std::string& progressFile,
                    std::string* summary = nullptr) {
    const std::vector<Action> all = monkeyActions(seed, count);
    std::vector<Action> chosen;
    std::vector<int> numbers;
    for (int i : keep) {
        if (i < 0 || i >= count) continue;
        chosen.push_back(all[static_cast<std::size_t>(i)]);
        numbers.push_back(i);
    }
    Monkey monkey;
    const std::string failure = monkey.run(chosen, numbers, progressFile);
    if (summary) *summary = monkey.summary();
    return failure;
}

std::vector<int> everyAction(int count) {
    std::vector<int> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<std::size_t>(i)] = i;
    return v;
}

// One run of some actions in a child process of this program.
struct ChildRun {
    bool failed = false;
    int lastAction = -1;  // the action running when it failed
    std::string output;
};

ChildRun runChild(const Config& c, const std::vector<int>& keep) {
    QTemporaryDir scratch;
    const QString progress = scratch.path() + "/progress";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QEL_MONKEY_CHILD", "1");
    env.insert("QEL_MONKEY_SEED", QString::number(c.seed));
    env.insert("QEL_MONKEY_ACTIONS", QString::number(c.actions));
    env.insert("QEL_MONKEY_KEEP", QString::fromStdString(joinNumbers(keep)));
    env.insert("QEL_MONKEY_PROGRESS", progress);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Monkey.RandomUiActionsKeepTheGameSound")});
    ChildRun r;
    if (!child.waitForFinished(-1)) {
        r.failed = true;
        r.output = "the child did not run: " + child.errorString().toStdString();
        return r;
    }
    r.output = child.readAll().toStdString();
    r.failed = child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0;
    std::ifstream in(progress.toStdString());
    in >> r.lastAction;
    return r;
}

// The last lines of a child's output (a sanitizer report, the failed check).
std::string tail(const std::string& s, int lines) {
    std::size_t at = s.size();
    for (int n = 0; n <= lines && at > 0; ++n) {
        const std::size_t nl = s.rfind('\n', at - 1);
        if (nl == std::string::npos) return s;
        at = nl;
    }
    return s.substr(at + 1);
}

// Delta debugging (ddmin) over the actions of a failing list: the shortest
// list found within the trial budget that still fails.
std::vector<int> minimise(const Config& c, std::vector<int> failing, int budget, int* trials) {
    auto fails = [&](const std::vector<int>& keep, std::vector<int>* cut) {
        ++*trials;
        const ChildRun r = runChild(c, keep);
        if (!r.failed) return false;
        *cut = keep;
        // Nothing after the action that failed matters.
        const auto end = std::find(cut->begin(), cut->end(), r.lastAction);
        if (end != cut->end()) cut->erase(end + 1, cut->end());
        return true;
    };
    std::size_t n = 2;
    while (failing.size() >= 2 && *trials < budget) {
        const std::size_t chunk = (failing.size() + n - 1) / n;
        bool reduced = false;
        std::vector<int> cut;
        // A chunk alone, then everything but a chunk.
        for (int complement = 0; complement < 2 && !reduced; ++complement) {
            for (std::size_t start = 0; start < failing.size() && *trials < budget; start += chunk) {
                std::vector<int> trial;
                for (std::size_t i = 0; i < failing.size(); ++i) {
                    const bool inside = i >= start && i < start + chunk;
                    if (inside != (complement == 1)) trial.push_back(failing[i]);
                }
                if (trial.empty() || trial.size() == failing.size()) continue;
                if (fails(trial, &cut)) {
                    failing = cut;
                    n = complement ? std::max<std::size_t>(n - 1, 2) : 2;
                    reduced = true;
                    break;
                }
            }
        }
        if (!reduced) {
            if (n >= failing.size()) break;
            n = std::min(failing.size(), n * 2);
        }
    }
    return failing;
}

}  // namespace

// The seeded sequence of player actions keeps every invariant, every replay
// the window writes verifies, and nothing crashes.
TEST(Monkey, RandomUiActionsKeepTheGameSound) {
    const Config c = configFromEnvironment();
    const std::vector<int> all = everyAction(c.actions);
    if (qEnvironmentVariableIsSet("QEL_MONKEY_CHILD")) {
        std::string summary;
        const std::string failure =
            runHere(c.seed, c.actions, c.keepGiven ? c.keep : all, qgetenv("QEL_MONKEY_PROGRESS").toStdString(), &summary);
        EXPECT_EQ(failure, "") << "seed " << c.seed;
        std::printf("monkey: seed %u, %zu actions: %s\n", c.seed, c.keepGiven ? c.keep.size() : all.size(),
                    summary.c_str());
        return;
    }
    const ChildRun run = runChild(c, c.keepGiven ? c.keep : all);
    // The child's account of what it went through.
    const std::size_t summary = run.output.find("monkey: seed");
    if (summary != std::string::npos)
        std::printf("%s\n", run.output.substr(summary, run.output.find('\n', summary) - summary).c_str());
    if (!run.failed) return;
    // Cut the sequence down to a short list that still fails.
    std::vector<int> failing = c.keepGiven ? c.keep : all;
    const auto end = std::find(failing.begin(), failing.end(), run.lastAction);
    if (end != failing.end()) failing.erase(end + 1, failing.end());
    int trials = 0;
    const std::vector<int> shortest = minimise(c, failing, envInt("QEL_MONKEY_TRIALS", 300), &trials);
    const ChildRun last = runChild(c, shortest);
    const std::vector<Action> actions = monkeyActions(c.seed, c.actions);
    std::ostringstream report;
    report << "monkey: seed " << c.seed << " failed:\n" << tail(run.output, 30) << "\n"
           << "monkey: " << shortest.size() << " of " << c.actions << " actions still fail (" << trials
           << " trials of minimising):\n";
    for (int i : shortest) report << "  " << i << ": " << describe(actions[static_cast<std::size_t>(i)]) << "\n";
    report << "monkey: replay it with\n  QEL_MONKEY_SEED=" << c.seed << " QEL_MONKEY_ACTIONS=" << c.actions
           << " QEL_MONKEY_KEEP=" << joinNumbers(shortest) << " QT_QPA_PLATFORM=offscreen "
           << QCoreApplication::applicationFilePath().toStdString()
           << " --gtest_filter=Monkey.RandomUiActionsKeepTheGameSound\n"
           << "monkey: the shortest list's run:\n"
           << tail(last.output, 30);
    ADD_FAILURE() << report.str();
}
