// The stage editor end to end, on the offscreen platform: a copy of the
// bundled campaign is opened, a unit dragged, terrain painted, a field
// changed, the last edit undone and redone, and the sources saved. The saved
// files must differ from the originals in exactly those values; the build of
// the result must succeed and its dump show them. The live win rate must be
// qelvarin-sim's on the built data with the same seeds.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "platform/Fonts.h"
#include "EditorDialogs.h"
#include "EditorWindow.h"
#include "MapCanvas.h"

namespace fs = std::filesystem;
using namespace qel::editor;

namespace {

// The dialogs seam: answers every question with `answer` and keeps what was asked.
struct ScriptedDialogs : EditorDialogs {
    // This is the answer confirm gives to every question. The tests leave it true, so a prompt
    // such as the reload question is accepted.
    bool answer = true;
    // Holds the texts of confirm and inform calls in call order, so a test can check which file a
    // prompt named.
    QStringList asked, informed;
    bool confirm(QWidget*, const QString&, const QString& text) override {
        asked << text;
        return answer;
    }
    void inform(QWidget*, const QString&, const QString& text) override { informed << text; }
    // Always returns an empty string. The tests open their folder through openFolder instead.
    QString chooseFolder(QWidget*, const QString&) override { return {}; }
};

// Reads the whole file as raw bytes, so comparisons with the expected source see line endings
// unchanged. A file that cannot be opened yields an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces only the first occurrence of from. When from is absent, it records a non-fatal failure
// and returns the text unchanged. The tests use it to build the exact source expected after an
// edit.
std::string replacedOnce(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

struct ToolRun {
    // Holds the exit code, or -1 when the process did not end normally.
    int code = -1;
    QByteArray out, err;
};

ToolRun runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Waits at most 300 seconds for the tool to finish; its standard output and error are returned
    // as read.
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Each test gets a fresh copy of the bundled campaign in a temporary directory, opened in a shown
// editor window. Saves, broken values and outside edits therefore never touch the real sources.
class EditorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // The scripted dialogs are installed before the folder is opened, so any question asked
        // while opening reaches the script and not a real dialog.
        setDialogs(&dialogs);
        src = fs::path(dir.path().toStdString()) / "campaign";
        fs::copy(QEL_SOURCE_DIR "/campaign", src, fs::copy_options::recursive);
        fs::remove(src / "CMakeLists.txt");
        // The original text of operation 1 is the base from which every expected file is derived.
        original = readFile(src / "scenario1" / "operation1.toml");
        window.resize(1280, 900);
        window.show();
        // Mouse events on the canvas need a shown, exposed window; the fixture stops here if the
        // window is not exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(window.openFolder(QString::fromStdString(src.string())));
        canvas = window.findChild<MapCanvas*>(QStringLiteral("mapCanvas"));
        ASSERT_NE(canvas, nullptr);
    }
    // The seam is cleared, so the dialogs object, which is destroyed with the fixture, is no
    // longer reached.
    void TearDown() override { setDialogs(nullptr); }

    // Finds an action by its object name. A missing action records a fatal failure, and the helper
    // returns without triggering anything.
    void trigger(const char* action) {
        auto* a = window.findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    // Converts a map position to the canvas's widget pixels, rounded, so tests can name units by
    // their map coordinates.
    QPoint widgetPoint(double mapX, double mapY) const { return canvas->toWidget(QPointF(mapX, mapY)).toPoint(); }
    const qel::StageFileData& stage() const {
        // Reads the stage of scenario 1, operation 1 from the document on each call, so it always
        // reflects the latest edit or undo.
        return window.document()->campaign().at(1).operations.at(1).stage;
    }
    QLineEdit* field(const QString& path) {
        // Panel fields are line edits named "field:" followed by the field's path. The result is
        // null when the panel does not show that path.
        return window.findChild<QLineEdit*>(QStringLiteral("field:") + path);
    }
    void type(const QString& path, const QString& text) {
        QLineEdit* e = field(path);
        ASSERT_NE(e, nullptr) << path.toStdString();
        e->setText(text);
        // Emitting editingFinished commits the value as leaving the field would; setText alone
        // does not.
        emit e->editingFinished();
    }

    // This member is declared first, so the directory is built before, and removed after, the
    // window that opens files in it.
    QTemporaryDir dir;
    fs::path src;
    std::string original;
    // Declared before the window, so the dialogs object outlives it.
    ScriptedDialogs dialogs;
    EditorWindow window;
    MapCanvas* canvas = nullptr;
};

}  // namespace

TEST_F(EditorEndToEnd, EditsSaveOnlyTheirValuesAndBuild) {
    // Drag the own fleet 1 (650, 1550) up and to the right.
    trigger("selectTool");
    const QPoint from = widgetPoint(650, 1550);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, from + QPoint(40, -30));
    // A drag of 40 pixels right and 30 up must raise x and lower y, so map y grows in the same
    // direction as widget y.
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(40, -30));
    // Copied now, because the expected save text and the dump both use these exact coordinates.
    const qel::StageUnitEntry moved = stage().units[0][1];
    EXPECT_GT(moved.x, 650);
    EXPECT_LT(moved.y, 1550);

    // Paint the cell x 5, y 5 with asteroids (kind 4).
    trigger("brushTool");
    trigger("terrainKind4");
    // Map point (550, 550) falls in cell x 5, y 5, the cell that row 5 of the expected terrain
    // shows changed.
    QTest::mousePress(canvas, Qt::LeftButton, {}, widgetPoint(550, 550));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, widgetPoint(550, 550));

    // Select the enemy fleet 2 and give it 45 ships.
    trigger("selectTool");
    QTest::mouseClick(canvas, Qt::LeftButton, {}, widgetPoint(600, 550));
    ASSERT_TRUE(canvas->selection().has_value());
    EXPECT_EQ(canvas->selection()->side, 1);
    EXPECT_EQ(canvas->selection()->slot, 2);
    EXPECT_EQ(stage().units[1][2].x, 600) << "a click must not move the unit";
    type(QStringLiteral("enemy.units.fleet2.ships"), QStringLiteral("45"));
    EXPECT_EQ(stage().units[1][2].shipCount, 45);

    // Undo and redo the last edit.
    window.undoStack().undo();
    EXPECT_EQ(stage().units[1][2].shipCount, 30);
    window.undoStack().redo();
    EXPECT_EQ(stage().units[1][2].shipCount, 45);
    // Three commands remain after the redo: the drag, the paint and the ship count.
    EXPECT_EQ(window.undoStack().count(), 3);

    ASSERT_TRUE(window.save());
    // The expected text is the original with exactly the three edits in place.
    std::string expected = replacedOnce(
        original, "units.fleet1 = { x = 650, y = 1550,",
        "units.fleet1 = { x = " + std::to_string(moved.x) + ", y = " + std::to_string(moved.y) + ",");
    // Only the character at index 5 of terrain row 5 changes to 4.
    expected = replacedOnce(expected, "\n000000000002200000000\n", "\n000004000002200000000\n");
    expected = replacedOnce(expected, "units.fleet2 = { x = 600, y = 550, ships = 30,",
                            "units.fleet2 = { x = 600, y = 550, ships = 45,");
    EXPECT_EQ(readFile(src / "scenario1" / "operation1.toml"), expected);
    // The other files are as they were.
    for (const char* f : {"scenario.toml", "operation2.toml"})
        EXPECT_EQ(readFile(src / "scenario1" / f), readFile(fs::path(QEL_SOURCE_DIR "/campaign/scenario1") / f)) << f;

    // The build of the saved sources, and what dump shows of them.
    const QString out = dir.path() + QStringLiteral("/game");
    // Builds game data from the saved sources into dir/game. If the build fails, both outputs are
    // printed.
    const ToolRun build = runTool(QStringLiteral(QEL_DATA_TOOL_PATH),
                              {QStringLiteral("build"), QString::fromStdString(src.string()), out});
    ASSERT_EQ(build.code, 0) << build.out.toStdString() << build.err.toStdString();
    const ToolRun stageDump = runTool(QStringLiteral(QEL_DATA_TOOL_PATH), {QStringLiteral("dump"), out + QStringLiteral("/d1_1.dat")});
    const QJsonObject st = QJsonDocument::fromJson(stageDump.out).object();
    // In the dump, units[0][1] is own fleet 1, using the same side and slot indices as stage().
    const QJsonObject fleet1 = st[QStringLiteral("units")].toArray()[0].toArray()[1].toObject();
    EXPECT_EQ(fleet1[QStringLiteral("x")].toInt(), moved.x);
    EXPECT_EQ(fleet1[QStringLiteral("y")].toInt(), moved.y);
    EXPECT_EQ(st[QStringLiteral("units")].toArray()[1].toArray()[2].toObject()[QStringLiteral("shipCount")].toInt(), 45);
    const ToolRun terrainDump =
        runTool(QStringLiteral(QEL_DATA_TOOL_PATH), {QStringLiteral("dump"), out + QStringLiteral("/m1_1.dat")});
    const QJsonObject terrain = QJsonDocument::fromJson(terrainDump.out).object();
    // Row 5 of the built terrain must match the painted source row character for character.
    EXPECT_EQ(terrain[QStringLiteral("rows")].toArray()[5].toString(), QStringLiteral("000004000002200000000"))
        << terrainDump.out.toStdString();
}

TEST_F(EditorEndToEnd, AddDuplicateRemoveWriteUnitLinesInTheFilesStyle) {
    // With the enemy flagship selected: a battery for the enemy, its duplicate, then the first removed.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, widgetPoint(1000, 350));
    ASSERT_TRUE(canvas->selection().has_value());
    trigger("selectTool");
    // Ctrl+Shift+N adds a battery, and it lands in enemy slot 5.
    QTest::keyClick(canvas, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    const qel::StageUnitEntry added = stage().units[1][5];
    ASSERT_EQ(added.inUse, 1) << window.lastRefusal().toStdString();
    const std::string line1 = "units.battery1 = { x = " + std::to_string(added.x) + ", y = " + std::to_string(added.y) +
                              ", ships = 30, heading = 0, commander = 1 }\n";
    const std::string last = "units.fleet2 = { x = 600, y = 550, ships = 30, heading = 0, commander = 5 }\n";
    EXPECT_EQ(window.document()->text({1, 1}), replacedOnce(original, last, last + line1));
    // Ctrl+D duplicates the selected unit into slot 6, 100 map units further along x.
    QTest::keyClick(canvas, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(stage().units[1][6].inUse, 1) << window.lastRefusal().toStdString();
    const std::string line2 = "units.battery2 = { x = " + std::to_string(added.x + 100) + ", y = " +
                              std::to_string(added.y) + ", ships = 30, heading = 0, commander = 1 }\n";
    EXPECT_EQ(window.document()->text({1, 1}), replacedOnce(original, last, last + line1 + line2));
    canvas->setSelection(UnitRef{1, 5});
    QTest::keyClick(canvas, Qt::Key_Delete);
    // Removing battery1 leaves battery2's line exactly as written; remaining units are not
    // renamed.
    EXPECT_EQ(window.document()->text({1, 1}), replacedOnce(original, last, last + line2));
    window.undoStack().undo();
    window.undoStack().undo();
    window.undoStack().undo();
    // Three undos reverse the remove, the duplicate and the add, and restore the original text
    // byte for byte.
    EXPECT_EQ(window.document()->text({1, 1}), original);
}

TEST_F(EditorEndToEnd, HeadingToolTurnsTowardsTheMouse) {
    // The enemy flagship (1000, 350) faces down (0); headings count 90 left, 180 up, 270 right.
    trigger("rotateTool");
    const struct {
        QPoint towards;
        int heading;
    } cases[] = {{{60, 0}, 270}, {{-60, 0}, 90}, {{0, -60}, 180}, {{0, 60}, 0}};
    for (const auto& c : cases) {
        // The press is always at the unit's own position; only the direction of the release from
        // it sets the heading.
        const QPoint at = widgetPoint(1000, 350);
        QTest::mousePress(canvas, Qt::LeftButton, {}, at);
        QTest::mouseMove(canvas, at + c.towards);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at + c.towards);
        EXPECT_EQ(stage().units[1][0].heading, c.heading) << c.towards.x() << "," << c.towards.y();
    }
}

TEST_F(EditorEndToEnd, BrokenValueIsRefusedWithCompilesMessage) {
    QTest::mouseClick(canvas, Qt::LeftButton, {}, widgetPoint(600, 550));
    // 600 is outside the accepted ship range, so the edit is refused: the stage keeps 30, no undo
    // entry is pushed and the field shows 30 again.
    type(QStringLiteral("enemy.units.fleet2.ships"), QStringLiteral("600"));
    const QString refusal = window.lastRefusal();
    EXPECT_EQ(stage().units[1][2].shipCount, 30);
    EXPECT_EQ(window.undoStack().count(), 0);
    EXPECT_EQ(field(QStringLiteral("enemy.units.fleet2.ships"))->text(), QStringLiteral("30"));
    // compile of the same value says the same.
    std::string broken = replacedOnce(original, "ships = 30,", "ships = 600,");
    // The same out-of-range value is written to the source file, so the compile step sees what the
    // editor refused.
    std::ofstream(src / "scenario1" / "operation1.toml", std::ios::binary) << broken;
    const ToolRun compile = runTool(QStringLiteral(QEL_DATA_TOOL_PATH),
                                {QStringLiteral("compile"), QString::fromStdString(src.string()),
                                 dir.path() + QStringLiteral("/out")});
    EXPECT_NE(compile.code, 0);
    // section(": ", 1) keeps everything after the first ": ", which drops the location prefix and
    // leaves only the message.
    const QString message = refusal.section(QStringLiteral(": "), 1);  // after "file:line:column"
    EXPECT_FALSE(message.isEmpty()) << refusal.toStdString();
    // The compile tool's error output must contain the same message the editor showed.
    EXPECT_TRUE(QString::fromUtf8(compile.err).contains(message))
        << refusal.toStdString() << "\n" << compile.err.toStdString();
    // Text where a number belongs: compile's message too.
    type(QStringLiteral("enemy.units.fleet2.ships"), QStringLiteral("many"));
    EXPECT_TRUE(window.lastRefusal().contains(QStringLiteral("'ships' must be an integer")))
        << window.lastRefusal().toStdString();
}

TEST_F(EditorEndToEnd, LongNameShowsHowThePanelCutsIt) {
    // The enemy fleet 2's commander 5 gets a name longer than the strength panel shows.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, widgetPoint(600, 550));
    type(QStringLiteral("commanders.enemy.5.name"), QStringLiteral("アレクサンドル・ヴォルコフ提督"));
    ASSERT_TRUE(window.lastRefusal().isEmpty()) << window.lastRefusal().toStdString();
    auto* cut = window.findChild<QLabel*>(QStringLiteral("nameCut"));
    ASSERT_NE(cut, nullptr);
    // The label quotes the shortened name the strength panel would show.
    EXPECT_TRUE(cut->text().contains(QStringLiteral("players read 'アレクサンドル・ヴォ'"))) << cut->text().toStdString();
    auto* findings = window.findChild<QListWidget*>(QStringLiteral("lintList"));
    ASSERT_NE(findings, nullptr);
    // The same cut also appears as a finding in the lint list.
    EXPECT_FALSE(findings->findItems(QStringLiteral("players read"), Qt::MatchContains).isEmpty());
}

TEST_F(EditorEndToEnd, ExternalEditIsNoticedAndReloaded) {
    const fs::path op2 = src / "scenario1" / "operation2.toml";
    const std::string changed = "# edited outside\n" + readFile(op2);
    // Rewrites operation2 outside the editor. The editor must notice within 10 seconds and ask
    // about that file by name.
    std::ofstream(op2, std::ios::binary | std::ios::trunc) << changed;
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.asked.isEmpty(), 10000);
    EXPECT_TRUE(dialogs.asked.first().contains(QStringLiteral("operation2.toml")));
    // The scripted yes reloads the file, so the document now holds the outside text.
    EXPECT_EQ(window.document()->text({1, 2}), changed);
    // Saving after that writes nothing over it.
    EXPECT_TRUE(window.save());
    // Saving afterwards leaves that file exactly as it was written outside.
    EXPECT_EQ(readFile(op2), changed);
}

TEST_F(EditorEndToEnd, LiveWinRateIsTheSimulatorsOnTheBuiltData) {
    // An edit, then the estimate of 40 runs from seed 1.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, widgetPoint(600, 550));
    type(QStringLiteral("enemy.units.fleet2.ships"), QStringLiteral("60"));
    ASSERT_TRUE(window.lastRefusal().isEmpty()) << window.lastRefusal().toStdString();
    window.balance().setRuns(40);
    QSignalSpy done(&window.balance(), &BalanceRunner::finished);
    // Starts the estimate at once and waits up to two minutes for finished; the result is the
    // first argument of the last signal.
    window.runBalanceNow();
    ASSERT_TRUE(done.wait(120000));
    const BalanceResult r = done.last().first().value<BalanceResult>();
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_TRUE(window.save());

    const QString out = dir.path() + QStringLiteral("/game");
    ASSERT_EQ(runTool(QStringLiteral(QEL_DATA_TOOL_PATH), {QStringLiteral("build"), QString::fromStdString(src.string()), out}).code, 0);
    // The simulator runs with the same 40 runs and seed 1 on the built data, so every count must
    // match exactly.
    const ToolRun sim = runTool(QStringLiteral(QEL_SIM_PATH),
                            {QStringLiteral("--data"), out, QStringLiteral("--scenario"), QStringLiteral("1"),
                             QStringLiteral("--operation"), QStringLiteral("1"), QStringLiteral("--runs"),
                             QStringLiteral("40"), QStringLiteral("--seed"), QStringLiteral("1")});
    ASSERT_EQ(sim.code, 0) << sim.err.toStdString();
    const QJsonObject j = QJsonDocument::fromJson(sim.out).object();
    EXPECT_EQ(r.summary["runs"].get<int>(), 40);
    EXPECT_EQ(r.summary["ownWins"].get<int>(), j[QStringLiteral("ownWins")].toInt());
    EXPECT_EQ(r.summary["enemyWins"].get<int>(), j[QStringLiteral("enemyWins")].toInt());
    EXPECT_DOUBLE_EQ(r.summary["ownWinRate"].get<double>(), j[QStringLiteral("ownWinRate")].toDouble());
    // decidedBy is dumped to text and parsed as a QJsonArray, so both sides are compared as Qt
    // JSON arrays.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(r.summary["decidedBy"].dump())).array(),
              j[QStringLiteral("decidedBy")].toArray());
}

TEST_F(EditorEndToEnd, SweepVariesThePanelFieldChosenAsTheSimulatorDoes) {
    // A unit selected: the sweep varies its ships until a field --sweep knows is chosen.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, widgetPoint(600, 550));
    auto* button = window.findChild<QPushButton*>(QStringLiteral("sweepButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    // With a unit selected, the sweep varies its ships until another field is chosen; the tooltip
    // starts with the field's path.
    EXPECT_TRUE(button->toolTip().startsWith(QStringLiteral("enemy.units.fleet2.ships "))) << button->toolTip().toStdString();
    window.activateWindow();
    // Keyboard focus only moves once the window is active, so it is activated before the x field
    // takes focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QLineEdit* x = field(QStringLiteral("enemy.units.fleet2.x"));
    ASSERT_NE(x, nullptr);
    x->setFocus();
    // Focusing the x field makes it the field the sweep varies.
    EXPECT_TRUE(button->toolTip().startsWith(QStringLiteral("enemy.units.fleet2.x "))) << button->toolTip().toStdString();

    const int shown = x->text().toInt();
    // 80 runs spread over four values gives 20 runs per value; the simulator below is run with 20
    // runs per value to match.
    window.balance().setRuns(80);  // 20 runs per value
    std::vector<SweepPoint> points;
    QSignalSpy done(&window.balance(), &BalanceRunner::sweepFinished);
    QObject::connect(&window.balance(), &BalanceRunner::sweepFinished, &window, [&](const std::vector<SweepPoint>& p) { points = p; });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(done.wait(240000));
    ASSERT_GE(points.size(), 3u);
    // The step is the gap between the first two points, and it is passed back to the simulator's
    // sweep range.
    const int step = static_cast<int>(points[1].value - points[0].value);
    EXPECT_LE(points.front().value, shown);
    // The swept range must include the value the field showed.
    EXPECT_GE(points.back().value, shown);

    // Every point is the simulator's sweep of the same key on the built data.
    const QString out = dir.path() + QStringLiteral("/game");
    ASSERT_EQ(runTool(QStringLiteral(QEL_DATA_TOOL_PATH), {QStringLiteral("build"), QString::fromStdString(src.string()), out}).code, 0);
    const ToolRun sim = runTool(
        QStringLiteral(QEL_SIM_PATH),
        {QStringLiteral("--data"), out, QStringLiteral("--scenario"), QStringLiteral("1"), QStringLiteral("--operation"),
         QStringLiteral("1"), QStringLiteral("--runs"), QStringLiteral("20"), QStringLiteral("--sweep"),
         QStringLiteral("enemy.units.fleet2.x=%1..%2/%3").arg(points.front().value).arg(points.back().value).arg(step)});
    ASSERT_EQ(sim.code, 0) << sim.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(sim.out).object()[QStringLiteral("values")].toArray();
    // The simulator must return one row per editor point, in the same order.
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QJsonObject row = rows[static_cast<qsizetype>(i)].toObject();
        ASSERT_TRUE(points[i].refused.isEmpty()) << points[i].refused.toStdString();
        EXPECT_EQ(points[i].value, row[QStringLiteral("value")].toInt());
        EXPECT_EQ(points[i].summary["ownWins"].get<int>(), row[QStringLiteral("ownWins")].toInt()) << points[i].value;
        EXPECT_EQ(points[i].summary["enemyWins"].get<int>(), row[QStringLiteral("enemyWins")].toInt()) << points[i].value;
    }
}

int main(int argc, char** argv) {
    // The offscreen platform is set before QApplication is constructed, because Qt chooses its
    // platform at that point.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The fonts as the editor's main sets them (the map asks for the game's font names).
    qel::platform::installGameFonts(false);
    ::testing::InitGoogleTest(&argc, argv);
    // The tests run inside the QApplication created above, which every widget needs.
    return RUN_ALL_TESTS();
}
