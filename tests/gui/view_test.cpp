// Map, radar and compass drawing: coordinates, sizes, clamps and colours;
// the texts as the window shows them.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>
#include <functional>

#include "platform/Canvas.h"
#include "sim/Blink.h"
#include "view/Compass.h"
#include "view/GameText.h"
#include "view/MapView.h"
#include "view/Radar.h"

using namespace qel;
using namespace qel::view;

namespace {

// Test fixture for the drawing functions. It holds a palette built against its own temporary
// directory, the map (640 x 480), radar and radar background (200 x 200) and compass (79 x 63)
// images, and a game state whose map view is 640 x 480. Every image starts filled with 0xFF123456,
// so a pixel still holding that value was not drawn.
struct Scene {
    Scene() {
        pal.buildPalette(std::filesystem::path(tmp.path().toStdString()));
        resize(view::Image::Map, 640, 480);
        resize(view::Image::Radar, 200, 200);
        resize(view::Image::RadarBackground, 200, 200);
        resize(view::Image::Compass, 79, 63);
        g.viewWidth = 640;
        g.viewHeight = 480;
    }
    // Replaces the image with a new RGB32 one of the given size, filled with the marker
    // 0xFF123456. Tests compare against that marker to prove nothing was drawn (for example 637
    // and 678), and the radar test uses this to change the bitmap sizes.
    void resize(view::Image i, int w, int h) {
        pal.image(i) = QImage(w, h, QImage::Format_RGB32);
        pal.image(i).fill(0xFF123456u);
    }
    // A fleet of n ships in a tight square around (x, y).
    UnitRecord& fleet(int side, int slot, int x, int y, int n) {
        // Every ship, numbered 1 to n, is put exactly on the unit's point with durability 5, so a
        // fleet's dots overlap. With n = 0 the loop does nothing: only the unit record is in use,
        // and it still gets a box on the map.
        UnitRecord& u = g.unit(side, slot);
        u.inUse() = 1;
        u.x() = static_cast<std::int16_t>(x);
        u.y() = static_cast<std::int16_t>(y);
        u.shipCount() = static_cast<std::int16_t>(n);
        for (int k = 1; k <= n; ++k) {
            u.shipAt(k).x() = static_cast<std::int16_t>(x);
            u.shipAt(k).y() = static_cast<std::int16_t>(y);
            u.shipAt(k).durability() = 5;
        }
        return u;
    }
    // The alpha byte is forced on, so a read pixel compares equal to palette colours, which carry
    // 0xFF alpha, whatever alpha the image stores.
    QRgb at(view::Image image, int x, int y) { return pal.image(image).pixel(x, y) | 0xFF000000u; }
    // Members are destroyed in reverse order, so the temporary directory is removed only after pal
    // and g are gone.
    QTemporaryDir tmp;
    BitmapStore pal;
    GameState g;
};

}  // namespace

// Ship dots cover two by two pixels ending at the screen point (map point minus view origin, plus
// jitter). Own ship: 150 - 100 + 1 = 51 and 260 - 200 - 1 = 59, so pixels 50..51 x 58..59. Enemy
// at (300, 300) maps to (200, 100) and lights (199, 99).
TEST(MapView, ShipDotsSitAtMapMinusViewWithJitterAndBlink) {
    Scene s;
    s.g.viewX = 100;
    s.g.viewY = 200;
    UnitRecord& u = s.fleet(0, 1, 150, 260, 1);
    u.shipAt(1).jitterX() = 1;
    u.shipAt(1).jitterY() = -1;
    s.fleet(1, 0, 300, 300, 1);
    // The selected own fleet shows kOwnUnit at blinkPhase 0 and kOwnSelected at blinkPhase 1.
    s.g.selectedSlot = 1;
    s.g.blinkPhase = 0;
    drawShips(s.g, s.pal);
    // Own dot: screen point (51, 59): pixels 50..51 x 58..59.
    for (auto [x, y] : {std::pair{50, 58}, {51, 58}, {50, 59}, {51, 59}})
        EXPECT_EQ(s.at(view::Image::Map, x, y), s.pal.colour(kOwnUnit));
    EXPECT_NE(s.at(view::Image::Map, 52, 59), s.pal.colour(kOwnUnit));
    EXPECT_NE(s.at(view::Image::Map, 51, 60), s.pal.colour(kOwnUnit));
    EXPECT_EQ(s.at(view::Image::Map, 199, 99), s.pal.colour(kEnemyUnit));
    s.g.blinkPhase = 1;
    drawShips(s.g, s.pal);
    EXPECT_EQ(s.at(view::Image::Map, 50, 58), s.pal.colour(kOwnSelected));
}

TEST(MapView, DotsAtTheImageEdgeAreClipped) {
    Scene s;
    s.fleet(0, 0, 0, 0, 1);      // dot at (-1..0, -1..0)
    s.fleet(0, 1, 640, 480, 1);  // dot at (639, 479) only
    // Drawing must clip to the 640 x 480 image instead of writing outside it, so only the pixel of
    // each dot that lies inside is checked.
    drawShips(s.g, s.pal);
    EXPECT_EQ(s.at(view::Image::Map, 0, 0), s.pal.colour(kOwnUnit));
    EXPECT_EQ(s.at(view::Image::Map, 639, 479), s.pal.colour(kOwnUnit));
}

TEST(MapView, TerrainCellsAndTheRightEdge) {
    Scene s;
    // stageMap is indexed as column * kMapCells + row, and each cell spans 100 map units. The
    // value picks the cell's entry in spaceTones.
    s.g.stageMap[19 * kMapCells + 0] = 4;  // column 19 (x 1900..1999), row 0
    s.g.stageMap[18 * kMapCells + 0] = 2;
    // This is the right-most view origin, so column 19 (screen 540..639) ends exactly at the
    // bitmap edge and column 18 covers screen 440..539.
    s.g.viewX = static_cast<std::int16_t>(2000 - s.g.viewWidth);  // 1360
    s.g.viewY = 0;
    drawTerrain(s.g, s.pal);
    // Column 19 starts at map x 1900 -> screen 540; the last column reaches the edge.
    EXPECT_EQ(s.at(view::Image::Map, 600, 50), s.pal.spaceTones[4]);
    EXPECT_EQ(s.at(view::Image::Map, 639, 50), s.pal.spaceTones[4]);  // up to the bitmap's edge
    EXPECT_EQ(s.at(view::Image::Map, 500, 50), s.pal.spaceTones[2]);
    EXPECT_EQ(s.at(view::Image::Map, 540, 50), s.pal.colour(kMapGrid));  // shared grid line
    EXPECT_EQ(s.at(view::Image::Map, 600, 100), s.pal.colour(kMapGrid));
    // A value above 4 keeps the colour of the cell drawn before it.
    s.g.stageMap[19 * kMapCells + 1] = 7;
    drawTerrain(s.g, s.pal);
    EXPECT_EQ(s.at(view::Image::Map, 600, 150), s.pal.spaceTones[4]);
}

TEST(MapView, BoxHalfSizes) {
    // The table's values for slots 0 and 1 fit 3.5 x the square root of the ship count, truncated,
    // with a floor of 20: 100 gives 35, 49 gives 24 (from 24.5), 16 gives 20 (from 14), 500 gives
    // 78. Slots 5 and 9 give 40 whatever the ship count.
    struct Case {
        int slot, ships, want;
    } cases[] = {{1, 100, 35}, {1, 49, 24}, {1, 16, 20}, {0, 0, 20}, {0, 500, 78}, {5, 3, 40}, {9, 0, 40}};
    for (const Case& c : cases) EXPECT_EQ(unitBoxHalfSize(c.slot, c.ships), c.want) << c.ships;
}

TEST(MapView, InformationToggleDrawsBoxesRangesAndDurability) {
    Scene s;
    s.g.viewWidth = 640;
    // The view origin stays at (0, 0), so map and screen coordinates are the same here.
    s.fleet(0, 2, 320, 240, 0);  // no ships: no dots, still a box of half size 20
    drawShips(s.g, s.pal);
    BatteryFlags none{};
    // With the information toggle off, drawBatteries draws no box and no range circle for the
    // fleet.
    drawBatteries(s.g, s.pal, none, none, false);
    EXPECT_EQ(s.at(view::Image::Map, 300, 260), 0xFF123456u);  // nothing drawn without the toggle
    drawBatteries(s.g, s.pal, none, none, true);
    const QRgb range = s.pal.colour(kOwnRange);
    EXPECT_EQ(s.at(view::Image::Map, 300, 250), range);  // left edge of the box (320 - 20)
    EXPECT_EQ(s.at(view::Image::Map, 340, 250), range);  // right edge (320 + 20, exclusive end 341)
    EXPECT_EQ(s.at(view::Image::Map, 320, 260), range);  // bottom edge
    EXPECT_NE(s.at(view::Image::Map, 341, 250), range);
    // The range circle reaches 280 to the left of the fleet's centre, at screen x 40.
    EXPECT_EQ(s.at(view::Image::Map, 320 - 280, 240), range);  // range circle's left point
}

TEST(MapView, BatteryOutlineFlashAndDurabilityText) {
    Scene s;
    // The battery is on side 1, slot 5 at (100, 100). Its box has half size 8, so the outline's
    // left edge is at x 92.
    UnitRecord& b = s.fleet(1, 5, 100, 100, 2);
    b.shipAt(1).durability() = -3;
    b.shipAt(2).durability() = -4;  // all guns gone: the text shows 0
    BatteryFlags hit{}, flash{};
    hit[1][1] = true;
    flash[1][1] = true;
    // The hit and flash flags are set at the same index. With the flash set, the outline takes
    // kEnemyFlash and the durability text is drawn in white.
    drawBatteries(s.g, s.pal, hit, flash, true);
    EXPECT_EQ(s.at(view::Image::Map, 92, 99), s.pal.colour(kEnemyFlash));  // outline at the box's left (100 - 8)
    EXPECT_EQ(s.at(view::Image::Map, 99, 99), s.pal.colour(kEnemyRange));  // fill
    // The durability text is white (hit) somewhere right of (103, 79).
    int white = 0;
    for (int y = 79; y < 95; ++y)
        for (int x = 103; x < 115; ++x) white += s.at(view::Image::Map, x, y) == kWhite;
    EXPECT_GT(white, 3);
    // Once the flash is cleared, the outline goes back to kEnemyUnit even though the hit flag
    // stays set.
    flash[1][1] = false;
    drawBatteries(s.g, s.pal, hit, flash, false);
    EXPECT_EQ(s.at(view::Image::Map, 92, 99), s.pal.colour(kEnemyUnit));
}

TEST(MapView, ShotLineAndImpactMark) {
    Scene s;
    // A shot from (10, 10) to (20, 10) draws the line in kOwnShotLine. Its impact mark is the 4 x
    // 4 square from x - 1..x + 2 and y - 1..y + 2 around the end point, which is (19, 9)..(22,
    // 12).
    drawShot(s.pal, 10, 10, 20, 10, 0, 2, 1);
    EXPECT_EQ(s.at(view::Image::Map, 10, 10), s.pal.colour(kOwnShotLine));
    EXPECT_EQ(s.at(view::Image::Map, 15, 10), s.pal.colour(kOwnShotLine));
    // Impact mark (19, 9)..(22, 12) in the hit colour of the firing side.
    EXPECT_EQ(s.at(view::Image::Map, 19, 9), s.pal.colour(kEnemyFlash));
    EXPECT_EQ(s.at(view::Image::Map, 22, 12), s.pal.colour(kEnemyFlash));
    EXPECT_NE(s.at(view::Image::Map, 23, 12), s.pal.colour(kEnemyFlash));
    // The end point (60, 60) keeps the marker colour, so this call draws no impact mark, while its
    // line still passes through (55, 55) in kEnemyShotLine.
    drawShot(s.pal, 50, 50, 60, 60, 1, 6, 1);  // at a battery: no mark
    EXPECT_EQ(s.at(view::Image::Map, 60, 60), 0xFF123456u);
    EXPECT_EQ(s.at(view::Image::Map, 55, 55), s.pal.colour(kEnemyShotLine));
    // The test only checks that the call returns: a line from far outside the image must be
    // clipped without writing out of bounds.
    drawShot(s.pal, -5000, -5000, 5000, 5000, 1, 0, 0);  // far outside: clipped, no crash
}

TEST(MapView, CoordinatesOnlyWhileTracking) {
    Scene s;
    s.fleet(0, 0, 50, 1230, 1);
    // Counts pixels of shadeRamps[3][15] in the 81 x 18 bottom-right corner of the map, where the
    // coordinate text is drawn.
    auto blueText = [&] {
        int n = 0;
        for (int y = 480 - 18; y < 480; ++y)
            for (int x = 640 - 81; x < 640; ++x) n += s.at(view::Image::Map, x, y) == s.pal.shadeRamps[3][15];
        return n;
    };
    drawCoordinates(s.g, s.pal);
    EXPECT_EQ(blueText(), 0);
    // The coordinates of the fleet at (50, 1230) are drawn only while tracking is set.
    s.g.tracking = 1;
    drawCoordinates(s.g, s.pal);
    EXPECT_GT(blueText(), 20);
}

TEST(Radar, RangeCirclesViewRectangleAndBatteries) {
    Scene s;
    // The radar is the 2000-unit map at one pixel per 10 units. The view (1500, 1700, 500 x 300)
    // becomes the rectangle (150, 170, 50 x 30). Its right and bottom edges fall past 199 and are
    // clipped, and the rectangle is only an outline, so (151, 171) is not silver.
    s.g.viewX = 1500;
    s.g.viewY = 1700;
    s.g.viewWidth = 500;
    s.g.viewHeight = 300;
    drawRadarBackground(s.g, s.pal);
    drawRadar(s.g, s.pal, false);
    EXPECT_EQ(s.at(view::Image::Radar, 150, 170), kSilver);
    EXPECT_EQ(s.at(view::Image::Radar, 199, 170), kSilver);  // runs to 201: clipped at the edge
    EXPECT_EQ(s.at(view::Image::Radar, 150, 199), kSilver);
    EXPECT_NE(s.at(view::Image::Radar, 149, 170), kSilver);
    EXPECT_NE(s.at(view::Image::Radar, 151, 171), kSilver);

    // The tiny 10 x 10 view at (1000, 1000) keeps the view rectangle away from the corners being
    // checked. The true argument to drawRadar turns the range circles on.
    Scene t;
    t.fleet(0, 1, 0, 0, 1);
    UnitRecord& bat = t.fleet(1, 5, 1995, 5, 1);
    (void)bat;
    t.g.viewWidth = 10;
    t.g.viewHeight = 10;
    t.g.viewX = 1000;
    t.g.viewY = 1000;
    drawRadarBackground(t.g, t.pal);
    drawRadar(t.g, t.pal, true);
    // Fleet at (0,0): circle (-28,-28)..(28,28): its right point on row 0 is x 27.
    EXPECT_EQ(t.at(view::Image::Radar, 27, 0), t.pal.colour(kOwnRange));
    // Battery at (1995,5) -> (199,0): circle (139,-59)..(259,60): left point x 139 at row 0.
    EXPECT_EQ(t.at(view::Image::Radar, 139, 0), t.pal.colour(kEnemyRange));
    // Battery disc (195,-4)..(204,5): fill at (199, 1).
    EXPECT_EQ(t.at(view::Image::Radar, 199, 1), t.pal.colour(kEnemyRange));
}

TEST(Radar, TriangleTipsGrowWithShipsAndTurnWithHeading) {
    Scene s;
    struct Case {
        int ships, heading, tipDx, tipDy;
    } cases[] = {{99, 0, 0, 5},   {100, 0, 0, 6}, {0, 90, -5, 0},
                 {0, 180, 0, -5}, {0, 270, 5, 0}, {250, 0, 0, 7}};
    for (const Case& c : cases) {
        UnitRecord& u = s.fleet(0, 0, 1000, 1000, c.ships);
        u.heading() = static_cast<std::int16_t>(c.heading);
        // The fleet at (1000, 1000) sits at radar (100, 100). Its tip is 5 pixels out below 100
        // ships, 6 at 100 and 7 at 250. Heading 0 points down (+y), 90 left, 180 up and 270 right.
        const Triangle t = fleetTriangle(s.g, 0, 0);
        EXPECT_EQ(t.cx, 100);
        EXPECT_EQ(t.points[0], QPoint(100 + c.tipDx, 100 + c.tipDy)) << c.ships << " " << c.heading;
    }
    UnitRecord& u = s.fleet(0, 0, 1000, 1000, 0);
    u.heading() = 0;
    const Triangle t = fleetTriangle(s.g, 0, 0);
    // At heading 0 the two base corners sit 2 pixels to each side and 2 pixels above the centre.
    EXPECT_EQ(t.points[1], QPoint(102, 98));
    EXPECT_EQ(t.points[2], QPoint(98, 98));
}

TEST(Radar, SelectedFleetBlinksAndStaysAmberWhilePaused) {
    Scene s;
    s.fleet(0, 0, 1000, 1000, 0);
    s.g.selectedSlot = 0;
    s.g.blinkPhase = 1;
    std::vector<QRgb> seen;
    // The window advances the phase before each radar drawing.
    for (int i = 0; i < 3; ++i) {
        advanceRadarBlink(s.g);
        drawRadar(s.g, s.pal, false);
        seen.push_back(s.at(view::Image::Radar, 100, 102));  // inside the triangle, below the centre
    }
    EXPECT_EQ(seen[0], s.pal.colour(kOwnUnit));
    EXPECT_EQ(seen[1], s.pal.colour(kOwnSelected));
    EXPECT_EQ(seen[2], s.pal.colour(kOwnUnit));
    // While paused, the selected fleet stays kOwnSelected on every drawing even though the phase
    // still advances.
    s.g.paused = 1;
    for (int i = 0; i < 2; ++i) {
        advanceRadarBlink(s.g);
        drawRadar(s.g, s.pal, false);
        EXPECT_EQ(s.at(view::Image::Radar, 100, 102), s.pal.colour(kOwnSelected));
    }
}

TEST(Radar, BackgroundCellsOneToneBrighterAndUnknownValuesKeepTheLast) {
    Scene s;
    // Column 3, row 4 covers radar pixels x 30..39 and y 40..49. A cell with value 1 is expected
    // in spaceTones[2], and the cell with value 9 below it repeats that tone. The untouched row 6
    // at (35, 65) shows spaceTones[0], and x 30 is a grid line.
    s.g.stageMap[3 * kMapCells + 4] = 1;
    s.g.stageMap[3 * kMapCells + 5] = 9;  // keeps the previous cell's colour
    drawRadarBackground(s.g, s.pal);
    EXPECT_EQ(s.at(view::Image::RadarBackground, 35, 45), s.pal.spaceTones[2]);
    EXPECT_EQ(s.at(view::Image::RadarBackground, 35, 55), s.pal.spaceTones[2]);
    EXPECT_EQ(s.at(view::Image::RadarBackground, 35, 65), s.pal.spaceTones[0]);
    EXPECT_EQ(s.at(view::Image::RadarBackground, 30, 45), s.pal.colour(kRadarGrid));
}

TEST(Radar, DragPlacesTheViewCentredAndClamped) {
    GameState g;
    g.viewWidth = 640;
    g.viewHeight = 400;
    // The radar point is scaled by 10 and the view is centred on it, then clamped to 0..2000 minus
    // the view size. (100, 60) gives 1000 - 320 = 680 and 600 - 200 = 400. (195, 195) gives 1630
    // and 1750, clamped to 1360 and 1600. (2, 3) goes below 0 and is clamped to 0.
    EXPECT_EQ(radarDragOrigin(g, 100, 60), QPoint(680, 400));
    EXPECT_EQ(radarDragOrigin(g, 195, 195), QPoint(1360, 1600));
    EXPECT_EQ(radarDragOrigin(g, 2, 3), QPoint(0, 0));
    // A view as wide as the map leaves only origin 0 on x.
    g.viewWidth = 2000;
    EXPECT_EQ(radarDragOrigin(g, 150, 60).x(), 0);
}

TEST(Compass, DialOnlyWhenTheSelectedFleetIsGone) {
    Scene s;
    // With no fleet in use and empty ability values, the compass shows the dial and its cross-hair
    // centred at (39, 31), and no ability box at (3, 63 - 19).
    drawCompass(s.g, s.pal, {});
    EXPECT_EQ(s.at(view::Image::Compass, 2, 2), kBlack);
    EXPECT_EQ(s.at(view::Image::Compass, 39, 10), s.pal.colour(kCompassLine));  // cross-hair
    EXPECT_EQ(s.at(view::Image::Compass, 30, 20), s.pal.colour(kCompassFill));  // dial
    EXPECT_EQ(s.at(view::Image::Compass, 39, 31), s.pal.colour(kCompassLine));
    EXPECT_EQ(s.at(view::Image::Compass, 3, 44), kBlack);  // no ability box
}

TEST(Compass, OrderedHeadingTriangleAndBars) {
    Scene s;
    UnitRecord& u = s.fleet(0, 0, 500, 500, 0);
    u.orderedHeading() = 315;  // down and to the right
    u.heading() = 180;         // triangle points up
    s.g.blinkPhase = 0;
    // The ability values are attack 95, defence 0 and mobility 7.4. The ordered heading of 315
    // puts the dial's line toward the lower right, through (49, 41).
    drawCompass(s.g, s.pal, {95.0, 0.0, 7.4});
    EXPECT_EQ(s.at(view::Image::Compass, 49, 41), s.pal.colour(kCompassLine));
    // Size 10: tip (0, 6.26) turned by 180 -> (39, 25); the triangle is green.
    EXPECT_EQ(s.at(view::Image::Compass, 39, 27), s.pal.colour(kOwnUnit));
    EXPECT_EQ(s.at(view::Image::Compass, 3, 44), kGrey);  // ability box (3, H-19)
    // Attack 95: columns 4..21, steps 0..17 of ramp 1 on rows H-16, H-15.
    EXPECT_EQ(s.at(view::Image::Compass, 4, 47), s.pal.shadeRamps[1][0]);
    EXPECT_EQ(s.at(view::Image::Compass, 21, 48), s.pal.shadeRamps[1][17]);
    EXPECT_NE(s.at(view::Image::Compass, 22, 47), s.pal.shadeRamps[1][18]);  // the bar stops at 18 columns
    // Defence 0: column 4 only, step 0.
    EXPECT_EQ(s.at(view::Image::Compass, 4, 51), s.pal.shadeRamps[2][0]);
    EXPECT_NE(s.at(view::Image::Compass, 5, 51), s.pal.shadeRamps[2][1]);
    // Mobility 7.4: L = 7, columns 4..11.
    EXPECT_EQ(s.at(view::Image::Compass, 11, 55), s.pal.shadeRamps[3][7]);
    EXPECT_NE(s.at(view::Image::Compass, 12, 55), s.pal.shadeRamps[3][8]);
}

TEST(Compass, TriangleSizeFollowsShipCount) {
    Scene s;
    UnitRecord& u = s.fleet(0, 0, 500, 500, 0);
    u.heading() = 0;  // tip down
    // The fleet has no ships: its tip lies about 6 below the centre row 31, so row 37 is lit and
    // row 40 is not. With blinkPhase 1 the selected fleet is drawn in kOwnSelected.
    u.orderedHeading() = 90;
    s.g.blinkPhase = 1;
    drawCompass(s.g, s.pal, {});
    EXPECT_EQ(s.at(view::Image::Compass, 39, 37), s.pal.colour(kOwnSelected));  // tip about 6 below the centre
    EXPECT_NE(s.at(view::Image::Compass, 39, 40), s.pal.colour(kOwnSelected));
    u.shipCount() = 300;  // size 30: tip about 19 out
    drawCompass(s.g, s.pal, {});
    EXPECT_EQ(s.at(view::Image::Compass, 39, 49), s.pal.colour(kOwnSelected));
}

// The compass is left as it is while nothing it shows has changed: after
// every change in a table of states, and after something else wrote into its
// image, the picture is the one drawn into a fresh image.
TEST(Compass, KeptPictureIsTheFreshlyDrawnOne) {
    // For each step, the kept scene is changed and drawn again into its own image. A fresh scene
    // with the same state, colours and ramps is then drawn once into a newly allocated image of
    // the same size, and the two images must be equal. The fresh image is not filled, so
    // drawCompass must paint all of it. The "written over" and "painted over" steps change only
    // the image, so a drawing that skipped work because the inputs looked unchanged would fail
    // them.
    Scene kept;
    kept.fleet(0, 0, 500, 500, 0);
    const AbilityValues plain{40.0, 20.0, 5.0};
    const struct {
        const char* what;
        std::function<void(GameState&, AbilityValues&, BitmapStore&)> change;
    } steps[] = {
        {"nothing", [](GameState&, AbilityValues&, BitmapStore&) {}},
        {"ordered heading", [](GameState& g, AbilityValues&, BitmapStore&) { g.unit(0, 0).orderedHeading() = 90; }},
        {"heading", [](GameState& g, AbilityValues&, BitmapStore&) { g.unit(0, 0).heading() = 271; }},
        {"ship count", [](GameState& g, AbilityValues&, BitmapStore&) { g.unit(0, 0).shipCount() = 250; }},
        {"blink", [](GameState& g, AbilityValues&, BitmapStore&) { g.blinkPhase = 1 - g.blinkPhase; }},
        {"attack bar", [](GameState&, AbilityValues& v, BitmapStore&) { v.attack = 90.0; }},
        {"ramp colour", [](GameState&, AbilityValues&, BitmapStore& p) { p.shadeRamps[2][0] = qRgb(1, 2, 3); }},
        {"palette", [](GameState&, AbilityValues&, BitmapStore& p) { p.colors[kCompassFill] = qRgb(9, 8, 7); }},
        {"fleet gone", [](GameState& g, AbilityValues&, BitmapStore&) { g.unit(0, 0).inUse() = 0; }},
        {"fleet back", [](GameState& g, AbilityValues&, BitmapStore&) { g.unit(0, 0).inUse() = 1; }},
        {"other fleet", [](GameState& g, AbilityValues&, BitmapStore&) { g.selectedSlot = 3; }},
        {"written over by bits()",
         [](GameState&, AbilityValues&, BitmapStore& p) { p.image(view::Image::Compass).fill(qRgb(200, 0, 0)); }},
        {"painted over",
         [](GameState&, AbilityValues&, BitmapStore& p) {
             // The painter is destroyed when the lambda returns, so its painting is finished
             // before drawCompass reads or writes the image.
             QPainter painter(&p.image(view::Image::Compass));
             painter.fillRect(0, 0, 30, 30, QColor(0, 200, 0));
         }},
        {"nothing again", [](GameState&, AbilityValues&, BitmapStore&) {}},
    };
    AbilityValues values = plain;
    drawCompass(kept.g, kept.pal, values);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(kept.g, values, kept.pal);
        drawCompass(kept.g, kept.pal, values);
        Scene fresh;
        fresh.g = kept.g;
        fresh.pal.colors = kept.pal.colors;
        fresh.pal.shadeRamps = kept.pal.shadeRamps;
        fresh.pal.image(view::Image::Compass) =
            QImage(kept.pal.image(view::Image::Compass).size(), QImage::Format_RGB32);
        drawCompass(fresh.g, fresh.pal, values);
        EXPECT_EQ(kept.pal.image(view::Image::Compass), fresh.pal.image(view::Image::Compass));
    }
}

// The window's cached radar against a full redraw (background and moving
// parts from scratch) after every change: pixel for pixel the same picture,
// with the background drawn again only when what it shows changed.
TEST(Radar, CachedRadarIsTheFreshlyDrawnOne) {
    Scene cached, fresh;
    // The RadarPainter draws the cached scene, while the fresh scene is always drawn in full with
    // drawRadarBackground followed by drawRadar. backgroundDraws counts how often the painter
    // redrew the background.
    RadarPainter painter;
    // Both sides' fleets and batteries, two near the edges, one on another.
    auto populate = [](Scene& s, int shift) {
        for (int side = 0; side < kSides; ++side)
            for (int slot = 0; slot < kSlots; ++slot) {
                UnitRecord& u =
                    s.fleet(side, slot, 100 + 180 * slot + shift, side == 0 ? 1200 - shift : 700, 0);
                // Ship counts spread from 0 to 500, for example slot 1 gives 101, slot 4 gives 404
                // and slot 5 gives 505 % 501 = 4.
                u.shipCount() = static_cast<std::int16_t>(slot * 101 % 501);
                u.heading() = static_cast<std::int16_t>((37 * slot + 90 * side + shift) % 360);
            }
        // One own unit is moved next to the top-right corner, one enemy next to the bottom-left
        // corner, and enemy slot 2 onto own slot 1, so clipping and overlap are covered.
        s.g.unit(0, 3).x() = 1995;
        s.g.unit(0, 3).y() = 3;
        s.g.unit(1, 6).x() = 2;
        s.g.unit(1, 6).y() = 1998;
        s.g.unit(1, 2).x() = s.g.unit(0, 1).x();
        s.g.unit(1, 2).y() = s.g.unit(0, 1).y();
    };
    int step = 0;
    // Draws both scenes and counts the pixels that differ with alpha ignored. Any difference fails
    // the step, named with its running number.
    auto compare = [&](const char* what, bool detailed) {
        ++step;
        painter.draw(cached.g, cached.pal, detailed);
        drawRadarBackground(fresh.g, fresh.pal);
        drawRadar(fresh.g, fresh.pal, detailed);
        const QImage& a = cached.pal.image(view::Image::Radar);
        const QImage& b = fresh.pal.image(view::Image::Radar);
        ASSERT_EQ(a.size(), b.size()) << what;
        int differ = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differ += (a.pixel(x, y) | 0xFF000000u) != (b.pixel(x, y) | 0xFF000000u);
        EXPECT_EQ(differ, 0) << what << " (step " << step << ")";
    };
    // Every change is made to both scenes alike.
    auto both = [&](auto change) {
        change(cached);
        change(fresh);
    };
    both([&](Scene& s) {
        populate(s, 0);
        s.g.viewX = 300;
        s.g.viewY = 400;
        s.g.selectedSlot = 2;
        s.g.stageMap[2 * kMapCells + 3] = 1;
        s.g.stageMap[20 * kMapCells + 20] = 4;
        s.g.stageMap[7 * kMapCells + 7] = 9;  // keeps the previous cell's tone
    });
    compare("first drawing", false);
    // The first drawing must build the background exactly once.
    EXPECT_EQ(painter.backgroundDraws(), 1);

    // redrawsBackground says whether this change must make the painter draw the background again
    // (exactly one more draw) or reuse it (no more draws).
    struct Change {
        const char* what;
        std::function<void(Scene&)> change;
        bool detailed;
        bool redrawsBackground;
    };
    // Changes to units, blink, range circles, view origin, view size and unit colours only touch
    // the moving parts. Changes to terrain, space tones, grid colour, bitmap sizes, or a
    // background image written over from outside must redraw the background.
    const Change changes[] = {
        {"units move, turn and grow", [&](Scene& s) { populate(s, 57); }, false, false},
        {"blink lit", [](Scene& s) { s.g.blinkPhase = 1; }, false, false},
        {"range circles shown", [](Scene&) {}, true, false},
        {"view origin moved",
         [](Scene& s) {
             s.g.viewX = 1360;
             s.g.viewY = 1520;
         },
         true, false},
        {"map view resized",
         [](Scene& s) {
             s.g.viewWidth = 1000;
             s.g.viewHeight = 330;
         },
         false, false},
        {"terrain changed", [](Scene& s) { s.g.stageMap[10 * kMapCells + 11] = 3; }, false, true},
        {"terrain cleared", [](Scene& s) { s.g.stageMap.fill(0); }, false, true},
        {"space tones changed", [](Scene& s) { s.pal.spaceTones[0] = 0xFF102030u; }, false, true},
        {"grid colour changed", [](Scene& s) { s.pal.colors[kRadarGrid] = 0xFF00FF00u; }, false, true},
        {"unit colours changed",
         [](Scene& s) {
             s.pal.colors[kOwnRange] = 0xFF0000FFu;
             s.pal.colors[kEnemyUnit] = 0xFFFFFF00u;
         },
         true, false},
        {"radar bitmaps resized",
         [](Scene& s) {
             s.resize(view::Image::Radar, 150, 120);
             s.resize(view::Image::RadarBackground, 150, 120);
         },
         false, true},
        {"radar bitmaps back to full size",
         [](Scene& s) {
             s.resize(view::Image::Radar, 200, 200);
             s.resize(view::Image::RadarBackground, 200, 200);
         },
         false, true},
        {"background drawn over by another drawing", [](Scene& s) { s.pal.image(view::Image::RadarBackground).fill(0xFF00FFFFu); },
         false, true},
        {"nothing changed", [](Scene&) {}, false, false},
    };
    for (const Change& c : changes) {
        both(c.change);
        // The count is read before the drawing so the difference is the number of background draws
        // this step made.
        const int before = painter.backgroundDraws();
        compare(c.what, c.detailed);
        EXPECT_EQ(painter.backgroundDraws() - before, c.redrawsBackground ? 1 : 0) << c.what;
    }
}

// The labels and discs are stamped from pixels made once: at every place,
// colour and clipping they must give the pixels the drawing gives.
TEST(Radar, StampsAreTheDrawingAtEveryPlace) {
    QImage drawn(60, 40, QImage::Format_RGB32), stamped(60, 40, QImage::Format_RGB32);
    RadarStamps stamps;
    // The number of label stamps that report themselves usable. The final check requires every
    // case to be usable.
    int usable = 0;
    const QString labels[] = {QStringLiteral("F"), QStringLiteral("4"), QStringLiteral("B1"),
                              QStringLiteral("B5")};
    const QRgb colours[] = {kWhite, kSilver, 0xFF3050A0u};
    for (const QString& text : labels)
        for (QRgb colour : colours)
            for (const QPoint at : {QPoint(20, 15), QPoint(21, 16), QPoint(-3, -4), QPoint(55, 33)}) {
                drawn.fill(0xFF123456u);
                stamped.fill(0xFF123456u);
                {
                    // The canvas is scoped so its drawing is finished before the images are
                    // compared.
                    platform::Canvas c(drawn);
                    c.setFont(platform::gameFont(12, true));
                    c.clearBrush();
                    c.setTextColour(colour);
                    c.textOut(at.x(), at.y(), text);
                }
                const RadarStamps::Stamp& s = stamps.label(text, colour);
                // An unusable stamp is skipped here, but the count at the end turns any skip into
                // a failure.
                if (!s.usable) continue;
                ++usable;
                EXPECT_FALSE(s.pixels.empty()) << text.toStdString();
                RadarStamps::stamp(stamped, s, at.x(), at.y());
                EXPECT_EQ(drawn, stamped) << text.toStdString() << " at " << at.x() << "," << at.y();
            }
    for (const QPoint at : {QPoint(30, 20), QPoint(31, 21), QPoint(1, 1), QPoint(59, 39)}) {
        drawn.fill(0xFF123456u);
        stamped.fill(0xFF123456u);
        {
            platform::Canvas c(drawn);
            c.setPen(kWhite);
            c.setBrush(0xFF00A000u);
            // The disc's box runs from 4 before to 5 after the point, the same box the disc stamp
            // is expected to reproduce at (1, 1) and (59, 39), where it is clipped.
            c.ellipse(at.x() - 4, at.y() - 4, at.x() + 5, at.y() + 5);
        }
        const RadarStamps::Stamp& s = stamps.disc(kWhite, 0xFF00A000u);
        ASSERT_TRUE(s.usable);
        RadarStamps::stamp(stamped, s, at.x(), at.y());
        EXPECT_EQ(drawn, stamped) << "disc at " << at.x() << "," << at.y();
    }
    // The game's font draws its labels without partly covered pixels.
    EXPECT_EQ(usable, 4 * 3 * 4);
}

TEST(GameText, RoundTripsAndRefusesWhatCp932CannotHold) {
    Text t;
    // Characters from CP932's extended set (full-width digits, the wave dash, circled and Roman
    // numerals, 髙) must convert and come back unchanged.
    ASSERT_TRUE(fromQString(QStringLiteral("第１艦隊～①Ⅰ髙"), t));
    EXPECT_EQ(toQString(t), QStringLiteral("第１艦隊～①Ⅰ髙"));
    Text keep = t;
    // An emoji has no CP932 encoding: the conversion returns false and leaves t exactly as it was,
    // which sameText checks against the copy.
    EXPECT_FALSE(fromQString(QStringLiteral("😀"), t));
    EXPECT_TRUE(t.sameText(keep));
}
