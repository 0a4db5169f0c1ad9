// The information panel: durability charts, strength page, victory texts,
// ability bars and unit icons.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTemporaryDir>
#include <filesystem>

#include "app/MainWindow.h"
#include "platform/Platform.h"
#include "ui/InfoPanel.h"
#include "view/GameText.h"
#include "view/Icons.h"
#include "widget_lookup.h"

using namespace qel;
namespace fs = std::filesystem;

namespace {

void fleet(GameState& g, int side, int slot, int ships, int durability) {
    UnitRecord& u = g.unit(side, slot);
    u.inUse() = 1;
    u.shipCount() = static_cast<std::int16_t>(ships);
    for (int k = 1; k <= ships; ++k) u.shipAt(k).durability() = static_cast<std::int16_t>(durability);
}

int columnsWithGreen(const QImage& img, int row) {
    int n = 0;
    for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, row) | 0xFF000000u) == qRgb(0, 128, 0);
    return n;
}

int barHeight(const QImage& img, int x, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y) n += (img.pixel(x, y) | 0xFF000000u) == colour;
    return n;
}

}  // namespace

TEST(InfoPanel, ChartScaleIsSharedAndCapped) {
    GameState g;
    g.initialFleetShips = {300, 150};
    EXPECT_DOUBLE_EQ(ui::durabilityStep(g, 313), 295.0 / 300);
    g.initialFleetShips = {100, 50};
    // At 100 and 50 ships the step would exceed one pixel per ship, so it is capped at 1.0. Both
    // cases show that the larger initial fleet sets the step shared by both sides.
    EXPECT_DOUBLE_EQ(ui::durabilityStep(g, 313), 1.0);
    g.initialFleetShips = {0, 0};
    EXPECT_DOUBLE_EQ(ui::durabilityStep(g, 313), 1.0);  // nothing to chart: no division by zero
}

TEST(InfoPanel, ChartColumnsBarsAndFleetGaps) {
    GameState g;
    fleet(g, 0, 0, 3, 80);   // 3 ships: still 10 pixels before the next fleet
    // Zero durability means the fleet gets no green columns at all, yet it still takes its
    // horizontal place in the chart.
    fleet(g, 0, 1, 2, 0);    // durability 0: places but no bars
    fleet(g, 0, 2, 1, 160);  // a full bar
    QImage img(313, 34, QImage::Format_RGB32);
    // A step of 1.0 gives one column per ship, so fleet 0's three ships take x = 3, 4 and 5 and
    // column 6 stays empty.
    ui::drawDurabilityChart(g, 0, 1.0, img);
    const QRgb green = qRgb(0, 128, 0);
    EXPECT_EQ(barHeight(img, 3, green), 17);  // 80 * 34 div 160
    EXPECT_EQ(barHeight(img, 4, green), 17);
    EXPECT_EQ(barHeight(img, 5, green), 17);
    EXPECT_EQ(barHeight(img, 6, green), 0);
    // Fleet 1 starts at x0 + 10 = 13 and has no bars; fleet 2 at 13 + 10 = 23.
    EXPECT_EQ(barHeight(img, 13, green), 0);
    // A full bar reaches the top row (the label is drawn over its middle).
    EXPECT_EQ(img.pixel(23, 0) | 0xFF000000u, green);
    EXPECT_EQ(img.pixel(23, 33) | 0xFF000000u, green);
    // On the bottom row four columns are green: three from fleet 0 and one from fleet 2. The
    // zero-durability fleet adds none.
    EXPECT_EQ(columnsWithGreen(img, 33), 4);
    // Enemy charts are maroon.
    fleet(g, 1, 0, 1, 160);
    // The same image is redrawn for side 1. Its one full-durability ship lands in the first
    // column, x = 3, and reaches the top row in maroon.
    ui::drawDurabilityChart(g, 1, 1.0, img);
    EXPECT_EQ(img.pixel(3, 0) | 0xFF000000u, qRgb(128, 0, 0));
}

TEST(AbilityBars, LengthsRoundHalfToEven) {
    // Lengths are not clamped to the bar width. Doubling the first value from 95 to 190 doubles
    // the length from 71 to 142. The 35.5 case shows a half rounded to the even neighbour.
    auto l = view::abilityBarLengths({95.0, 0.0, 9.0}, 71);
    EXPECT_EQ(l.attack, 71);
    EXPECT_EQ(l.defence, 0);
    EXPECT_EQ(l.mobility, 36);  // 35.5 -> 36
    l = view::abilityBarLengths({190.0, 100.0, 0.0}, 71);
    EXPECT_EQ(l.attack, 142);  // beyond the bar: the printed number exceeds 71
}

TEST(AbilityBars, ColumnsAndRampSteps) {
    QTemporaryDir dir;
    view::BitmapStore pal;
    pal.buildPalette(fs::path(dir.path().toStdString()));
    QImage bar(71, 7, QImage::Format_RGB32);
    // The arguments are ramp index 1, a 71 by 7 bar, and a length of 71. Rows 0 and 6 stay black
    // as a border. Column 70 takes step 30 of the ramp, and further down column 35 takes step 15,
    // so the step grows with the column.
    view::drawAbilityBar(pal, 1, 71, 7, 71, bar);
    EXPECT_EQ(bar.pixel(70, 1) | 0xFF000000u, pal.shadeRamps[1][30]);
    EXPECT_EQ(bar.pixel(70, 5) | 0xFF000000u, pal.shadeRamps[1][30]);
    EXPECT_EQ(bar.pixel(70, 0) | 0xFF000000u, view::kBlack);
    EXPECT_EQ(bar.pixel(70, 6) | 0xFF000000u, view::kBlack);
    view::drawAbilityBar(pal, 3, 71, 7, 0, bar);
    // Even a length of 0 paints column 0 with ramp step 0. Column 1 and beyond stay black.
    EXPECT_EQ(bar.pixel(0, 3) | 0xFF000000u, pal.shadeRamps[3][0]);
    EXPECT_EQ(bar.pixel(1, 3) | 0xFF000000u, view::kBlack);
    view::drawAbilityBar(pal, 2, 71, 7, 100000, bar);  // far beyond: clipped
    EXPECT_EQ(bar.pixel(35, 3) | 0xFF000000u, pal.shadeRamps[2][15]);
}

TEST(UnitIcons, MaskedOnTheFaceColourAndNothingWithoutTheMask) {
    QTemporaryDir dir;
    const fs::path d(dir.path().toStdString());
    // The strip holds six 32-pixel icons side by side in 192 columns. In the mask, black marks an
    // icon pixel and white marks a background pixel.
    QImage strip(192, 32, QImage::Format_RGB32), mask(192, 32, QImage::Format_RGB32);
    strip.fill(Qt::black);
    mask.fill(Qt::white);
    // Enemy fleet icon (x = 96 + 32): one red opaque pixel at (5, 6).
    strip.setPixel(128 + 5, 6, qRgb(255, 0, 0));
    mask.setPixel(128 + 5, 6, qRgb(0, 0, 0));
    ASSERT_TRUE(strip.save(QString::fromStdString((d / "rc1_.bmp").string()), "BMP"));
    QImage out(32, 32, QImage::Format_RGB32);
    out.fill(qRgb(1, 2, 3));
    // Only the strip exists so far. The call returns false and leaves the output with its (1, 2,
    // 3) fill untouched.
    EXPECT_FALSE(view::drawUnitIcon(1, 1, out, d, qRgb(200, 200, 200)));
    EXPECT_EQ(out.pixel(0, 0) | 0xFF000000u, qRgb(1, 2, 3));
    // The mask is saved as a 1-bit image under the name with the m suffix.
    ASSERT_TRUE(mask.convertToFormat(QImage::Format_Mono)
                    .save(QString::fromStdString((d / "rc1m.bmp").string()), "BMP"));
    EXPECT_TRUE(view::drawUnitIcon(1, 1, out, d, qRgb(200, 200, 200)));
    EXPECT_EQ(out.pixel(5, 6) | 0xFF000000u, qRgb(255, 0, 0));
    // Where the mask is white, the face colour passed in replaces the strip's black.
    EXPECT_EQ(out.pixel(0, 0) | 0xFF000000u, qRgb(200, 200, 200));
}

namespace {
struct Started {
    // The sample campaign is copied to a temporary folder first, so the test can write files
    // without touching the original data. Every modal dialog is answered Accepted, so starting
    // operation 1, 1 never waits for input. The window is never shown.
    Started() {
        fs::copy(QEL_TEST_DATA_DIR "/sample", fs::path(tmp.path().toStdString()),
                 fs::copy_options::recursive);
        old = platform::setModalHook([](QDialog&) { return int(QDialog::Accepted); });
        form = std::make_unique<MainWindow>(fs::path(tmp.path().toStdString()));
        ok = form->startOperation(1, 1);
    }
    ~Started() {
        // The window goes first and the previous hook is restored after it. Because tmp is
        // declared first, it is destroyed last, so the folder outlives the window.
        form.reset();
        platform::setModalHook(old);
    }
    QTemporaryDir tmp;
    platform::ModalHook old;
    std::unique_ptr<MainWindow> form;
    bool ok = false;
};
}  // namespace

TEST(InfoPanel, StrengthPageListsOwnThenEnemyUnitsAndFollowsLosses) {
    Started s;
    ASSERT_TRUE(s.ok);
    GameState& g = s.form->game();
    s.form->battle().commandPanel().button(PanelButton::StrengthPage)->click();
    EXPECT_EQ(g.infoPage, 2);
    QListWidget* list = s.form->battle().infoPanel().unitList;
    std::vector<int> want;
    // Unit code c is side * 10 + slot. The expected list holds every unit in use, own side (0 to
    // 9) before enemy (10 to 19), in slot order.
    for (int c = 0; c < 20; ++c)
        if (g.unit(c / 10, c % 10).inUse() == 1) want.push_back(c);
    ASSERT_EQ(s.form->battle().infoPanel().listedUnits, want);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("旗艦艦隊"));
    bool sawEnemy = false;
    for (int r = 0; r < list->count(); ++r)
        if (want[static_cast<size_t>(r)] >= 10) {
            EXPECT_TRUE(list->item(r)->text().startsWith(QStringLiteral("敵")));
            sawEnemy = true;
        }
    EXPECT_TRUE(sawEnemy);
    EXPECT_EQ(s.form->battle().infoPanel().unitNameLabel->text(), QStringLiteral("旗艦艦隊"));
    EXPECT_EQ(s.form->battle().infoPanel().unitSizeTitle->text(), QStringLiteral("艦艇数"));
    EXPECT_EQ(s.form->battle().infoPanel().attackBarView->tag, 1);
    EXPECT_EQ(s.form->battle().infoPanel().commanderTitle->text(), QStringLiteral("司令官 "));
    EXPECT_EQ(s.form->battle().infoPanel().commanderNameLabel->text(), QStringLiteral("司令官"));
    EXPECT_EQ(s.form->battle().infoPanel().leadershipLabel->text(), QString::number(g.roster[0][1].leadership()));

    // Choose a battery if there is one: its count reads the guns' durability.
    for (int r = 0; r < list->count(); ++r) {
        const int c = want[static_cast<size_t>(r)];
        // Slots 0 to 4 are skipped, and the first listed unit in slot 5 or above is examined.
        if (c % 10 < 5) continue;
        list->setCurrentRow(r);
        s.form->battle().unitListClicked();
        EXPECT_EQ(g.infoUnit, c);
        EXPECT_EQ(s.form->battle().infoPanel().unitSizeTitle->text(), QStringLiteral("耐久度"));
        const UnitRecord& u = g.unit(c / 10, c % 10);
        long d = 0;
        for (int k = 1; k <= u.shipCount(); ++k) d += u.shipAt(k).durability();
        // For this unit the count label shows the sum of the ships' durabilities, never below 0.
        EXPECT_EQ(s.form->battle().infoPanel().unitSizeLabel->text(), QString::number(std::max(d, 0L)));
        // The tag is slot + 1, negated for the enemy side. For example, c = 17 gives -8.
        EXPECT_EQ(s.form->battle().infoPanel().attackBarView->tag, c >= 10 ? -(c % 10 + 1) : c % 10 + 1);
        EXPECT_EQ(s.form->battle().infoPanel().leadershipLabel->text(), QStringLiteral("0 "));
        break;
    }
    // A stale list is rebuilt and returns to the first row.
    g.infoListStale = 1;
    s.form->battle().refreshInfoPanel(g);
    // After a rebuild of a stale list, the first listed unit is selected again.
    EXPECT_EQ(g.infoUnit, want[0]);
    EXPECT_EQ(list->currentRow(), 0);
}

TEST(InfoPanel, PagesOpenAndCloseAndShowTheVictoryTexts) {
    Started s;
    ASSERT_TRUE(s.ok);
    GameState& g = s.form->game();
    s.form->battle().commandPanel().button(PanelButton::VictoryPage)->click();
    EXPECT_EQ(g.infoPage, 3);
    // isVisibleTo is checked relative to infoFrame, so the page visibility can be tested even
    // though the window itself is never shown.
    EXPECT_TRUE(s.form->battle().infoPanel().victoryPage->isVisibleTo(test::child<QFrame>(*s.form, "infoFrame")));
    EXPECT_FALSE(s.form->battle().infoPanel().durabilityPage->isVisibleTo(test::child<QFrame>(*s.form, "infoFrame")));
    EXPECT_EQ(s.form->battle().infoPanel().ownConditionLabel->text(), view::toQString(ui::victoryText(g, 0)));
    EXPECT_EQ(s.form->battle().infoPanel().enemyConditionLabel->text(), view::toQString(ui::victoryText(g, 1)));
    EXPECT_TRUE(s.form->battle().infoPanel().ownConditionLabel->text().endsWith(QStringLiteral("する。")));
    s.form->battle().commandPanel().button(PanelButton::DurabilityPage)->click();
    EXPECT_EQ(g.infoPage, 1);
    EXPECT_TRUE(s.form->battle().infoPanel().durabilityPage->isVisibleTo(test::child<QFrame>(*s.form, "infoFrame")));
    EXPECT_FALSE(s.form->battle().infoPanel().victoryPage->isVisibleTo(test::child<QFrame>(*s.form, "infoFrame")));
    s.form->battle().commandPanel().button(PanelButton::CloseInfo)->click();
    EXPECT_EQ(g.infoPage, 0);
    // Closing hides the whole frame relative to the battle widget and sets the page number to 0.
    EXPECT_FALSE(test::child<QFrame>(*s.form, "infoFrame")->isVisibleTo(&s.form->battle()));
}
