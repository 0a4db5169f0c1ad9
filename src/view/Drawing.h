#pragma once
// The pictures of the battle screen, drawn into the bitmaps of the store:
// the tactical map (bitmap 1), the radar (bitmap 2 over the background in
// bitmap 5) and the heading compass (bitmap 3).
#include <QPoint>
#include <array>

#include "state/GameState.h"
#include "view/BitmapStore.h"

namespace qel::platform {
class Canvas;
}

namespace qel::view {

// Per side, per battery number 1..5.
using BatteryFlags = PerSide<std::array<bool, kBatteries + 1>>;

// ---- tactical map (bitmap 1) ----
void drawTerrain(GameState& g, TPal& pal);
void drawShips(GameState& g, TPal& pal);
void drawShot(TPal& pal, int fromX, int fromY, int toX, int toY, int side, int targetSlot, int phase);
// hit: the batteries hit since the last drawing; flash: those drawn in the
// flash colour this time. Ends with drawUnitInfo and drawCoordinates.
void drawBatteries(GameState& g, TPal& pal, const BatteryFlags& hit, const BatteryFlags& flash,
                   bool detailedMapInfo);
void drawUnitInfo(GameState& g, TPal& pal, bool detailedMapInfo);
void drawCoordinates(GameState& g, TPal& pal);
// Box half size of a unit on the map.
int unitBoxHalfSize(int slot, int shipCount);

// ---- radar (bitmaps 5 and 2) ----
inline int toRadar(int v) {
    return v * 200 / kFieldSize;
}
void drawRadarBackground(GameState& g, TPal& pal);
void drawRadar(GameState& g, TPal& pal, bool detailedMapInfo);
struct Triangle {
    std::array<QPoint, 3> points;  // tip, right, left
    int cx = 0, cy = 0;
};
Triangle fleetTriangle(const GameState& g, int side, int slot);
// The units as the radar shows them, shifted by offset: fleets as triangles
// along their heading with a grey box and a label ("F" or the slot number),
// batteries as small circles with a box and "B1".."B5". The selected own
// fleet blinks only when blinkSelected is set. The caller sets the font.
struct RadarUnitsStyle {
    QPoint offset;
    bool blinkSelected = true;
    QRgb textColour = kWhite;
};
void drawRadarUnits(platform::Canvas& c, const GameState& g, const TPal& pal, const RadarUnitsStyle& style);
// The view origin for a radar point under the cursor (drag arithmetic).
QPoint radarDragOrigin(const GameState& g, int rx, int ry);

// ---- heading compass (bitmap 3) ----
struct AbilityValues {
    double attack = 0, defence = 0, mobility = 0;
};
void drawCompass(GameState& g, TPal& pal, const AbilityValues& values);

}  // namespace qel::view
