// The new-game, result and high-score dialogs, offscreen, on small folders
// written by each test. Dialogs opened from them are answered by the modal
// hook.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QFontMetrics>
#include <QFrame>
#include <QStyle>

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
#include "ui/Widgets.h"
#include "ui/FleetOrganizeDialog.h"
#include "ui/ResultDialog.h"
#include "view/GameText.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

// Turns a UTF-8 literal into the game's Text type, used for scenario titles, names and dates.
Text sj(const char* utf8) {
    return Text::fromUtf8(utf8);
}

// A scratch game folder; every modal dialog is recorded (title and text)
// and answered by `answer` (default: 1).
struct Folder {
    // The hook stays installed for this Folder's lifetime. Every modal dialog's title is recorded,
    // while texts receives only QMessageBox texts. With no `answer` set, every dialog is answered
    // 1.
    Folder() {
        old = platform::setModalHook([this](QDialog& d) {
            titles.push_back(d.windowTitle());
            if (auto* box = qobject_cast<QMessageBox*>(&d)) texts.push_back(box->text());
            return answer ? answer(d) : 1;
        });
    }
    // The hook captures `this`, so the previous hook is put back before the members it reads are
    // destroyed.
    ~Folder() { platform::setModalHook(old); }
    // The folder exists only while `tmp` lives, and is removed with it.
    fs::path dir() const { return fs::path(tmp.path().toStdString()); }
    // The scenario file is encoded and written atomically. ASSERT_TRUE inside this void helper
    // returns from the helper only; the calling test goes on.
    void scenario(int n, const char* title, std::vector<const char*> lines = {}) {
        ScenarioInfo info;
        info.title = sj(title);
        for (const char* l : lines) info.description.push_back(sj(l));
        const auto bytes = encodeScenarioFile(info);
        Problem error;
        ASSERT_TRUE(writeFileAtomically(dir() / scenarioFileName(n), bytes, &error)) << error;
    }
    // Writes a one-byte file; the high-score tests use it to make stage files present.
    void touch(const std::string& name) {
        Problem error;
        ASSERT_TRUE(writeFileAtomically(dir() / name, {0}, &error)) << error;
    }

    QTemporaryDir tmp;
    platform::ModalHook old;
    std::function<int(QDialog&)> answer;
    QStringList titles, texts;
};

// A folder with scenarios 1, 2 and 5.
struct NewGame : Folder {
    // Scenario numbers 1, 2 and 5 leave a gap, so the list must map rows to numbers (row 2 to
    // scenario 5). Scenario 5's description holds lines after its blank line, which must not be
    // shown.
    NewGame() {
        scenario(1, "第一章", {"一の説明", ""});
        scenario(2, "第二章", {"二の説明", ""});
        scenario(5, "外伝", {"外伝の一行目", "外伝の二行目", "", "ここは出ない"});
    }
    // A dialog prepared on this folder.
    std::unique_ptr<ui::NewGameDialog> open() {
        auto d = std::make_unique<ui::NewGameDialog>();
        // prepare reads the folder and g; tests that open a second dialog from the same fixture
        // share this g.
        d->prepare(g, dir());
        return d;
    }
    GameState g;
};

// OR-ing in 0xFF000000 forces the alpha to opaque. The comparison with qRgb(128, 0, 0), which is
// itself opaque, then checks only the colour, whatever the pixel's alpha.
int darkRedPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) | 0xFF000000u) == qRgb(128, 0, 0);
    return n;
}

}  // namespace

// The first test checks a freshly opened dialog: captions, base values (120 leadership, 4
// mobility), a pool of 4 points drawn as blocks, and a disabled start. It also checks that opening
// never reseeds the battle generator.
TEST(NewGameDialog, CaptionsScenarioListAndSeed) {
    NewGame f;
    f.g.random.seed = 0xDEADBEEFu;
    auto d = f.open();
    // Opening the dialog leaves the generator of a running battle alone.
    EXPECT_EQ(f.g.random.seed, 0xDEADBEEFu);

    EXPECT_EQ(d->windowTitle(), QStringLiteral(" 新規ゲーム "));
    EXPECT_EQ(d->commanderGroup->title(), QStringLiteral("司令官の能力値"));
    EXPECT_EQ(d->scenarioGroup->title(), QStringLiteral("シナリオ選択"));
    EXPECT_EQ(d->startButton->text(), QStringLiteral(" 開始 "));
    EXPECT_EQ(d->cancelButton->text(), QStringLiteral(" 撤回 "));
    EXPECT_EQ(d->baseLeadershipLabel->text(), QStringLiteral("120"));
    EXPECT_EQ(d->baseMobilityLabel->text(), QStringLiteral("4"));
    EXPECT_EQ(d->bonusLeadershipLabel->text(), QStringLiteral("0 "));
    EXPECT_EQ(d->poolLabel->text(), QStringLiteral("4 "));
    EXPECT_EQ(d->nameEdit->maxLength(), 10);
    EXPECT_FALSE(d->startButton->isEnabled());
    EXPECT_GT(darkRedPixels(d->pool), 0);  // four blocks
    for (QToolButton* b : d->pointButtons) EXPECT_FALSE(b->icon().isNull());

    // Rows follow the folder's scenarios in number order, and g.scenarioNumbers records the
    // scenario number for each row.
    ASSERT_EQ(d->scenarioList->count(), 3);
    EXPECT_EQ(d->scenarioList->item(2)->text(), QStringLiteral("外伝"));
    EXPECT_EQ(f.g.scenarioNumbers[2], 5);
    // Selecting shows the description up to its empty line; no name yet, so
    // the start button stays disabled.
    d->scenarioList->setCurrentRow(2);
    EXPECT_EQ(d->scenarioText->toPlainText(), QStringLiteral("外伝の一行目\n外伝の二行目\n"));
    EXPECT_FALSE(d->startButton->isEnabled());
    // No modal dialog was opened by selecting.
    EXPECT_TRUE(f.titles.isEmpty());

    // Cancel: result 2, nothing applied, the generator untouched.
    d->cancelButton->click();
    EXPECT_EQ(d->result(), 2);
    EXPECT_EQ(f.g.roster[0][1].name.length(), 0);
    EXPECT_EQ(f.g.random.seed, 0xDEADBEEFu);
}

// One pool point is worth 5 leadership, 2 attack or 1 mobility (see the remembered-entries test).
// Buttons 0 and 1 add to leadership and attack; 4 and 5 take from them.
TEST(NewGameDialog, PointButtonsMovePointsAndTheStartApplies) {
    NewGame f;
    auto d = f.open();
    const int fourBlocks = darkRedPixels(d->pool);
    EXPECT_GT(fourBlocks, 0);
    d->pointButtons[5]->click();  // take from 攻撃力, which has none: nothing
    EXPECT_EQ(d->poolLabel->text(), QStringLiteral("4 "));
    // Four points give 4 x 5 = 20 leadership. The fifth click leaves 20, not 25.
    for (int i = 0; i < 5; ++i) d->pointButtons[0]->click();  // the fifth finds the pool empty
    EXPECT_EQ(d->bonusLeadershipLabel->text(), QStringLiteral("20 "));
    EXPECT_EQ(d->poolLabel->text(), QStringLiteral("0 "));
    EXPECT_EQ(darkRedPixels(d->pool), 0);
    d->pointButtons[4]->click();  // one back from 統率力
    d->pointButtons[1]->click();  // and into 攻撃力
    EXPECT_EQ(d->bonusLeadershipLabel->text(), QStringLiteral("15 "));
    EXPECT_EQ(d->bonusAttackLabel->text(), QStringLiteral("2 "));
    // Returning the attack point and giving it to leadership makes 15 + 5 = 20 again.
    d->pointButtons[5]->click();
    d->pointButtons[0]->click();
    EXPECT_EQ(d->bonusLeadershipLabel->text(), QStringLiteral("20 "));

    // Start is enabled only while both a name and a selected scenario are present.
    d->nameEdit->setText(QStringLiteral("山田"));
    EXPECT_FALSE(d->startButton->isEnabled());  // no scenario yet
    d->scenarioList->setCurrentRow(1);
    EXPECT_TRUE(d->startButton->isEnabled());
    d->nameEdit->clear();
    EXPECT_FALSE(d->startButton->isEnabled());
    d->nameEdit->setText(QStringLiteral("山田"));
    EXPECT_TRUE(d->startButton->isEnabled());
    // A unit left in use from an earlier game must be cleared when the new game starts.
    f.g.unit(0, 3).inUse() = 1;
    f.g.random.seed = 0xDEADBEEFu;
    // The clock is read before and after the click, so a minute that rolls over during start still
    // matches one of them.
    const QTime before = QTime::currentTime();
    d->startButton->click();
    const QTime after = QTime::currentTime();
    EXPECT_EQ(d->result(), 1);
    // The new game is seeded when it starts: the seed's low word is hours x
    // 256 + minutes of the time of day.
    const std::uint32_t low = f.g.random.seed & 0xFFFFu;
    EXPECT_TRUE(low == static_cast<std::uint32_t>(before.hour() * 256 + before.minute()) ||
                low == static_cast<std::uint32_t>(after.hour() * 256 + after.minute()));
    // Commander 1 of side 0 receives the entries: 120 base plus 20 bonus leadership gives 140, and
    // the other values stay at the base of 4.
    const CommanderRecord& c = f.g.roster[0][1];
    EXPECT_EQ(c.leadership(), 140);
    EXPECT_EQ(c.attack(), 4);
    EXPECT_EQ(c.defence(), 4);
    EXPECT_EQ(c.mobility(), 4);
    EXPECT_EQ(c.name.toUtf8(), "山田");
    // Row 1 maps to scenario 2, whose title is read from its file.
    EXPECT_EQ(f.g.scenario, 2);
    EXPECT_EQ(f.g.scenarioTitle.toUtf8(), "第二章");
    EXPECT_EQ(f.g.unit(0, 3).inUse(), 0);
    EXPECT_TRUE(f.titles.isEmpty());
}

// A double click without a name only selects (the dialog stays open with result 0); with a name it
// starts the clicked scenario.
TEST(NewGameDialog, DoubleClickStartsOnlyWithAName) {
    NewGame f;
    auto d = f.open();
    d->scenarioList->setCurrentRow(2);
    emit d->scenarioList->itemDoubleClicked(d->scenarioList->item(2));
    EXPECT_EQ(d->result(), 0);  // selected only
    d->nameEdit->setText(QStringLiteral("佐藤"));
    emit d->scenarioList->itemDoubleClicked(d->scenarioList->item(2));
    EXPECT_EQ(d->result(), 1);
    EXPECT_EQ(f.g.scenario, 5);
}

// Return in the name field starts the game once a name and a scenario are
// there; until then the label beside 開始 says what is missing.
TEST(NewGameDialog, ReturnStartsAndTheStartSaysWhatIsMissing) {
    NewGame f;
    auto d = f.open();
    d->show();
    d->nameEdit->clear();
    // The cases run in order on one dialog and carry state. The row picked in the third case is
    // still selected in the fourth, where only the name is added.
    const struct {
        const char* name;
        int row;
        QString missing;
        int result;
    } cases[] = {
        {"", -1, QStringLiteral("姓名とシナリオが未定"), 0},
        {"佐藤", -1, QStringLiteral("シナリオが未選択"), 0},
        {"", 0, QStringLiteral("姓名が未入力"), 0},
        {"佐藤", 0, QString(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing.toStdString());
        d->nameEdit->setText(QString::fromUtf8(c.name));
        if (c.row >= 0) d->scenarioList->setCurrentRow(c.row);
        EXPECT_EQ(d->missingLabel->text(), c.missing);
        EXPECT_EQ(d->startButton->isEnabled(), c.missing.isEmpty());
        QTest::keyClick(d->nameEdit, Qt::Key_Return);
        EXPECT_EQ(d->result(), c.result);
    }
}

// The first start writes the last entries to the folder, and the next dialog reads them back. The
// name, with a character only CP932 holds, and the bonuses come back; the pool is 4 - 2 - 1 = 1.
// The scenario choice is not restored.
TEST(NewGameDialog, LastEntriesAreRememberedByTheNextDialog) {
    NewGame f;
    {
        auto d = f.open();
        d->nameEdit->setText(QStringLiteral("髙橋"));  // CP932 holds 髙
        d->pointButtons[1]->click();
        d->pointButtons[1]->click();
        d->pointButtons[3]->click();
        d->scenarioList->setCurrentRow(0);
        d->startButton->click();
        ASSERT_EQ(d->result(), 1);
    }
    auto d = f.open();
    EXPECT_EQ(d->nameEdit->text(), QStringLiteral("髙橋"));
    EXPECT_EQ(d->bonusAttackLabel->text(), QStringLiteral("4 "));
    EXPECT_EQ(d->bonusMobilityLabel->text(), QStringLiteral("1 "));
    EXPECT_EQ(d->poolLabel->text(), QStringLiteral("1 "));
    EXPECT_FALSE(d->startButton->isEnabled());  // a scenario must still be chosen
    d->scenarioList->setCurrentRow(0);
    EXPECT_TRUE(d->startButton->isEnabled());
}

// 한 has no Shift_JIS code, so start is refused with a message quoting the character in 「」. The
// roster and the last-entries file are left untouched, and the corrected name then starts the
// game.
TEST(NewGameDialog, NameShiftJisCannotHoldIsRefused) {
    NewGame f;
    auto d = f.open();
    d->nameEdit->setText(QStringLiteral("山田한"));
    d->scenarioList->setCurrentRow(0);
    d->startButton->click();
    EXPECT_EQ(d->result(), 0);  // still open
    ASSERT_EQ(f.texts.size(), 1);
    EXPECT_TRUE(f.texts[0].contains(QStringLiteral("「한」"))) << f.texts[0].toStdString();
    EXPECT_EQ(f.g.roster[0][1].name.length(), 0);
    EXPECT_FALSE(fs::exists(f.dir() / kLastEntriesFileName));
    d->nameEdit->setText(QStringLiteral("山田"));
    d->startButton->click();
    EXPECT_EQ(d->result(), 1);
}

// A directory at the last-entries path makes reading fall back to fresh entries and makes writing
// fail. The failure is shown as one message, and the game still starts.
TEST(NewGameDialog, LastEntriesWriteFailureIsReportedAndTheGameStarts) {
    NewGame f;
    fs::create_directory(f.dir() / kLastEntriesFileName);  // cannot be replaced by a file
    auto d = f.open();
    EXPECT_EQ(d->poolLabel->text(), QStringLiteral("4 "));  // unreadable: the fresh entries
    d->nameEdit->setText(QStringLiteral("山田"));
    d->scenarioList->setCurrentRow(0);
    d->startButton->click();
    EXPECT_EQ(d->result(), 1);
    EXPECT_EQ(f.texts.size(), 1);
    EXPECT_EQ(f.g.roster[0][1].name.toUtf8(), "山田");
}

// With no scenarios the start stays disabled, and even a direct startClicked call leaves the
// dialog open.
TEST(NewGameDialog, EmptyFolderNeverEnablesTheStart) {
    Folder f;
    GameState g;
    ui::NewGameDialog d;
    d.prepare(g, f.dir());
    d.nameEdit->setText(QStringLiteral("山田"));
    EXPECT_EQ(d.scenarioList->count(), 0);
    EXPECT_FALSE(d.startButton->isEnabled());
    d.startClicked();  // even when called directly
    EXPECT_EQ(d.result(), 0);
}

// ---------------------------------------------------------------- results

namespace {

// A won operation: 7 own ships of which 3 are lost, 100 enemy ships of
// which 60 are lost; own commanders 1 (came through) and 2 (lost).
GameState wonOperation() {
    // Own ships go from 7 to 4 (3 lost) and enemy ships from 100 to 40 (60 lost). Commander 1 has
    // status 1 and commander 2 status -1. Slot 3 has status 0, so the growth list below has two
    // rows.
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

// A missing item reads as an empty string, so empty cells compare equal to QString().
QString cell(const QTableWidget* grid, int r, int c) {
    const QTableWidgetItem* item = grid->item(r, c);
    return item ? item->text() : QString();
}

}  // namespace

// For each kind but Won, exactly one of the five pages is shown under its caption. Opening lists
// each side's victory condition at a fixed 249 x 169 size. Quit answers 2 for cancel and 1 for OK.
TEST(ResultDialog, KindsCaptionsAndAnswers) {
    Folder f;
    GameState g;
    g.winByFlagship[0] = 1;
    g.winByTime[1] = 1;
    g.timeLimit[1] = 500;
    struct Case {
        ResultKind kind;
        const char* caption;
    };
    for (Case c : {Case{ResultKind::Opening, "作戦開始"}, Case{ResultKind::Lost, "作戦失敗"}, Case{ResultKind::Resumed, "確認"}, Case{ResultKind::QuitQuestion, "確認"}}) {
        ui::ResultDialog d;
        d.prepare(c.kind, g);
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.caption)) << static_cast<int>(c.kind);
        int visible = 0;
        for (QFrame* p : {d.openingPage, d.wonPage, d.lostPage, d.resumePage, d.quitPage}) visible += !p->isHidden();
        EXPECT_EQ(visible, 1) << static_cast<int>(c.kind);
    }
    ui::ResultDialog opening;
    opening.prepare(ResultKind::Opening, g);
    EXPECT_EQ(opening.ownConditionLabel->text(), view::toQString(ui::victoryText(g, 0)));
    EXPECT_EQ(opening.enemyConditionLabel->text(), view::toQString(ui::victoryText(g, 1)));
    EXPECT_EQ(opening.size(), QSize(249, 169));
    opening.openingOkButton->click();
    EXPECT_EQ(opening.result(), 1);

    ui::ResultDialog resume;
    resume.prepare(ResultKind::Resumed, g);
    EXPECT_EQ(resume.resumeLabel->text(), QStringLiteral("作戦を再開します。"));
    EXPECT_EQ(resume.resumeOkButton->text(), QStringLiteral(" 了解 "));

    ui::ResultDialog quit;
    quit.prepare(ResultKind::QuitQuestion, g);
    EXPECT_EQ(quit.quitLabel->text(), QStringLiteral("終了しますか？"));
    EXPECT_EQ(quit.quitOkButton->text(), QStringLiteral(" 了解 "));
    EXPECT_EQ(quit.quitCancelButton->text(), QStringLiteral(" 撤回 "));
    quit.quitCancelButton->click();
    EXPECT_EQ(quit.result(), 2);
    quit.quitOkButton->click();
    EXPECT_EQ(quit.result(), 1);
    // reject, as Escape does, gives 2, the same as cancel.
    quit.reject();  // Escape does not quit
    EXPECT_EQ(quit.result(), 2);
}

// Row 0 holds the headers and column 0 the row names. Rows 1 to 3 are mobilized, lost and loss
// rate; own ships are column 1, and columns 3 and 4 are enemy ships and batteries.
TEST(ResultDialog, LossGridTexts) {
    GameState g = wonOperation();
    ui::ResultDialog d;
    d.prepare(ResultKind::Lost, g);
    const QTableWidget* grid = d.lostLossGrid;
    EXPECT_EQ(cell(grid, 0, 1), QStringLiteral("艦艇"));
    EXPECT_EQ(cell(grid, 0, 4), QStringLiteral("敵砲台"));
    EXPECT_EQ(cell(grid, 1, 0), QStringLiteral("動員数"));
    EXPECT_EQ(cell(grid, 3, 0), QStringLiteral("損失率(%)"));
    EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("7"));
    EXPECT_EQ(cell(grid, 2, 1), QStringLiteral("3"));
    // 3 / 7 = 42.86 %, shown truncated as 42.
    EXPECT_EQ(cell(grid, 3, 1), QStringLiteral("42"));  // 3 of 7
    EXPECT_EQ(cell(grid, 3, 2), QStringLiteral("0"));
    EXPECT_EQ(cell(grid, 2, 3), QStringLiteral("60"));
    EXPECT_EQ(cell(grid, 3, 4), QStringLiteral("0"));  // no enemy batteries: no division
    EXPECT_EQ(grid->columnWidth(0), 60);
    EXPECT_EQ(grid->columnWidth(1), 48);
    EXPECT_TRUE(grid->selectedItems().isEmpty());
}

// Scoring is left to the caller. prepare must neither draw from the generator nor apply growth
// again, so the seed and leadership are compared with the copy made after scoring. -1 in
// ResultInfo means no high-score row.
TEST(ResultDialog, WonOperationShowsPointsAndGrowthWithoutScoringAgain) {
    Folder f;
    GameState g = wonOperation();
    const int points = scoreOperation(g);  // as the tick does before the dialog
    ASSERT_GE(points, 30);
    const GameState scored = g;
    ui::ResultDialog d;
    d.prepare(ResultKind::Won, g, ResultInfo{points, -1, f.dir()});
    EXPECT_EQ(g.random.seed, scored.random.seed);  // no draws, no second growth
    EXPECT_EQ(g.roster[0][1].leadership(), scored.roster[0][1].leadership());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("作戦成功"));
    EXPECT_EQ(d.pointsLabel->text(), QString::number(points) + QStringLiteral(" points "));
    EXPECT_EQ(cell(d.wonLossGrid, 3, 1), QStringLiteral("42"));
    EXPECT_FALSE(d.growthGroup->isHidden());
    // Both commanders with a non-zero status are listed, and the first is current.
    ASSERT_EQ(d.commanderList->count(), 2);
    EXPECT_EQ(d.commanderList->item(1)->text(), QStringLiteral("佐藤"));
    EXPECT_EQ(d.commanderList->currentRow(), 0);
    const CommanderRecord& a = g.roster[0][1];
    EXPECT_EQ(d.growthCommanderName->text(), QStringLiteral("山田"));
    EXPECT_EQ(d.growthBefore[0]->text(), QString::number(150));
    EXPECT_EQ(d.growthGain[0]->text(), QString::number(a.leadershipGain()));
    EXPECT_EQ(d.growthBefore[1]->text(), QStringLiteral("8"));
    EXPECT_EQ(d.growthGain[1]->text(), QString::number(a.attackGain()));
    // The commander lost in the operation: listed with no gains.
    d.commanderList->setCurrentRow(1);
    EXPECT_EQ(d.growthCommanderName->text(), QStringLiteral("佐藤"));
    EXPECT_EQ(d.growthBefore[0]->text(), QStringLiteral("130"));
    // The lost commander is listed with every gain at 0.
    for (QLabel* gain : d.growthGain) EXPECT_EQ(gain->text(), QStringLiteral("0"));
    // The OK button sits 7 pixels below the growth group, and the dialog ends 8 pixels below the
    // button.
    EXPECT_EQ(d.wonOkButton->y(), d.growthGroup->geometry().bottom() + 1 + 7);
    EXPECT_EQ(d.height(), d.wonOkButton->geometry().bottom() + 1 + 8);
    d.wonOkButton->click();
    EXPECT_EQ(d.result(), 1);
}

// With a single operation, or no commander of non-zero status, the growth group is hidden. OK then
// moves up to 7 pixels below the first loss group, and the dialog is shorter than with growth
// shown.
TEST(ResultDialog, GrowthGroupHiddenForOneOperationOrNoCommander) {
    Folder f;
    ui::ResultDialog full;
    GameState many = wonOperation();
    full.prepare(ResultKind::Won, many, ResultInfo{40, -1, f.dir()});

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
        ui::ResultDialog d;
        d.prepare(ResultKind::Won, g, ResultInfo{40, -1, f.dir()});
        EXPECT_TRUE(d.growthGroup->isHidden()) << c.what;
        EXPECT_EQ(d.wonOkButton->y(), d.lossGroup1->geometry().bottom() + 1 + 7) << c.what;
        EXPECT_LT(d.height(), full.height()) << c.what;
        // With no current row, a click on the list must change nothing.
        d.commanderListClicked();  // no row: nothing happens
    }
}

// Scores of 10 in operation 1 and 90 in operation 3 come first, so 50 in operation 3 ranks second.
// The hook inspects the high-score dialog while it is open.
TEST(ResultDialog, HighScoreButtonShowsTheNewRow) {
    Folder f;
    for (int j = 1; j <= 5; ++j) f.touch(stageFileName(4, j));
    Problem error;
    ASSERT_EQ(insertHighScore(f.dir(), 4, 1, sj("先人"), 10, sj("d"), &error), 1) << error;
    ASSERT_EQ(insertHighScore(f.dir(), 4, 3, sj("先人"), 90, sj("d"), &error), 1) << error;
    const int row = insertHighScore(f.dir(), 4, 3, sj("山田"), 50, sj("d"), &error);
    ASSERT_EQ(row, 2);
    GameState g = wonOperation();
    ui::ResultDialog d;
    d.prepare(ResultKind::Won, g, ResultInfo{50, row, f.dir()});
    QList<int> selectedRows;
    QString current;
    f.answer = [&](QDialog& shown) {
        if (auto* scores = qobject_cast<ui::HighScoreDialog*>(&shown)) {
            for (const QTableWidgetItem* item : scores->scoreTable->selectedItems())
                selectedRows << item->row();
            current = scores->scoreTreeView->currentItem() ? scores->scoreTreeView->currentItem()->text(0) : QString();
        }
        return 1;
    };
    d.highScoreButton->click();
    EXPECT_EQ(f.titles, QStringList{QStringLiteral("ハイスコア")});
    EXPECT_EQ(current, QStringLiteral("作戦３"));
    // All four cells of row 2 are selected, once for each column.
    EXPECT_EQ(selectedRows, (QList<int>{2, 2, 2, 2}));
    // The high-score dialog is modal on top of the result dialog, which gets no result from it.
    EXPECT_EQ(d.result(), 0);  // the result dialog stays open
}

// ------------------------------------------------------------ high scores

TEST(HighScoreDialog, TreeTableAndTheNewRow) {
    // Scenario 3 has one stage file and scenario 4 has five.
    Folder f;
    f.touch(stageFileName(3, 1));
    for (int j = 1; j <= 5; ++j) f.touch(stageFileName(4, j));
    Problem error;
    ASSERT_EQ(insertHighScore(f.dir(), 3, 1, sj("山田"), 70, sj("2024/05/01"), &error), 1);
    ASSERT_EQ(insertHighScore(f.dir(), 4, 1, sj("山田"), 10, sj("d"), &error), 1);
    ASSERT_EQ(insertHighScore(f.dir(), 4, 3, sj("佐藤"), 90, sj("d"), &error), 1);
    // An equal score of 90 ranks below the score already there, so 山田 is second.
    ASSERT_EQ(insertHighScore(f.dir(), 4, 3, sj("山田"), 90, sj("d"), &error), 2);

    ui::HighScoreDialog d(f.dir());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("ハイスコア"));
    EXPECT_EQ(cell(d.scoreTable, 0, 0), QStringLiteral("順位"));
    EXPECT_EQ(cell(d.scoreTable, 0, 2), QStringLiteral("勝利得点"));
    // Called with -1, -1, as from the menu, the first node becomes current and its table is shown.
    d.fillHighScoreTree(-1, -1);  // from the menu: the first node
    ASSERT_EQ(d.scoreTreeView->topLevelItemCount(), 2);
    EXPECT_EQ(d.scoreTreeView->topLevelItem(0)->text(0), QStringLiteral("シナリオ３"));
    EXPECT_EQ(d.scoreTreeView->topLevelItem(1)->childCount(), 2);
    EXPECT_EQ(d.scoreTreeView->currentItem(), d.scoreTreeView->topLevelItem(0));
    EXPECT_EQ(cell(d.scoreTable, 1, 1), QStringLiteral("山田"));
    EXPECT_EQ(cell(d.scoreTable, 1, 2), QStringLiteral("70"));
    EXPECT_EQ(cell(d.scoreTable, 1, 3), QStringLiteral("2024/05/01"));
    // The table always has five numbered rank rows; ranks without a score have empty cells.
    EXPECT_EQ(cell(d.scoreTable, 5, 0), QStringLiteral("5"));
    EXPECT_EQ(cell(d.scoreTable, 5, 1), QString());
    EXPECT_TRUE(d.scoreTable->selectedItems().isEmpty());

    // The parent of several operations: five empty numbered rows.
    d.scoreTreeView->setCurrentItem(d.scoreTreeView->topLevelItem(1));
    EXPECT_EQ(cell(d.scoreTable, 1, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(d.scoreTable, 1, 1), QString());

    // The new entry is rank 2 of scenario 4, operation 3. Filling with that scenario and operation
    // makes its node current, expands the parent and selects that row's four cells.
    d.setNewEntry(2, 4, 3);
    d.fillHighScoreTree(4, 3);
    const QTreeWidgetItem* current = d.scoreTreeView->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(0), QStringLiteral("作戦３"));
    EXPECT_TRUE(current->parent()->isExpanded());
    EXPECT_EQ(cell(d.scoreTable, 2, 1), QStringLiteral("山田"));
    const auto selected = d.scoreTable->selectedItems();
    ASSERT_EQ(selected.size(), 4);
    for (const QTableWidgetItem* item : selected) EXPECT_EQ(item->row(), 2);
    // Another table: the mark belongs to operation 3 only.
    d.scoreTreeView->setCurrentItem(current->parent()->child(0));
    EXPECT_TRUE(d.scoreTable->selectedItems().isEmpty());
    d.okButton->click();
    EXPECT_EQ(d.result(), 1);
}

// An empty folder gives an empty tree and opens no message.
TEST(HighScoreDialog, EmptyFolderAndDateText) {
    Folder f;
    ui::HighScoreDialog d(f.dir());
    d.fillHighScoreTree(-1, -1);
    EXPECT_EQ(d.scoreTreeView->topLevelItemCount(), 0);
    EXPECT_TRUE(f.titles.isEmpty());

    // The Japanese form whatever the system's locale.
    const QLocale system = QLocale::system();
    // The date keeps its Japanese form whatever the default locale. Time is added only when it is
    // not midnight: the hour has no leading zero, minutes and seconds have two digits.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDate day(2024, 5, 1);
    EXPECT_EQ(ui::scoreDateText(QDateTime(day, QTime(0, 0))), QStringLiteral("2024/05/01"));
    EXPECT_EQ(ui::scoreDateText(QDateTime(day, QTime(8, 5, 9))), QStringLiteral("2024/05/01 8:05:09"));
    EXPECT_EQ(ui::scoreDateText(QDateTime(day, QTime(13, 5, 9))), QStringLiteral("2024/05/01 13:05:09"));
    EXPECT_EQ(view::toQString(ui::scoreDate(QDateTime(day, QTime(0, 0)))), QStringLiteral("2024/05/01"));
    // The default locale is process-wide, so it is put back for later tests.
    QLocale::setDefault(system);
}

// The longest name the new-game field takes, of full-width characters, is
// shown whole by the new-game preview and by every list and label that shows
// a commander's name (no cut, no scroll bar across).
TEST(Names, TheLongestNameFitsEveryListThatShowsIt) {
    // The name is made of kNameChars copies of one full-width character, the widest name the field
    // accepts.
    const QString name(ui::kNameChars, QChar(u'國'));
    QFrame infoFrame;
    ui::InfoPanel info(&infoFrame);
    ui::ResultDialog result;
    NewGame f;
    auto newGame = f.open();
    ui::HighScoreDialog scores(f.dir());
    ui::FleetOrganizeDialog organize(f.g, f.dir());
    EXPECT_EQ(newGame->nameEdit->maxLength(), ui::kNameChars);
    newGame->nameEdit->setText(name);
    EXPECT_EQ(newGame->namePreview->text(), name);
    // A list's room is its width minus both frames and a vertical scroll bar's width. A label's
    // room is its contents width minus both margins and a non-negative indent.
    const auto room = [](QWidget* w) {
        if (auto* list = qobject_cast<QListWidget*>(w))
            return list->width() - 2 * list->frameWidth() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        auto* label = qobject_cast<QLabel*>(w);
        return label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0);
    };
    const struct {
        const char* what;
        QWidget* widget;
    } cases[] = {
        {"new-game preview", newGame->namePreview},
        {"strength page", info.commanderNameLabel},
        {"result list", result.commanderList},
        {"result growth", result.growthCommanderName},
        {"split candidates", organize.candidateList},
    };
    for (const auto& c : cases)
        EXPECT_GE(room(c.widget), QFontMetrics(c.widget->font()).horizontalAdvance(name)) << c.what;
    EXPECT_GE(scores.scoreTable->columnWidth(1), QFontMetrics(scores.scoreTable->font()).horizontalAdvance(name))
        << "high scores";
}
