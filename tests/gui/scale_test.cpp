// The window scale and the game's bold labels. The Scale suite runs twice:
// at x1 and, through a second test run with QT_SCALE_FACTOR=2, at x2; both
// runs play the same battle and must reach the headless run's state hash.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <filesystem>

#include "widget_lookup.h"
#include "app/MainWindow.h"
#include "app/WindowScale.h"
#include "platform/Canvas.h"
#include "platform/Fonts.h"
#include "platform/Platform.h"
#include "sim/HeadlessHost.h"
#include "sim/Simulation.h"
#include "sim/StateHash.h"
#include "view/MapView.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

int expectedScale() {
    const QByteArray f = qgetenv("QT_SCALE_FACTOR");
    return f.isEmpty() ? 1 : f.toInt();
}

// Background pixels that the outside cannot reach: the counters of a glyph.
int enclosedPixels(const QImage& img) {
    const int w = img.width(), h = img.height();
    std::vector<char> seen(static_cast<size_t>(w * h), 0);
    std::vector<QPoint> todo{{0, 0}};
    auto bg = [&](int x, int y) { return qRed(img.pixel(x, y)) < 128; };
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h) continue;
        char& s = seen[static_cast<size_t>(p.y() * w + p.x())];
        if (s || !bg(p.x(), p.y())) continue;
        s = 1;
        todo.insert(todo.end(),
                    {{p.x() + 1, p.y()}, {p.x() - 1, p.y()}, {p.x(), p.y() + 1}, {p.x(), p.y() - 1}});
    }
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bg(x, y) && !seen[static_cast<size_t>(y * w + x)]) ++n;
    return n;
}

}  // namespace

TEST(Scale, LargestFittingScaleForScreens) {
    const struct {
        QSize screen;
        int scale;
    } cases[] = {{{800, 600}, 1},   {{1366, 768}, 1},  {{1920, 1040}, 1}, {{1920, 1080}, 2},
                 {{2560, 1400}, 2}, {{2560, 1600}, 3}, {{3840, 2100}, 3}, {{100, 100}, 1}};
    for (const auto& c : cases) EXPECT_EQ(scale::largestFitting(c.screen), c.scale) << c.screen.width();
}

// The scale asked for is taken when it fits the screen, else the largest that
// fits, with a notice naming both.
TEST(Scale, ChosenScaleFitsTheScreenOrIsSaidWhyNot) {
    const struct {
        int asked;
        QSize screen;
        int scale;
        bool notice;
    } cases[] = {
        {0, {1920, 1200}, 2, false}, {2, {1920, 1200}, 2, false}, {3, {1920, 1200}, 2, true},
        {2, {1280, 1024}, 1, true},  {1, {1280, 1024}, 1, false}, {0, {1280, 1024}, 1, false},
        {3, {3840, 2160}, 3, false}, {2, {800, 600}, 1, true},
    };
    for (const auto& c : cases) {
        QString notice;
        EXPECT_EQ(scale::chooseScale(c.asked, c.screen, &notice), c.scale) << c.asked << " " << c.screen.width();
        EXPECT_EQ(!notice.isEmpty(), c.notice) << c.asked << " " << c.screen.width();
        if (c.notice) EXPECT_TRUE(notice.contains(QStringLiteral("×%1").arg(c.scale)));
    }
}

// A restored corner is moved onto the screen's available area so that the
// whole window is on it.
TEST(Scale, RestoredPositionKeepsTheWholeWindowOnTheScreen) {
    const QRect screen(0, 0, 1920, 1160);       // a 1920x1200 screen less a panel
    const QRect second(1920, 0, 1280, 1024);    // a second screen on its right
    const QSize x1(640, 544), x2(1280, 1048);   // the window with its frame
    const struct {
        QPoint wanted;
        QSize size;
        QRect area;
        QPoint placed;
    } cases[] = {
        {{100, 100}, x1, screen, {100, 100}},      // fits: left alone
        {{1278, 1040}, x2, screen, {640, 112}},    // an x1 corner doubled: moved in
        {{-50, -20}, x1, screen, {0, 0}},          // above and left of the screen
        {{2000, 600}, x2, second, {1920, 0}},      // larger than the area: its corner on it
        {{3000, 500}, x1, second, {2560, 480}},
    };
    for (const auto& c : cases) {
        const QPoint p = scale::clampToArea(c.wanted, c.size, c.area);
        EXPECT_EQ(p, c.placed) << c.wanted.x() << "," << c.wanted.y();
        if (c.size.width() <= c.area.width() && c.size.height() <= c.area.height())
            EXPECT_TRUE(c.area.contains(QRect(p, c.size)));
    }
}

// The window placed from the settings lands whole on the screen it is shown on.
TEST(Scale, WindowOpensOnTheScreenFromAnyStoredCorner) {
    QTemporaryDir tmp, game;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tmp.path());
    fs::copy(QEL_TEST_DATA_DIR "/sample", game.path().toStdString(), fs::copy_options::recursive);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QPoint stored : {QPoint(5000, 5000), QPoint(-300, 40), QPoint(20, 30)}) {
        QSettings(QSettings::IniFormat, QSettings::UserScope, "qelvarin", "qelvarin")
            .setValue("window/position", stored);
        MainWindow form(game.path().toStdString());
        scale::restorePosition(form);
        const QRect placed(form.pos(), form.size());
        EXPECT_GE(placed.left(), area.left()) << stored.x();
        EXPECT_GE(placed.top(), area.top()) << stored.x();
        if (placed.width() <= area.width()) EXPECT_LE(placed.right(), area.right()) << stored.x();
        if (placed.height() <= area.height()) EXPECT_LE(placed.bottom(), area.bottom()) << stored.x();
    }
}

TEST(Scale, SavedChoiceAndPositionLiveInTheDesktopSettings) {
    QTemporaryDir tmp;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tmp.path());
    EXPECT_FALSE(scale::savedScale());
    scale::saveScale(2);
    EXPECT_EQ(scale::savedScale(), 2);
    scale::saveScale(7);  // never stored
    EXPECT_EQ(scale::savedScale(), 2);
    for (const char* bad : {"0", "4", "-1", "two", ""}) {
        QSettings(QSettings::IniFormat, QSettings::UserScope, "qelvarin", "qelvarin")
            .setValue("window/scale", bad);
        EXPECT_FALSE(scale::savedScale()) << bad;
    }
    EXPECT_TRUE(QFileInfo(tmp.path() + "/qelvarin/qelvarin.ini").isFile());
    const char* argsOk[] = {"qelvarin", "--scale", "3"};
    const char* argsEq[] = {"qelvarin", "--scale=2"};
    const char* argsBad[] = {"qelvarin", "--scale", "5"};
    const char* argsNone[] = {"qelvarin", "--data", "x"};
    EXPECT_EQ(scale::scaleOption(3, const_cast<char**>(argsOk)), 3);
    EXPECT_EQ(scale::scaleOption(2, const_cast<char**>(argsEq)), 2);
    EXPECT_EQ(scale::scaleOption(3, const_cast<char**>(argsBad)), -1);
    EXPECT_EQ(scale::scaleOption(3, const_cast<char**>(argsNone)), 0);
}

// The window is the scale times its size, the map is drawn pixel for pixel
// (every game pixel a uniform block), and the battle is the headless one.
TEST(Scale, WindowIsScaledCrispAndPlaysTheSameBattle) {
    const int s = expectedScale();
    QTemporaryDir tmp;
    fs::copy(QEL_TEST_DATA_DIR "/sample", tmp.path().toStdString(), fs::copy_options::recursive);
    auto old = platform::setModalHook([](QDialog&) { return 1; });
    MainWindow form(tmp.path().toStdString());
    form.show();
    ASSERT_TRUE(form.startOperation(1, 1));
    form.battle().timer().setEnabled(false);
    EXPECT_EQ(form.devicePixelRatio(), s);
    EXPECT_EQ(form.centralWidget()->size(), QSize(640, 480));
    const QPixmap shot = form.centralWidget()->grab();
    EXPECT_EQ(shot.size(), QSize(640 * s, 480 * s));

    GameState& g = form.game();
    HeadlessHost host;
    host.clock = 0;
    auto headless = std::make_unique<GameState>(g);
    for (int t = 0; t < 600; ++t) {
        form.battle().tick();
        SimulationTick(*headless, host);
    }
    EXPECT_EQ(stateHash(g), stateHash(*headless));

    const QImage map = test::child<QWidget>(form, "mapView")->grab().toImage();
    ASSERT_EQ(map.size(), test::child<QWidget>(form, "mapView")->size() * s);
    int blocks = 0, uniform = 0;
    for (int y = 0; y + s <= map.height(); y += s)
        for (int x = 0; x + s <= map.width(); x += s) {
            ++blocks;
            bool same = true;
            for (int dy = 0; dy < s; ++dy)
                for (int dx = 0; dx < s; ++dx) same = same && map.pixel(x + dx, y + dy) == map.pixel(x, y);
            uniform += same;
        }
    EXPECT_EQ(uniform, blocks);
    platform::setModalHook(old);
}

// The window draws its map frame by frame (only what the last frame covered
// is put back): after a battle's worth of frames with shots, marks and moving
// dots, a redraw of the map is the picture drawn from scratch.
TEST(Scale, BattleMapFramesLeaveNothingBehind) {
    QTemporaryDir tmp;
    fs::copy(QEL_TEST_DATA_DIR "/sample", tmp.path().toStdString(), fs::copy_options::recursive);
    auto old = platform::setModalHook([](QDialog&) { return 1; });
    MainWindow form(tmp.path().toStdString());
    form.show();
    ASSERT_TRUE(form.startOperation(1, 1));
    form.battle().timer().setEnabled(false);
    GameState& g = form.game();
    view::BitmapStore& store = form.store();
    view::BitmapStore fresh;
    fresh.colors = store.colors;
    fresh.spaceTones = store.spaceTones;
    fresh.shadeRamps = store.shadeRamps;
    for (int round = 0; round < 4; ++round) {
        for (int t = 0; t < 150; ++t) form.battle().tick();
        fresh.image(view::Image::Map) = QImage(store.image(view::Image::Map).size(), QImage::Format_RGB32);
        view::drawTerrain(g, fresh);
        view::drawShips(g, fresh);
        view::drawBatteries(g, fresh, {}, {}, false);
        form.battle().redrawMapAndRadar();
        EXPECT_EQ(store.image(view::Image::Map), fresh.image(view::Image::Map)) << "round " << round;
    }
    platform::setModalHook(old);
}

// The bold 12-pixel labels of the map and radar ("B1", durability zeros) are
// drawn with a face that has a real bold weight, and their counters stay open.
TEST(Fonts, BoldLabelsUseARealBoldFaceWithOpenCounters) {
    const QFont bold = platform::gameFont(12, true);
    EXPECT_EQ(QFontInfo(bold).family(), platform::gameGothicFamily());
    EXPECT_TRUE(QFontInfo(bold).bold());
    // A face of its own, not one emboldened by Qt (IPA Gothic has none).
    EXPECT_TRUE(QFontDatabase::styles(QFontInfo(bold).family()).contains(QStringLiteral("Bold")));
    for (const auto& [text, holes] : {std::pair{"0", 1}, std::pair{"B", 2}, std::pair{"8", 2}}) {
        QImage img(24, 24, QImage::Format_RGB32);
        img.fill(Qt::black);
        {
            platform::Canvas c(img);
            c.setFont(bold);
            c.setTextColour(0xFFFFFFFFu);
            c.clearBrush();
            c.textOut(6, 4, QString::fromLatin1(text));
        }
        // Each counter is at least two pixels: one-pixel gaps are what a
        // smeared, synthesised bold leaves.
        EXPECT_GE(enclosedPixels(img), 2 * holes) << text;
    }
}
