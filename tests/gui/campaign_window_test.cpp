// The campaign in the main window: a new game from the title label through
// the briefing's clicks to the operation, a decided operation handled after
// the tick, and closing while a script waits. Dialogs are answered by the
// modal hook.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <filesystem>

#include "app/FolderWatch.h"
#include "app/MainWindow.h"
#include "common/Json.h"
#include "flow/HeadlessFlowHost.h"
#include "flow/NewGame.h"
#include "platform/Platform.h"
#include "sim/Replay.h"
#include "sim/Scoring.h"
#include "sim/StateHash.h"
#include "state/FilesIo.h"
#include "state/FilesSave.h"
#include "state/FilesSmall.h"
#include "state/FilesUnitStage.h"
#include "ui/NewGameDialog.h"
#include "ui/ResultDialog.h"
#include "widget_lookup.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

void writeScript(const fs::path& file, const std::vector<std::string>& lines) {
    ScriptRecords r;
    for (const auto& l : lines) r.push_back(Text::fromUtf8(l));
    Problem error;
    ASSERT_TRUE(writeFileAtomically(file, encodeScriptFile(r), &error)) << error;
}

// The sample campaign with a briefing that waits twice; the new-game dialog
// is filled in and started, every other dialog answered with `answer`.
struct Game {
    Game() {
        fs::copy(QEL_TEST_DATA_DIR "/sample", dir(), fs::copy_options::recursive);
        writeScript(dir() / "e1_1_1.dat", {"&04", "&02一", "&01", "&02二", "&01", "&99"});
        writeScript(dir() / "e1_1_2.dat", {"&04", "&02完", "&06", "&01", "&99"});
        old = platform::setModalHook([this](QDialog& d) {
            dialogs.push_back(d.windowTitle());
            if (auto* newGame = dynamic_cast<ui::NewGameDialog*>(&d)) {
                newGame->nameEdit->setText(QStringLiteral("テスト"));
                newGame->scenarioList->setCurrentRow(0);
                newGame->showScenario(false);
                newGame->startClicked();
                return newGame->result();
            }
            return answer;
        });
        form = std::make_unique<MainWindow>(dir());
    }
    ~Game() {
        form.reset();
        platform::setModalHook(old);
    }
    fs::path dir() const { return fs::path(tmp.path().toStdString()); }
    GameState& g() { return form->game(); }

    QTemporaryDir tmp;
    platform::ModalHook old;
    QStringList dialogs;
    int answer = 1;
    std::unique_ptr<MainWindow> form;
};

// The state as named fields: the tools' JSON view plus the view and flow
// fields it leaves out.
tools::Json namedFields(const GameState& g) {
    tools::Json j = tools::toJson(g);
    j["paused"] = g.paused;
    j["infoPage"] = g.infoPage;
    j["infoUnit"] = g.infoUnit;
    j["infoListStale"] = g.infoListStale;
    j["currentMusic"] = tools::toJson(g.currentMusic);
    j["gameSpeed"] = g.gameSpeed;
    j["tickPhase"] = g.tickPhase;
    j["seed"] = g.random.seed;
    j["mapRedrawRequest"] = g.mapRedrawRequest;
    j["panelRefreshRequest"] = g.panelRefreshRequest;
    j["rebuildThreshold"] = g.rebuildThreshold;
    j["formationCooldown"] = g.formationCooldown;
    j["courseCooldown"] = g.courseCooldown;
    j["batteryHit"] = g.batteryHit;
    j["simPhases"] = g.simPhases;
    j["drawPhases"] = g.drawPhases;
    j["stateHash"] = stateHash(g);
    return j;
}

// The paths of the fields that differ ("units/0/3/x": window value, headless value).
void differences(const tools::Json& a, const tools::Json& b, const std::string& path,
                 std::vector<std::string>& out) {
    if (a.type() == b.type() && (a.is_object() || a.is_array()) && a.size() == b.size()) {
        if (a.is_object()) {
            for (auto it = a.begin(); it != a.end(); ++it)
                differences(it.value(), b.contains(it.key()) ? b[it.key()] : tools::Json(), path + "/" + it.key(),
                            out);
        } else {
            for (std::size_t i = 0; i < a.size(); ++i) differences(a[i], b[i], path + "/" + std::to_string(i), out);
        }
    } else if (a != b) {
        out.push_back(path + ": " + a.dump() + " vs " + b.dump());
    }
}

}  // namespace

// The window and a headless campaign (the flow host of the tests and
// qelvarin-sim) play the bundled scenario 1 side by side from the same new
// game; every operation starts in the same state, whatever the previous
// operation left in the view state.
TEST(CampaignWindow, StartsEveryOperationAsTheHeadlessCampaignDoes) {
    QTemporaryDir tmp;
    const fs::path dir(tmp.path().toStdString());
    fs::copy(QEL_CAMPAIGN_DATA_DIR, dir, fs::copy_options::recursive);
    const platform::ModalHook old = platform::setModalHook([](QDialog&) { return int(QDialog::Accepted); });
    {
        MainWindow form(dir);
        GameState& g = form.game();
        auto h = std::make_unique<GameState>(g);
        HeadlessFlowHost host(dir);
        Campaign headless(*h, host, dir);
        for (GameState* s : {&g, h.get()}) {
            s->random.seed = 20261213u;
            startNewGame(*s, 1, Text::fromUtf8("第一"), Text::fromUtf8("テスト"), LastEntries{});
        }
        form.campaign().newGame();
        headless.newGame();
        for (int k = 1; k <= 5; ++k) {
            for (int i = 0; i < 100 && form.campaign().waiting(); ++i) form.sceneClicked();
            for (int i = 0; i < 100 && headless.waiting(); ++i) headless.click();
            ASSERT_EQ(form.campaign().state(), Campaign::State::Operation) << "operation " << k;
            ASSERT_EQ(headless.state(), Campaign::State::Operation) << "operation " << k;
            ASSERT_EQ(g.operation, k);
            std::vector<std::string> diff;
            differences(namedFields(g), namedFields(*h), "", diff);
            EXPECT_TRUE(diff.empty()) << "operation " << k << ": " << diff.size() << " fields differ, first "
                                      << diff.front();
            if (k == 5) break;
            // What a battle leaves in the view state: another fleet selected,
            // the game paused, the information panel open, other music.
            for (GameState* s : {&g, h.get()}) {
                s->selectedSlot = 3;
                s->paused = 1;
                s->infoPage = 2;
                s->currentMusic = Text::fromUtf8("victory.mid");
            }
            // Won, scored the same way in both.
            form.battle().showOperationResult(g, true);
            form.battle().operationClosed(g, true);
            QCoreApplication::processEvents();
            scoreOperation(*h);
            headless.operationDecided(true);
        }
    }
    platform::setModalHook(old);
}

TEST(CampaignWindow, NewGameBriefingClicksAndTheOperation) {
    Game w;
    w.form->newGame();
    ASSERT_TRUE(w.form->campaign().waiting());
    EXPECT_EQ(w.g().gameMode, 1);
    EXPECT_FALSE(test::child<QMenu>(*w.form, "fileMenu")->menuAction()->isEnabled());
    EXPECT_TRUE(w.form->windowTitle().startsWith(QStringLiteral("Qelvarin   ［")));
    EXPECT_EQ(w.form->title().text(), QStringLiteral("一"));
    EXPECT_TRUE(w.form->title().clickable());
    // The title labels do nothing while a script runs.
    w.form->titleMenuChosen(TitleScreen::MenuItem::NewGame);
    EXPECT_EQ(w.dialogs.count(QStringLiteral(" 新規ゲーム ")), 1);
    w.form->sceneClicked();
    EXPECT_EQ(w.form->title().text(), QStringLiteral("二"));
    w.form->sceneClicked();
    EXPECT_EQ(w.g().gameMode, 2);
    EXPECT_TRUE(w.form->isShown(Screen::Battle));
    EXPECT_TRUE(w.form->battle().timer().running());
    EXPECT_TRUE(w.dialogs.contains(QStringLiteral("作戦開始")));
    EXPECT_EQ(w.g().roster[0][1].name.toUtf8(), "テスト");
}

// A lost operation's 「作戦をやり直す」 fights it again from the state its
// battle began with, the campaign kept; the start is also saved beside the
// slots, which the load dialog offers.
TEST(CampaignWindow, ALostOperationIsFoughtAgainFromItsStartState) {
    Game w;
    w.form->newGame();
    w.form->sceneClicked();
    w.form->sceneClicked();
    ASSERT_EQ(w.g().gameMode, 2);
    const std::uint64_t startHash = replayHash(w.g());
    const std::uint64_t startRoster = stateHash(w.g());
    const std::vector<std::uint8_t> startBytes = encodeReplayState(w.g());
    EXPECT_TRUE(fs::is_regular_file(w.dir() / "autosave.dat"));
    w.form->battle().timer().setEnabled(false);
    for (int t = 0; t < 300; ++t) w.form->battle().tick();
    ASSERT_NE(replayHash(w.g()), startHash);
    w.answer = ui::kRetryAnswer;
    w.form->battle().showOperationResult(w.g(), false);
    w.form->battle().operationClosed(w.g(), false);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.dialogs.contains(QStringLiteral("作戦失敗")));
    EXPECT_EQ(replayHash(w.g()), startHash);
    EXPECT_EQ(stateHash(w.g()), startRoster);
    EXPECT_TRUE(encodeReplayState(w.g()) == startBytes) << "the retry's start differs from the recorded start";
    EXPECT_EQ(w.form->campaign().state(), Campaign::State::Operation);
    EXPECT_TRUE(w.form->isShown(Screen::Battle));
    EXPECT_TRUE(w.form->battle().timer().running());
    EXPECT_TRUE(w.form->replays().recorder().active());

    // Lost again and answered 了解: the campaign ends as before.
    w.answer = 1;
    w.form->battle().showOperationResult(w.g(), false);
    w.form->battle().operationClosed(w.g(), false);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.form->campaign().end(), Campaign::End::Lost);
    EXPECT_EQ(w.g().gameMode, kModeTitle);
}

TEST(CampaignWindow, AWonOperationShowsItsResultThenTheEpilogueEndsTheGame) {
    Game w;
    w.form->newGame();
    w.form->sceneClicked();
    w.form->sceneClicked();
    ASSERT_EQ(w.g().gameMode, 2);
    // The tick that decides the operation only records it; the result and
    // the epilogue come after the tick has returned.
    w.form->battle().showOperationResult(w.g(), true);
    w.form->battle().operationClosed(w.g(), true);
    EXPECT_FALSE(w.dialogs.contains(QStringLiteral("作戦成功")));
    EXPECT_FALSE(w.form->battle().timer().running());
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.dialogs.contains(QStringLiteral("作戦成功")));
    EXPECT_TRUE(fs::exists(w.dir() / "sc1_1.dat"));
    ASSERT_TRUE(w.form->campaign().waiting());
    EXPECT_EQ(w.form->title().text(), QStringLiteral("完"));
    w.form->sceneClicked();
    EXPECT_EQ(w.form->campaign().end(), Campaign::End::Complete);
    EXPECT_EQ(w.g().gameMode, 0);
    EXPECT_TRUE(w.form->isShown(Screen::Scene));
    EXPECT_EQ(w.form->windowTitle(), QStringLiteral("Qelvarin "));
    EXPECT_TRUE(test::child<QMenu>(*w.form, "fileMenu")->menuAction()->isEnabled());
}

// A stage file that is gone when the briefing ends (an author's campaign)
// is named in a message and the title comes back, its view moving and its
// menu shown.
TEST(CampaignWindow, AStageMissingAfterTheBriefingReturnsToTheTitle) {
    Game w;
    w.form->newGame();
    ASSERT_TRUE(w.form->campaign().waiting());
    fs::remove(w.dir() / "d1_1.dat");
    w.form->sceneClicked();
    w.form->sceneClicked();
    EXPECT_EQ(w.g().gameMode, kModeTitle);
    EXPECT_EQ(w.form->campaign().state(), Campaign::State::Ended);
    EXPECT_TRUE(w.dialogs.contains(QStringLiteral("Qelvarin")));
    EXPECT_TRUE(w.form->isShown(Screen::Scene));
    EXPECT_FALSE(w.form->isShown(Screen::Battle));
    ASSERT_TRUE(w.form->title().timer().running());
    for (int i = 0; i < 200; ++i) w.form->title().step();
    EXPECT_TRUE(test::child<QWidget>(w.form->title(), "titleMenu")->isVisibleTo(&w.form->title()));
}

// A new game asked for during a battle asks first; kept, the battle goes on
// untouched. On the title nothing is asked.
TEST(CampaignWindow, ANewGameAsksBeforeDroppingABattle) {
    const struct {
        bool inBattle;
        int answer;
        bool asked, newGame;
    } cases[] = {
        {true, int(QMessageBox::No), true, false},
        {true, int(QMessageBox::Yes), true, true},
        {false, int(QMessageBox::No), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inBattle ? "in battle" : "on the title");
        Game w;
        if (c.inBattle) ASSERT_TRUE(w.form->startOperation(1, 1));
        const std::uint64_t before = stateHash(w.g());
        w.dialogs.clear();
        w.answer = c.answer;
        w.form->newGame();
        EXPECT_EQ(w.dialogs.contains(QStringLiteral("新規ゲーム")), c.asked);
        EXPECT_EQ(w.dialogs.contains(QStringLiteral(" 新規ゲーム ")), c.newGame);
        EXPECT_EQ(w.form->campaign().waiting(), c.newGame);
        if (!c.newGame) {
            EXPECT_EQ(stateHash(w.g()), before);
            EXPECT_TRUE(w.form->battle().timer().running());
        }
    }
}

TEST(CampaignWindow, ClosingWhileTheBriefingWaitsEndsItWithoutTheOperation) {
    Game w;
    w.form->newGame();
    ASSERT_TRUE(w.form->campaign().waiting());
    w.answer = 2;  // 撤回: the window stays
    w.form->close();
    EXPECT_TRUE(w.form->campaign().waiting());
    w.answer = 1;
    w.form->close();
    EXPECT_EQ(w.form->campaign().end(), Campaign::End::Aborted);
    w.form->sceneClicked();
    EXPECT_NE(w.g().gameMode, 2);
    EXPECT_FALSE(w.dialogs.contains(QStringLiteral("作戦開始")));
}

// --watch: the game folder replaced by a new build (a new folder renamed into
// place) starts the operation again from the new data; what the game writes
// into the folder itself (settings, saves) is no new campaign.
TEST(CampaignWindow, AWatchedFolderReplacedStartsTheOperationAgain) {
    QTemporaryDir tmp;
    const fs::path root(tmp.path().toStdString());
    const fs::path dir = root / "game";
    fs::copy(QEL_TEST_DATA_DIR "/sample", dir, fs::copy_options::recursive);
    const auto old = platform::setModalHook([](QDialog&) { return 1; });
    {
        MainWindow form(dir);
        ASSERT_TRUE(form.startOperation(1, 1));
        int restarts = 0;
        FolderWatch watch(dir, [&] {
            ++restarts;
            form.restartAt(1, 1, false);
        });
        for (int i = 0; i < 30; ++i) form.battle().tick();
        const std::int32_t ranFor = form.game().operationTime;

        // The game's own files change nothing.
        Problem error;
        ASSERT_TRUE(writeSettings(dir / kSettingsFileName, Settings{5, false}, &error)) << error;
        ASSERT_TRUE(writeSaveFile(form.game(), dir / "s1.dat", &error)) << error;
        EXPECT_FALSE(watch.check());

        // A build: the new folder, with another stage music, renamed into place.
        const fs::path built = root / "game.new";
        fs::copy(dir, built, fs::copy_options::recursive);
        Diagnostics diag;
        auto bytes = readFileBytes(built / "d1_1.dat", &error);
        ASSERT_TRUE(bytes) << error;
        StageFileData stage = decodeStageFile(*bytes, "d1_1.dat", diag);
        stage.music = Text::fromUtf8("watched.mid");
        ASSERT_TRUE(writeFileAtomically(built / "d1_1.dat", encodeStageFile(stage), &error)) << error;
        fs::rename(dir, root / "game.old");
        fs::rename(built, dir);
        EXPECT_TRUE(watch.check());
        EXPECT_EQ(restarts, 1);
        EXPECT_EQ(form.game().gameMode, kModeOperation);
        EXPECT_EQ(form.game().stageMusic.toUtf8(), "watched.mid");
        EXPECT_LT(form.game().operationTime, ranFor);  // from its start again
        EXPECT_FALSE(watch.check());
    }
    platform::setModalHook(old);
}
