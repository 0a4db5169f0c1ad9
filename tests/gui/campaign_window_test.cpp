// The campaign in the main window: a new game from the title label through
// the briefing's clicks to the operation, a decided operation handled after
// the tick, and closing while a script waits. Dialogs are answered by the
// modal hook.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <filesystem>

#include "app/MainWindow.h"
#include "platform/Platform.h"
#include "state/FilesIo.h"
#include "state/FilesUnitStage.h"
#include "ui/NewGameDialog.h"
#include "widget_lookup.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

void writeScript(const fs::path& file, const std::vector<std::string>& lines) {
    ScriptRecords r;
    for (const auto& l : lines) r.push_back(Text::fromUtf8(l));
    std::string error;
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

}  // namespace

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
