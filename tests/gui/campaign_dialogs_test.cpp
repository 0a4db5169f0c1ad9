// The new-game, result and high-score dialogs, offscreen, on small folders
// written by each test. Dialogs opened from them are answered by the modal
// hook.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTemporaryDir>
#include <QTime>
#include <filesystem>
#include <functional>

#include "flow/HighScores.h"
#include "platform/Platform.h"
#include "sim/Scoring.h"
#include "state/FilesIo.h"
#include "state/FilesUnitStage.h"
#include "ui/HighScoreDialog.h"
#include "ui/InfoPanel.h"
#include "ui/NewGameDialog.h"
#include "ui/ResultDialog.h"
#include "view/GameText.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

Text sj(const char* utf8) {
    return Text::fromUtf8(utf8);
}

// A scratch game folder; every modal dialog is recorded (title and text)
// and answered by `answer` (default: 1).
struct Folder {
    Folder() {
        old = platform::setModalHook([this](QDialog& d) {
            titles.push_back(d.windowTitle());
            if (auto* box = qobject_cast<QMessageBox*>(&d)) texts.push_back(box->text());
            return answer ? answer(d) : 1;
        });
    }
    ~Folder() { platform::setModalHook(old); }
    fs::path dir() const { return fs::path(tmp.path().toStdString()); }
    void scenario(int n, const char* title, std::vector<const char*> lines = {}) {
        ScenarioInfo info;
        info.title = sj(title);
        for (const char* l : lines) info.description.push_back(sj(l));
        const auto bytes = encodeScenarioFile(info);
        std::string error;
        ASSERT_TRUE(writeFileAtomically(dir() / scenarioFileName(n), bytes, &error)) << error;
    }
    void touch(const std::string& name) {
        std::string error;
        ASSERT_TRUE(writeFileAtomically(dir() / name, {0}, &error)) << error;
    }

    QTemporaryDir tmp;
    platform::ModalHook old;
    std::function<int(QDialog&)> answer;
    QStringList titles, texts;
};

// A folder with scenarios 1, 2 and 5.
struct NewGame : Folder {
    NewGame() {
        scenario(1, "第一章", {"一の説明", ""});
        scenario(2, "第二章", {"二の説明", ""});
        scenario(5, "外伝", {"外伝の一行目", "外伝の二行目", "", "ここは出ない"});
    }
    // A dialog prepared on this folder.
    std::unique_ptr<ui::TForm2> open() {
        auto d = std::make_unique<ui::TForm2>();
        d->init_game(g, dir());
        return d;
    }
    GameState g;
};

int darkRedPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) | 0xFF000000u) == qRgb(128, 0, 0);
    return n;
}

}  // namespace

TEST(NewGameDialog, CaptionsScenarioListAndSeed) {
    NewGame f;
    f.g.random.seed = 0xDEADBEEFu;
    const QTime before = QTime::currentTime();
    auto d = f.open();
    const QTime after = QTime::currentTime();
    // The seed's low word is hours x 256 + minutes of the time of day.
    const std::uint32_t low = f.g.random.seed & 0xFFFFu;
    EXPECT_TRUE(low == static_cast<std::uint32_t>(before.hour() * 256 + before.minute()) ||
                low == static_cast<std::uint32_t>(after.hour() * 256 + after.minute()));
    EXPECT_NE(f.g.random.seed, 0xDEADBEEFu);

    EXPECT_EQ(d->windowTitle(), QStringLiteral(" 新規ゲーム "));
    EXPECT_EQ(d->GroupBox1->title(), QStringLiteral("司令官の能力値"));
    EXPECT_EQ(d->GroupBox2->title(), QStringLiteral("シナリオ選択"));
    EXPECT_EQ(d->BitBtn1->text(), QStringLiteral(" 開始 "));
    EXPECT_EQ(d->BitBtn2->text(), QStringLiteral(" 撤回 "));
    EXPECT_EQ(d->Label11->text(), QStringLiteral("120"));
    EXPECT_EQ(d->Label14->text(), QStringLiteral("4"));
    EXPECT_EQ(d->Label1->text(), QStringLiteral("0 "));
    EXPECT_EQ(d->Label10->text(), QStringLiteral("4 "));
    EXPECT_EQ(d->Edit1->maxLength(), 10);
    EXPECT_FALSE(d->BitBtn1->isEnabled());
    EXPECT_GT(darkRedPixels(d->pool), 0);  // four blocks
    for (QToolButton* b : d->speedButtons) EXPECT_FALSE(b->icon().isNull());

    ASSERT_EQ(d->ListBox1->count(), 3);
    EXPECT_EQ(d->ListBox1->item(2)->text(), QStringLiteral("外伝"));
    EXPECT_EQ(f.g.scenarioNumbers[2], 5);
    // Selecting shows the description up to its empty line; no name yet, so
    // the start button stays disabled.
    d->ListBox1->setCurrentRow(2);
    EXPECT_EQ(d->Memo1->toPlainText(), QStringLiteral("外伝の一行目\n外伝の二行目\n"));
    EXPECT_FALSE(d->BitBtn1->isEnabled());
    EXPECT_TRUE(f.titles.isEmpty());

    // Cancel: result 2, nothing applied.
    d->BitBtn2->click();
    EXPECT_EQ(d->result(), 2);
    EXPECT_EQ(f.g.roster[0][1].name.length(), 0);
}

TEST(NewGameDialog, PointButtonsMovePointsAndTheStartApplies) {
    NewGame f;
    auto d = f.open();
    const int fourBlocks = darkRedPixels(d->pool);
    EXPECT_GT(fourBlocks, 0);
    d->speedButtons[5]->click();  // take from 攻撃力, which has none: nothing
    EXPECT_EQ(d->Label10->text(), QStringLiteral("4 "));
    for (int i = 0; i < 5; ++i) d->speedButtons[0]->click();  // the fifth finds the pool empty
    EXPECT_EQ(d->Label1->text(), QStringLiteral("20 "));
    EXPECT_EQ(d->Label10->text(), QStringLiteral("0 "));
    EXPECT_EQ(darkRedPixels(d->pool), 0);
    d->speedButtons[4]->click();  // one back from 統率力
    d->speedButtons[1]->click();  // and into 攻撃力
    EXPECT_EQ(d->Label1->text(), QStringLiteral("15 "));
    EXPECT_EQ(d->Label3->text(), QStringLiteral("2 "));
    d->speedButtons[5]->click();
    d->speedButtons[0]->click();
    EXPECT_EQ(d->Label1->text(), QStringLiteral("20 "));

    d->Edit1->setText(QStringLiteral("山田"));
    EXPECT_FALSE(d->BitBtn1->isEnabled());  // no scenario yet
    d->ListBox1->setCurrentRow(1);
    EXPECT_TRUE(d->BitBtn1->isEnabled());
    d->Edit1->clear();
    EXPECT_FALSE(d->BitBtn1->isEnabled());
    d->Edit1->setText(QStringLiteral("山田"));
    EXPECT_TRUE(d->BitBtn1->isEnabled());
    f.g.unit(0, 3).inUse() = 1;
    d->BitBtn1->click();
    EXPECT_EQ(d->result(), 1);
    const CommanderRecord& c = f.g.roster[0][1];
    EXPECT_EQ(c.leadership(), 140);
    EXPECT_EQ(c.attack(), 4);
    EXPECT_EQ(c.defence(), 4);
    EXPECT_EQ(c.mobility(), 4);
    EXPECT_EQ(c.name.toUtf8(), "山田");
    EXPECT_EQ(f.g.scenario, 2);
    EXPECT_EQ(f.g.scenarioTitle.toUtf8(), "第二章");
    EXPECT_EQ(f.g.unit(0, 3).inUse(), 0);
    EXPECT_TRUE(f.titles.isEmpty());
}

TEST(NewGameDialog, DoubleClickStartsOnlyWithAName) {
    NewGame f;
    auto d = f.open();
    d->ListBox1->setCurrentRow(2);
    emit d->ListBox1->itemDoubleClicked(d->ListBox1->item(2));
    EXPECT_EQ(d->result(), 0);  // selected only
    d->Edit1->setText(QStringLiteral("佐藤"));
    emit d->ListBox1->itemDoubleClicked(d->ListBox1->item(2));
    EXPECT_EQ(d->result(), 1);
    EXPECT_EQ(f.g.scenario, 5);
}

TEST(NewGameDialog, LastEntriesAreRememberedByTheNextDialog) {
    NewGame f;
    {
        auto d = f.open();
        d->Edit1->setText(QStringLiteral("髙橋"));  // CP932 holds 髙
        d->speedButtons[1]->click();
        d->speedButtons[1]->click();
        d->speedButtons[3]->click();
        d->ListBox1->setCurrentRow(0);
        d->BitBtn1->click();
        ASSERT_EQ(d->result(), 1);
    }
    auto d = f.open();
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("髙橋"));
    EXPECT_EQ(d->Label3->text(), QStringLiteral("4 "));
    EXPECT_EQ(d->Label5->text(), QStringLiteral("1 "));
    EXPECT_EQ(d->Label10->text(), QStringLiteral("1 "));
    EXPECT_FALSE(d->BitBtn1->isEnabled());  // a scenario must still be chosen
    d->ListBox1->setCurrentRow(0);
    EXPECT_TRUE(d->BitBtn1->isEnabled());
}

TEST(NewGameDialog, NameShiftJisCannotHoldIsRefused) {
    NewGame f;
    auto d = f.open();
    d->Edit1->setText(QStringLiteral("山田한"));
    d->ListBox1->setCurrentRow(0);
    d->BitBtn1->click();
    EXPECT_EQ(d->result(), 0);  // still open
    ASSERT_EQ(f.texts.size(), 1);
    EXPECT_TRUE(f.texts[0].contains(QStringLiteral("「한」"))) << f.texts[0].toStdString();
    EXPECT_EQ(f.g.roster[0][1].name.length(), 0);
    EXPECT_FALSE(fs::exists(f.dir() / kLastEntriesFileName));
    d->Edit1->setText(QStringLiteral("山田"));
    d->BitBtn1->click();
    EXPECT_EQ(d->result(), 1);
}

TEST(NewGameDialog, LastEntriesWriteFailureIsReportedAndTheGameStarts) {
    NewGame f;
    fs::create_directory(f.dir() / kLastEntriesFileName);  // cannot be replaced by a file
    auto d = f.open();
    EXPECT_EQ(d->Label10->text(), QStringLiteral("4 "));  // unreadable: the fresh entries
    d->Edit1->setText(QStringLiteral("山田"));
    d->ListBox1->setCurrentRow(0);
    d->BitBtn1->click();
    EXPECT_EQ(d->result(), 1);
    EXPECT_EQ(f.texts.size(), 1);
    EXPECT_EQ(f.g.roster[0][1].name.toUtf8(), "山田");
}

TEST(NewGameDialog, EmptyFolderNeverEnablesTheStart) {
    Folder f;
    GameState g;
    ui::TForm2 d;
    d.init_game(g, f.dir());
    d.Edit1->setText(QStringLiteral("山田"));
    EXPECT_EQ(d.ListBox1->count(), 0);
    EXPECT_FALSE(d.BitBtn1->isEnabled());
    d.BitBtn1Click();  // even when called directly
    EXPECT_EQ(d.result(), 0);
}

// ---------------------------------------------------------------- results

namespace {

// A won operation: 7 own ships of which 3 are lost, 100 enemy ships of
// which 60 are lost; own commanders 1 (came through) and 2 (lost).
GameState wonOperation() {
    GameState g;
    g.scenario = 4;
    g.operation = 3;
    g.operationCount = 5;
    g.initialFleetShips = {7, 100};
    g.fleetShips = {4, 40};
    g.initialBatteries = {0, 0};
    g.batteries = {0, 0};
    CommanderRecord& a = g.roster[0][1];
    a.name = sj("山田");
    a.status() = 1;
    a.leadership() = 150;
    a.attack() = 8;
    a.defence() = 6;
    a.mobility() = 5;
    CommanderRecord& b = g.roster[0][2];
    b.name = sj("佐藤");
    b.status() = -1;
    b.leadership() = 130;
    b.attack() = b.defence() = b.mobility() = 4;
    g.roster[0][3].status() = 0;
    return g;
}

QString cell(const QTableWidget* grid, int r, int c) {
    const QTableWidgetItem* item = grid->item(r, c);
    return item ? item->text() : QString();
}

}  // namespace

TEST(ResultDialog, KindsCaptionsAndAnswers) {
    Folder f;
    GameState g;
    g.winByFlagship[0] = 1;
    g.winByTime[1] = 1;
    g.timeLimit[1] = 500;
    struct Case {
        int kind;
        const char* caption;
    };
    for (Case c : {Case{1, "作戦開始"}, Case{3, "作戦失敗"}, Case{4, "確認"}, Case{5, "確認"}}) {
        ui::TForm4 d;
        d.infom(c.kind, g);
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.caption)) << c.kind;
        int visible = 0;
        for (QFrame* p : {d.Panel1, d.Panel4, d.Panel7, d.Panel3, d.Panel2}) visible += !p->isHidden();
        EXPECT_EQ(visible, 1) << c.kind;
    }
    ui::TForm4 opening;
    opening.infom(1, g);
    EXPECT_EQ(opening.Label3->text(), view::toQString(ui::victoryText(g, 0)));
    EXPECT_EQ(opening.Label5->text(), view::toQString(ui::victoryText(g, 1)));
    EXPECT_EQ(opening.size(), QSize(249, 169));
    opening.BitBtn1->click();
    EXPECT_EQ(opening.result(), 1);

    ui::TForm4 resume;
    resume.infom(4, g);
    EXPECT_EQ(resume.Label6->text(), QStringLiteral("作戦を再開します。"));
    EXPECT_EQ(resume.BitBtn6->text(), QStringLiteral(" 了解 "));

    ui::TForm4 quit;
    quit.infom(5, g);
    EXPECT_EQ(quit.Label2->text(), QStringLiteral("終了しますか？"));
    EXPECT_EQ(quit.BitBtn3->text(), QStringLiteral(" 了解 "));
    EXPECT_EQ(quit.BitBtn2->text(), QStringLiteral(" 撤回 "));
    quit.BitBtn2->click();
    EXPECT_EQ(quit.result(), 2);
    quit.BitBtn3->click();
    EXPECT_EQ(quit.result(), 1);
    quit.reject();  // Escape does not quit
    EXPECT_EQ(quit.result(), 2);
}

TEST(ResultDialog, LossGridTexts) {
    GameState g = wonOperation();
    ui::TForm4 d;
    d.infom(3, g);
    const QTableWidget* grid = d.StringGrid2;
    EXPECT_EQ(cell(grid, 0, 1), QStringLiteral("艦艇"));
    EXPECT_EQ(cell(grid, 0, 4), QStringLiteral("敵砲台"));
    EXPECT_EQ(cell(grid, 1, 0), QStringLiteral("動員数"));
    EXPECT_EQ(cell(grid, 3, 0), QStringLiteral("損失率(%)"));
    EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("7"));
    EXPECT_EQ(cell(grid, 2, 1), QStringLiteral("3"));
    EXPECT_EQ(cell(grid, 3, 1), QStringLiteral("42"));  // 3 of 7
    EXPECT_EQ(cell(grid, 3, 2), QStringLiteral("0"));
    EXPECT_EQ(cell(grid, 2, 3), QStringLiteral("60"));
    EXPECT_EQ(cell(grid, 3, 4), QStringLiteral("0"));  // no enemy batteries: no division
    EXPECT_EQ(grid->columnWidth(0), 60);
    EXPECT_EQ(grid->columnWidth(1), 48);
    EXPECT_TRUE(grid->selectedItems().isEmpty());
}

TEST(ResultDialog, WonOperationShowsPointsAndGrowthWithoutScoringAgain) {
    Folder f;
    GameState g = wonOperation();
    const int points = scoreOperation(g);  // as the tick does before the dialog
    ASSERT_GE(points, 30);
    const GameState scored = g;
    ui::TForm4 d;
    d.infom(2, g, ResultInfo{points, -1, f.dir()});
    EXPECT_EQ(g.random.seed, scored.random.seed);  // no draws, no second growth
    EXPECT_EQ(g.roster[0][1].leadership(), scored.roster[0][1].leadership());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("作戦成功"));
    EXPECT_EQ(d.Label35->text(), QString::number(points) + QStringLiteral(" points "));
    EXPECT_EQ(cell(d.StringGrid1, 3, 1), QStringLiteral("42"));
    EXPECT_FALSE(d.growthGroup->isHidden());
    ASSERT_EQ(d.ListBox1->count(), 2);
    EXPECT_EQ(d.ListBox1->item(1)->text(), QStringLiteral("佐藤"));
    EXPECT_EQ(d.ListBox1->currentRow(), 0);
    const CommanderRecord& a = g.roster[0][1];
    EXPECT_EQ(d.Label34->text(), QStringLiteral("山田"));
    EXPECT_EQ(d.growthBefore[0]->text(), QString::number(150));
    EXPECT_EQ(d.growthGain[0]->text(), QString::number(a.leadershipGain()));
    EXPECT_EQ(d.growthBefore[1]->text(), QStringLiteral("8"));
    EXPECT_EQ(d.growthGain[1]->text(), QString::number(a.attackGain()));
    // The commander lost in the operation: listed with no gains.
    d.ListBox1->setCurrentRow(1);
    EXPECT_EQ(d.Label34->text(), QStringLiteral("佐藤"));
    EXPECT_EQ(d.growthBefore[0]->text(), QStringLiteral("130"));
    for (QLabel* gain : d.growthGain) EXPECT_EQ(gain->text(), QStringLiteral("0"));
    EXPECT_EQ(d.BitBtn7->y(), d.growthGroup->geometry().bottom() + 1 + 7);
    EXPECT_EQ(d.height(), d.BitBtn7->geometry().bottom() + 1 + 8);
    d.BitBtn7->click();
    EXPECT_EQ(d.result(), 1);
}

TEST(ResultDialog, GrowthGroupHiddenForOneOperationOrNoCommander) {
    Folder f;
    ui::TForm4 full;
    GameState many = wonOperation();
    full.infom(2, many, ResultInfo{40, -1, f.dir()});

    struct Case {
        const char* what;
        std::function<void(GameState&)> change;
    };
    for (const Case& c : {Case{"one operation", [](GameState& g) { g.operationCount = 1; }},
                          Case{"no commander", [](GameState& g) {
                                   g.roster[0][1].status() = 0;
                                   g.roster[0][2].status() = 0;
                               }}}) {
        GameState g = wonOperation();
        c.change(g);
        ui::TForm4 d;
        d.infom(2, g, ResultInfo{40, -1, f.dir()});
        EXPECT_TRUE(d.growthGroup->isHidden()) << c.what;
        EXPECT_EQ(d.BitBtn7->y(), d.lossGroup1->geometry().bottom() + 1 + 7) << c.what;
        EXPECT_LT(d.height(), full.height()) << c.what;
        d.ListBox1Click();  // no row: nothing happens
    }
}

TEST(ResultDialog, HighScoreButtonShowsTheNewRow) {
    Folder f;
    for (int j = 1; j <= 5; ++j) f.touch(stageFileName(4, j));
    std::string error;
    ASSERT_EQ(insertHighScore(f.dir(), 4, 1, sj("先人"), 10, sj("d"), &error), 1) << error;
    ASSERT_EQ(insertHighScore(f.dir(), 4, 3, sj("先人"), 90, sj("d"), &error), 1) << error;
    const int row = insertHighScore(f.dir(), 4, 3, sj("山田"), 50, sj("d"), &error);
    ASSERT_EQ(row, 2);
    GameState g = wonOperation();
    ui::TForm4 d;
    d.infom(2, g, ResultInfo{50, row, f.dir()});
    QList<int> selectedRows;
    QString current;
    f.answer = [&](QDialog& shown) {
        if (auto* scores = qobject_cast<ui::TForm6*>(&shown)) {
            for (const QTableWidgetItem* item : scores->StringGrid1->selectedItems())
                selectedRows << item->row();
            current = scores->Outline1->currentItem() ? scores->Outline1->currentItem()->text(0) : QString();
        }
        return 1;
    };
    d.SpeedButton1->click();
    EXPECT_EQ(f.titles, QStringList{QStringLiteral("ハイスコア")});
    EXPECT_EQ(current, QStringLiteral("作戦３"));
    EXPECT_EQ(selectedRows, (QList<int>{2, 2, 2, 2}));
    EXPECT_EQ(d.result(), 0);  // the result dialog stays open
}

// ------------------------------------------------------------ high scores

TEST(HighScoreDialog, TreeTableAndTheNewRow) {
    Folder f;
    f.touch(stageFileName(3, 1));
    for (int j = 1; j <= 5; ++j) f.touch(stageFileName(4, j));
    std::string error;
    ASSERT_EQ(insertHighScore(f.dir(), 3, 1, sj("山田"), 70, sj("2024/05/01"), &error), 1);
    ASSERT_EQ(insertHighScore(f.dir(), 4, 1, sj("山田"), 10, sj("d"), &error), 1);
    ASSERT_EQ(insertHighScore(f.dir(), 4, 3, sj("佐藤"), 90, sj("d"), &error), 1);
    ASSERT_EQ(insertHighScore(f.dir(), 4, 3, sj("山田"), 90, sj("d"), &error), 2);

    ui::TForm6 d(f.dir());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("ハイスコア"));
    EXPECT_EQ(cell(d.StringGrid1, 0, 0), QStringLiteral("順位"));
    EXPECT_EQ(cell(d.StringGrid1, 0, 2), QStringLiteral("勝利得点"));
    d.fillHighScoreTree(-1, -1);  // from the menu: the first node
    ASSERT_EQ(d.Outline1->topLevelItemCount(), 2);
    EXPECT_EQ(d.Outline1->topLevelItem(0)->text(0), QStringLiteral("シナリオ３"));
    EXPECT_EQ(d.Outline1->topLevelItem(1)->childCount(), 2);
    EXPECT_EQ(d.Outline1->currentItem(), d.Outline1->topLevelItem(0));
    EXPECT_EQ(cell(d.StringGrid1, 1, 1), QStringLiteral("山田"));
    EXPECT_EQ(cell(d.StringGrid1, 1, 2), QStringLiteral("70"));
    EXPECT_EQ(cell(d.StringGrid1, 1, 3), QStringLiteral("2024/05/01"));
    EXPECT_EQ(cell(d.StringGrid1, 5, 0), QStringLiteral("5"));
    EXPECT_EQ(cell(d.StringGrid1, 5, 1), QString());
    EXPECT_TRUE(d.StringGrid1->selectedItems().isEmpty());

    // The parent of several operations: five empty numbered rows.
    d.Outline1->setCurrentItem(d.Outline1->topLevelItem(1));
    EXPECT_EQ(cell(d.StringGrid1, 1, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(d.StringGrid1, 1, 1), QString());

    d.setNewEntry(2, 4, 3);
    d.fillHighScoreTree(4, 3);
    const QTreeWidgetItem* current = d.Outline1->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(0), QStringLiteral("作戦３"));
    EXPECT_TRUE(current->parent()->isExpanded());
    EXPECT_EQ(cell(d.StringGrid1, 2, 1), QStringLiteral("山田"));
    const auto selected = d.StringGrid1->selectedItems();
    ASSERT_EQ(selected.size(), 4);
    for (const QTableWidgetItem* item : selected) EXPECT_EQ(item->row(), 2);
    // Another table: the mark belongs to operation 3 only.
    d.Outline1->setCurrentItem(current->parent()->child(0));
    EXPECT_TRUE(d.StringGrid1->selectedItems().isEmpty());
    d.BitBtn1->click();
    EXPECT_EQ(d.result(), 1);
}

TEST(HighScoreDialog, EmptyFolderAndDateText) {
    Folder f;
    ui::TForm6 d(f.dir());
    d.fillHighScoreTree(-1, -1);
    EXPECT_EQ(d.Outline1->topLevelItemCount(), 0);
    EXPECT_TRUE(f.titles.isEmpty());

    const QLocale locale;
    const QDate day(2024, 5, 1);
    EXPECT_EQ(ui::scoreDateText(QDateTime(day, QTime(0, 0))), locale.toString(day, QLocale::ShortFormat));
    const QTime time(13, 5, 9);
    EXPECT_EQ(ui::scoreDateText(QDateTime(day, time)),
              locale.toString(day, QLocale::ShortFormat) + ' ' + locale.toString(time, QLocale::LongFormat));
    EXPECT_EQ(view::toQString(ui::scoreDate(QDateTime(day, QTime(0, 0)))),
              locale.toString(day, QLocale::ShortFormat));
}
