// The title scene: layout, the caption bitmaps and their overlay, the menu's
// highlight under the mouse, the camera's timer, keys, cursor and errors.
#include "view/Title.h"
#include "widget_lookup.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "app/MainWindow.h"
#include "flow/Camera.h"
#include "sim/Blink.h"
#include "ui/Widgets.h"
#include "view/View3D.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

struct Title {
    Title() : form(std::make_unique<MainWindow>(fs::path(tmp.path().toStdString()))) {}
    GameState& g() { return form->game(); }
    QImage& bitmap(view::Image i) { return form->store().image(i); }
    // Steps sceneTimer until the camera stands still.
    void arrive() {
        for (int i = 0; i < 40 && !cameraStill(g().camera); ++i) form->title().step();
        form->title().step();
    }
    void showActive() {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    int countColour(QWidget* w, QRgb colour) {
        const QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) | 0xFF000000u) == colour;
        return n;
    }
    QTemporaryDir tmp;
    std::unique_ptr<MainWindow> form;
};

constexpr QRgb kAqua = 0xFF00FFFFu, kBlue = 0xFF0000FFu;

}  // namespace

TEST(TitleScene, LayoutCentresTheViewWithTextAndMenuBelow) {
    Title t;
    ASSERT_EQ(t.form->centralWidget()->size(), QSize(640, 480));
    EXPECT_EQ(test::child<QWidget>(*t.form, "sceneView")->geometry(), QRect(210, 97, 220, 220));
    EXPECT_EQ(test::child<QPlainTextEdit>(*t.form, "scriptText")->y(), 333);
    EXPECT_EQ(test::child<QFrame>(*t.form, "titleMenu")->y(), 333);
    EXPECT_EQ(test::child<QPlainTextEdit>(*t.form, "scriptText")->x(), (640 - test::child<QPlainTextEdit>(*t.form, "scriptText")->width()) / 2);
    EXPECT_EQ(test::child<QFrame>(*t.form, "titleMenu")->x(), (640 - test::child<QFrame>(*t.form, "titleMenu")->width()) / 2);
    EXPECT_EQ(test::child<QFrame>(*t.form, "sceneScreen")->geometry(), QRect(0, 0, 640, 480));
    // A resize lays it out again; the client never gets smaller than 364 x 480.
    t.form->centralWidget()->resize(800, 600);
    t.form->layoutScreens();
    EXPECT_EQ(test::child<QWidget>(*t.form, "sceneView")->pos(), QPoint(290, 157));
    EXPECT_EQ(test::child<QFrame>(*t.form, "titleMenu")->pos(), QPoint((800 - 97) / 2, 157 + 236));
    EXPECT_EQ(t.form->centralWidget()->minimumSize(), QSize(364, 480));
}

TEST(TitleScene, CaptionBitmapsHoldTheRampLettersAndTheirMask) {
    Title t;
    t.form->title().drawCaption();
    const QImage& text = t.bitmap(view::Image::TitleText);
    const QImage& mask = t.bitmap(view::Image::TitleMask);
    const auto& ramp = t.form->store().shadeRamps[3];
    EXPECT_EQ(ramp[18] | 0xFF000000u, qRgb(0, 191, 255));
    EXPECT_EQ(ramp[0] | 0xFF000000u, qRgb(0, 53, 108));
    int letters = 0, leftmost = 220;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 220; ++x) {
            const QRgb m = mask.pixel(x, y), c = text.pixel(x, y);
            if (m == view::kWhite) {
                ASSERT_EQ(c, view::kBlack) << x << "," << y;
                continue;
            }
            ASSERT_EQ(m, view::kBlack) << x << "," << y;
            // Two rows per step of the ramp, brightest at the top.
            ASSERT_EQ(c, ramp[static_cast<size_t>(std::max(18 - y / 2, 0))] | 0xFF000000u) << x << "," << y;
            ++letters;
            leftmost = std::min(leftmost, x);
        }
    EXPECT_GT(letters, 400);
    EXPECT_GE(leftmost, 10);  // written from x = 10
    EXPECT_EQ(mask.pixel(0, 0), view::kWhite);
    EXPECT_EQ(text.pixel(219, 39), view::kBlack);
}

TEST(TitleScene, TitleStateLaysTheCaptionOverTheStars) {
    Title t;
    t.form->title().drawCaption();
    GameState& g = t.g();
    g.camera = Camera{};
    g.camera.distance = g.camera.targetDistance = 160.0;
    g.camera.turn = 0.7;
    g.camera.viewMode = 1;
    EXPECT_EQ(view::draw3DView(g, t.form->store()), view::View3DMenu::Hidden);
    const QImage stars = t.bitmap(view::Image::Scene).copy();
    int starPixels = 0;
    for (int y = 0; y < 220; ++y)
        for (int x = 0; x < 220; ++x) starPixels += stars.pixel(x, y) != view::kBlack;
    EXPECT_GT(starPixels, 200);
    g.camera.viewMode = 0;
    EXPECT_EQ(view::draw3DView(g, t.form->store()), view::View3DMenu::Title);
    const QImage& over = t.bitmap(view::Image::Scene);
    for (int y = 0; y < 220; ++y)
        for (int x = 0; x < 220; ++x) {
            const bool letter = y >= 90 && y < 130 && t.bitmap(view::Image::TitleMask).pixel(x, y - 90) == view::kBlack;
            ASSERT_EQ(over.pixel(x, y), letter ? t.bitmap(view::Image::TitleText).pixel(x, y - 90) : stars.pixel(x, y))
                << x << "," << y;
        }
    // Not exactly at 160: no caption.
    g.camera.distance = 159.0;
    EXPECT_EQ(view::draw3DView(g, t.form->store()), view::View3DMenu::Hidden);
    // The blank view stays black and leaves the menu as it is.
    g.camera.viewMode = 255;
    EXPECT_EQ(view::draw3DView(g, t.form->store()), view::View3DMenu::Unchanged);
    EXPECT_EQ(t.bitmap(view::Image::Scene).pixel(110, 110), view::kBlack);
}

TEST(TitleScene, HoveredMenuItemTurnsAquaAndBackToBlue) {
    Title t;
    t.showActive();
    QPoint mouse(-100, -100);
    t.form->title().setCursorSource([&mouse] { return mouse; });
    t.arrive();
    ASSERT_TRUE(test::child<QFrame>(*t.form, "titleMenu")->isVisible());
    EXPECT_EQ(t.countColour(test::child<QFrame>(*t.form, "titleMenu"), kAqua), 0);
    EXPECT_GT(t.countColour(test::child<QFrame>(*t.form, "titleMenu"), kBlue), 100);
    mouse = test::child<QLabel>(*t.form, "newGameItem")->mapToGlobal(test::child<QLabel>(*t.form, "newGameItem")->rect().center());
    t.form->title().step();
    const int aqua = t.countColour(test::child<QFrame>(*t.form, "titleMenu"), kAqua);
    EXPECT_GT(aqua, 100);  // the frame and the letters of "新規ゲーム"
    // Only the first item: "ロード" stays blue.
    EXPECT_EQ(t.countColour(test::child<QFrame>(*t.form, "loadFrame"), kAqua), 0);
    EXPECT_GT(t.countColour(test::child<QFrame>(*t.form, "loadFrame"), kBlue), 200);
    // On the label's edge is not inside it.
    mouse = test::child<QLabel>(*t.form, "newGameItem")->mapToGlobal(QPoint(0, 5));
    t.form->title().step();
    EXPECT_EQ(t.countColour(test::child<QFrame>(*t.form, "titleMenu"), kAqua), 0);
    mouse = test::child<QLabel>(*t.form, "loadItem")->mapToGlobal(test::child<QLabel>(*t.form, "loadItem")->rect().center());
    t.form->title().step();
    EXPECT_GT(t.countColour(test::child<QFrame>(*t.form, "loadFrame"), kAqua), 200);
    EXPECT_EQ(t.countColour(test::child<QFrame>(*t.form, "newGameFrame"), kAqua), 0);
    EXPECT_GT(t.countColour(test::child<QFrame>(*t.form, "newGameFrame"), kBlue), 200);
    // Leaving the title clears the highlight.
    t.form->clear3DView();
    EXPECT_FALSE(test::child<QFrame>(*t.form, "titleMenu")->isVisible());
    EXPECT_EQ(t.countColour(test::child<QFrame>(*t.form, "loadFrame"), kAqua), 0);
}

TEST(TitleScene, MenuAppearsOnlyOnTheTitleOfNoGame) {
    Title t;
    t.showActive();
    t.arrive();
    EXPECT_TRUE(test::child<QFrame>(*t.form, "titleMenu")->isVisible());
    EXPECT_TRUE(test::child<QPlainTextEdit>(*t.form, "scriptText")->isVisible());
    // During a campaign the title state shows the caption but never the menu.
    t.g().gameMode = kModeStory;
    t.form->setScene(t.form->game(), 3);
    t.g().camera.distance = 100;
    t.form->title().step();
    EXPECT_FALSE(test::child<QFrame>(*t.form, "titleMenu")->isVisible());
    t.form->setScene(t.form->game(), 255);
    t.arrive();
    EXPECT_EQ(t.g().camera.distance, 160.0);
    EXPECT_FALSE(test::child<QFrame>(*t.form, "titleMenu")->isVisible());
    // The blank view keeps the menu as it was.
    t.g().gameMode = kModeTitle;
    t.form->setScene(t.form->game(), 255);
    t.arrive();
    ASSERT_TRUE(test::child<QFrame>(*t.form, "titleMenu")->isVisible());
    t.form->setScene(t.form->game(), 254);
    t.form->title().step();
    EXPECT_TRUE(test::child<QFrame>(*t.form, "titleMenu")->isVisible());
    EXPECT_EQ(t.bitmap(view::Image::Scene).pixel(110, 110), view::kBlack);
}

TEST(TitleScene, MovingScenesRunTheTimerAndTheTextReturnsOnArrival) {
    Title t;
    t.showActive();
    t.arrive();
    for (int scene : {1, 2, 3}) {
        t.form->stopViewTimer();
        t.form->setScene(t.form->game(), scene);
        EXPECT_TRUE(t.form->title().timer().running()) << scene;
        EXPECT_EQ(t.form->title().timer().interval(), 40);
        t.form->title().step();
        t.form->title().step();
        EXPECT_FALSE(test::child<QPlainTextEdit>(*t.form, "scriptText")->isVisible()) << scene;  // hidden while moving
        t.arrive();
        EXPECT_TRUE(test::child<QPlainTextEdit>(*t.form, "scriptText")->isVisible()) << scene;
    }
    t.form->stopViewTimer();
    EXPECT_FALSE(t.form->title().timer().running());
    EXPECT_EQ(t.form->title().timer().interval(), 0);
}

TEST(TitleScene, KeypadEventsTurnTheCamera) {
    Title t;
    t.arrive();
    Camera& c = t.g().camera;
    c.turn = c.tilt = 1.0;
    QTest::keyPress(t.form.get(), Qt::Key_7, Qt::KeypadModifier);
    EXPECT_TRUE(t.form->title().keys().keypad(7));
    t.form->title().step();
    EXPECT_NEAR(c.turn, 1.0 + kTurnStep, 1e-12);
    EXPECT_NEAR(c.tilt, 1.0 - kTurnStep, 1e-12);
    // With Num Lock off the keypad sends Home; Shift doubles the step.
    QTest::keyRelease(t.form.get(), Qt::Key_7, Qt::KeypadModifier);
    QTest::keyPress(t.form.get(), Qt::Key_Shift);
    QTest::keyPress(t.form.get(), Qt::Key_PageDown, Qt::KeypadModifier | Qt::ShiftModifier);
    EXPECT_FALSE(t.form->title().keys().keypad(7));
    EXPECT_TRUE(t.form->title().keys().keypad(3));
    c.turn = c.tilt = 1.0;
    t.form->title().step();
    EXPECT_NEAR(c.turn, 1.0 - kFastTurnStep, 1e-12);
    EXPECT_NEAR(c.tilt, 1.0 + kFastTurnStep, 1e-12);
    QTest::keyRelease(t.form.get(), Qt::Key_PageDown, Qt::KeypadModifier | Qt::ShiftModifier);
    QTest::keyRelease(t.form.get(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_FALSE(t.form->title().keys().shift());
    // The 7 of the main keyboard is no camera key.
    QTest::keyPress(t.form.get(), Qt::Key_7);
    EXPECT_FALSE(t.form->title().keys().keypad(7));
    QTest::keyRelease(t.form.get(), Qt::Key_7);
    // Held keys are let go when the application loses the keyboard.
    QTest::keyPress(t.form.get(), Qt::Key_8, Qt::KeypadModifier);
    t.form->applicationDeactivated();
    EXPECT_FALSE(t.form->title().keys().keypad(8));
}

TEST(TitleScene, DeactivationHoldsTheViewTimerAndActivationGivesItBack) {
    Title t;
    ASSERT_TRUE(t.form->title().timer().running());
    t.form->applicationDeactivated();
    EXPECT_FALSE(t.form->title().timer().running());
    t.form->applicationActivated();
    EXPECT_TRUE(t.form->title().timer().running());
    EXPECT_EQ(t.form->title().timer().interval(), 40);
    // A stopped view stays stopped; an activation without a hold changes nothing.
    t.form->stopViewTimer();
    t.form->applicationDeactivated();
    t.form->applicationActivated();
    EXPECT_FALSE(t.form->title().timer().running());
    t.form->startViewTimer();
    t.form->applicationActivated();
    EXPECT_TRUE(t.form->title().timer().running());
}

TEST(TitleScene, ClickCursorOnlyWhileClickableAndStill) {
    Title t;
    t.arrive();
    t.form->title().step();
    EXPECT_EQ(test::child<QFrame>(*t.form, "sceneScreen")->cursor().shape(), Qt::ArrowCursor);
    t.form->title().setClickable(true);
    t.form->title().step();
    EXPECT_EQ(test::child<QFrame>(*t.form, "sceneScreen")->cursor().shape(), Qt::BitmapCursor);
    EXPECT_FALSE(test::child<QFrame>(*t.form, "sceneScreen")->cursor().pixmap().isNull());
    t.form->setScene(t.form->game(), 3);
    t.g().camera.distance = 100;
    t.form->title().step();
    EXPECT_EQ(test::child<QFrame>(*t.form, "sceneScreen")->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(view::gameCursor(255).pixmap().isNull());
    EXPECT_EQ(view::gameCursor(255).hotSpot(), QPoint(8, 8));
}

TEST(TitleScene, DrawingErrorStopsOnlyTheViewAndIsReportedOnce) {
    Title t;
    t.form->battle().timer().setInterval(101);
    t.form->battle().timer().setEnabled(true);
    int calls = 0;
    t.form->title().setDrawer([&calls](GameState&, view::BitmapStore&) -> view::View3DMenu {
        ++calls;
        throw std::runtime_error("broken picture");
    });
    t.form->title().step();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(t.form->title().timer().running());
    EXPECT_TRUE(t.form->battle().timer().running());
    EXPECT_EQ(t.form->battle().timer().interval(), 101);
    EXPECT_EQ(t.form->windowTitle(), QStringLiteral("Error"));
    // A scene starts the view again; a second failure is not reported again.
    t.form->setWindowCaption(QString());
    t.form->setScene(t.form->game(), 255);
    t.form->title().step();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(t.form->title().timer().running());
    EXPECT_EQ(t.form->windowTitle(), QStringLiteral("Qelvarin "));
    t.form->battle().timer().setEnabled(false);
}

TEST(TitleScene, TimerStepAdvancesTheBlinkBeforeEachDrawing) {
    Title t;
    std::vector<int> seen;
    t.form->title().setDrawer([&seen](GameState& g, view::BitmapStore&) -> view::View3DMenu {
        seen.push_back(g.blinkPhase);
        return view::View3DMenu::Unchanged;
    });
    t.g().blinkPhase = 11;
    for (int i = 0; i < 5; ++i) t.form->title().step();
    EXPECT_EQ(seen, (std::vector<int>{12, 13, 0, 1, 2}));
}

TEST(TitleScene, LeavingTheTitleClearsTheView) {
    Title t;
    t.arrive();
    auto lit = [&t] {
        int n = 0;
        for (int y = 0; y < 220; ++y)
            for (int x = 0; x < 220; ++x) n += t.bitmap(view::Image::Scene).pixel(x, y) != view::kBlack;
        return n;
    };
    ASSERT_GT(lit(), 500);  // stars and the caption
    t.form->hideScreen(Screen::Scene);
    EXPECT_EQ(lit(), 0);
    EXPECT_FALSE(test::child<QFrame>(*t.form, "titleMenu")->isVisibleTo(test::child<QFrame>(*t.form, "sceneScreen")));
    t.form->showScreen(Screen::Scene);
    EXPECT_FALSE(test::child<QFrame>(*t.form, "titleMenu")->isVisibleTo(test::child<QFrame>(*t.form, "sceneScreen")));  // until the view shows the title state
    t.form->title().step();
    EXPECT_TRUE(test::child<QFrame>(*t.form, "titleMenu")->isVisibleTo(test::child<QFrame>(*t.form, "sceneScreen")));
}

TEST(TitleScene, WindowCaptionAndNumbers) {
    Title t;
    EXPECT_EQ(t.form->windowTitle(), QStringLiteral("Qelvarin "));
    t.form->setWindowCaption(QStringLiteral("X"));
    EXPECT_EQ(t.form->windowTitle(), QStringLiteral("Qelvarin   X"));
    t.form->setWindowCaption(QStringLiteral("［銀河の戦い］"));
    EXPECT_EQ(t.form->windowTitle(), QStringLiteral("Qelvarin   ［銀河の戦い］"));
    t.form->setWindowCaption(QString());
    EXPECT_EQ(t.form->windowTitle(), QStringLiteral("Qelvarin "));
    struct Case {
        const char* text;
        int value;
    };
    for (const Case& c :
         {Case{"7", 7}, {"a", 0}, {"", 0}, {" 12 ", 12}, {"-3", -3}, {"1x", 0}, {"99999999999", 0}}) {
        EXPECT_EQ(view::textToNumber(QString::fromUtf8(c.text)), c.value) << c.text;
    }
}

TEST(TitleScene, StarMapShowsGridUnitsAndBlinkingOperation) {
    Title t;
    GameState& g = t.g();
    view::BitmapStore& pal = t.form->store();
    const QImage& img = t.bitmap(view::Image::Scene);
    auto count = [&img](QRgb colour, QRect area = QRect(0, 0, 220, 220)) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) n += img.pixel(x, y) == colour;
        return n;
    };
    g.starField.fill(Vec3{0, 0, -100});  // every star behind the middle
    g.camera = Camera{};
    g.camera.viewMode = 1;

    // At 50 the grid is the battlefield's 200-pixel square, centred, with the
    // units as the radar shows them on it.
    UnitRecord& fleet = g.unit(0, 0);
    fleet.inUse() = 1;
    fleet.shipCount() = 300;
    fleet.x() = 1000;
    fleet.y() = 1000;
    UnitRecord& battery = g.unit(1, 7);
    battery.inUse() = 1;
    battery.x() = 500;
    battery.y() = 1500;
    g.camera.distance = 50.0;
    view::draw3DView(g, pal);
    const QRgb grid = pal.colour(view::kRadarGrid);
    EXPECT_EQ(img.pixel(10, 10), grid);
    EXPECT_EQ(img.pixel(20, 150), grid);
    EXPECT_EQ(img.pixel(209, 200), grid);
    EXPECT_NE(img.pixel(9, 10), grid);
    EXPECT_NE(img.pixel(211, 10), grid);
    EXPECT_GT(count(pal.colour(view::kOwnUnit), QRect(100, 100, 21, 21)), 10);    // the fleet's triangle
    EXPECT_GT(count(view::kGrey, QRect(100, 100, 21, 21)), 20);                   // its box
    EXPECT_GT(count(pal.colour(view::kEnemyRange), QRect(55, 155, 11, 11)), 20);  // the battery at (60, 160)

    // Between 50 and 80 the grid is smaller and slides toward the operation.
    g.unit(0, 0).inUse() = 0;
    g.unit(1, 7).inUse() = 0;
    g.camera.distance = 65.0;
    view::draw3DView(g, pal);
    const int k10 = static_cast<int>(std::nearbyint(-100 * 50.0 / 65 + 110));
    EXPECT_EQ(img.pixel(k10, 110), grid);  // no operation: centred on the view
    EXPECT_EQ(count(pal.colour(view::kOwnUnit)), 0);

    // At 80 the operations are points; the current one blinks red in the title state.
    g.operationCount = 2;
    g.operation = 1;
    g.operationPoints[1] = {20, 0, 0};
    g.operationPoints[2] = {-20, 0, 0};
    g.camera.distance = 80.0;
    g.camera.viewMode = 0;
    g.blinkPhase = 0;
    const QRgb red = pal.colour(view::kEnemyUnit);
    std::vector<int> redPerStep;
    for (int i = 0; i < 14; ++i) {
        advanceStarMapBlink(g);  // the timer step's advance before each drawing
        view::draw3DView(g, pal);
        redPerStep.push_back(count(red));
        // Operation 2 at (82, 110), always silver and white.
        EXPECT_GT(count(view::kSilver, QRect(80, 108, 6, 6)) + count(view::kWhite, QRect(80, 108, 6, 6)), 0)
            << i;
        EXPECT_EQ(count(red, QRect(80, 108, 6, 6)), 0) << i;
        EXPECT_EQ(count(pal.colour(view::kRadarGrid)), 0);
    }
    // blinkPhase 1..6 red, 7..13 plain; then round again.
    EXPECT_GT(redPerStep[0], 4);
    EXPECT_GT(redPerStep[5], 4);
    EXPECT_EQ(redPerStep[6], 0);
    EXPECT_EQ(redPerStep[12], 0);
    EXPECT_GT(redPerStep[13], 4);  // blinkPhase 0 again
    // Without the title state the current operation does not blink.
    g.camera.viewMode = 1;
    view::draw3DView(g, pal);
    EXPECT_EQ(count(red), 0);
}

// A wrapped line of the script is broken into lines of even width: no word
// or two left alone on the last line, the text itself unchanged.
// Japanese line-breaking rules (kinsoku): no line starts with a closing
// mark, a full stop or comma or the long-vowel mark; none ends with an
// opening bracket. Qt's line breaker keeps them at every width that holds
// the longest run they keep together ("だ」ー。": four characters); the test
// pins that for the game's wrapping, plain and balanced.
namespace {
bool mayNotStartLine(QChar c) {
    return QStringLiteral("。、，．！？：；・ー」』）】〉》〕｝").contains(c);
}
bool mayNotEndLine(QChar c) {
    return QStringLiteral("「『（【〈《〔｛").contains(c);
}
}  // namespace

TEST(TitleScene, WrappedLinesKeepTheLineBreakingRules) {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QString texts[] = {
        QStringLiteral("あいうえおかきくけこ。さしすせそ「たちつてと」なにぬねの（はひふへほ）まみむめもー。やゆよ、らりるれろ"),
        QStringLiteral("ミレイユ「攻は攻撃、停は攻撃をやめて艦艇を修理します。直は直接指揮、委は指揮の委任です」"),
        QStringLiteral("コンピューターが指揮する艦隊は、いちばん近い敵と戦う「はずだ」ー。"),
    };
    for (const QString& text : texts)
        for (int width = 48; width <= 400; width += 2) {
            SCOPED_TRACE(text.toStdString() + " at " + std::to_string(width));
            for (const QStringList& lines : {ui::wrappedLines(text, font, width), ui::balancedLines(text, font, width)}) {
                ASSERT_EQ(lines.join(QString()), text);
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    const QString& line = lines[i];
                    if (line.size() > 1) {
                        EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), width) << line.toStdString();
                    }
                    if (i > 0) {
                        EXPECT_FALSE(mayNotStartLine(line.front())) << line.toStdString();
                    }
                    if (i + 1 < lines.size()) {
                        EXPECT_FALSE(mayNotEndLine(line.back())) << line.toStdString();
                    }
                }
            }
        }
}

TEST(TitleScene, WrappedScriptLinesAreBalanced) {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(12);
    const int width = 390;
    const QString texts[] = {
        QStringLiteral("ミレイユ「攻は攻撃、停は攻撃をやめて艦艇を修理します。直は直接指揮、委は指揮の委任です」"),
        QStringLiteral("作戦目標：砲台２（補給基地）の破壊、または敵艦隊の全滅。自軍の旗艦艦隊を失えば作戦は失敗となる。"),
        QStringLiteral("ザハル「小惑星帯の中では艦隊は思うように動けん。帯の切れ目を抜けることだ」"),
        QStringLiteral("短い一行。"),
    };
    const QFontMetrics metrics(font);
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QStringList full = ui::wrappedLines(text, font, width);
        const QStringList even = ui::balancedLines(text, font, width);
        EXPECT_EQ(even.join(QString()), text);
        EXPECT_EQ(even.size(), full.size());
        int widest = 0, narrowest = width;
        for (const QString& line : even) {
            widest = std::max(widest, metrics.horizontalAdvance(line.trimmed()));
            narrowest = std::min(narrowest, metrics.horizontalAdvance(line.trimmed()));
        }
        EXPECT_LE(widest, width);
        // Even lines: the shortest within three characters of the longest.
        if (even.size() > 1) EXPECT_LE(widest - narrowest, 3 * metrics.horizontalAdvance(QChar(u'國')));
    }
    // In the window: the box shows the balanced lines, the script's text stays as written.
    QTemporaryDir tmp;
    MainWindow form(tmp.path().toStdString());
    form.title().setText(texts[0]);
    EXPECT_EQ(form.title().text(), texts[0]);
    const QString shown = test::child<QPlainTextEdit>(form.title(), "scriptText")->toPlainText();
    EXPECT_EQ(shown.count(QChar(QChar::LineSeparator)) + shown.count(QLatin1Char('\n')), 1) << shown.toStdString();
}
