#pragma once
// The tactical map, drawn into bitmap 1 at one map unit per pixel: terrain
// cells, ship dots, shots, batteries, unit boxes and the tracking coordinates.
#include <array>

#include "state/GameState.h"
#include "view/BitmapStore.h"

namespace qel::view {

// Per side, per battery number 1..5.
using BatteryFlags = PerSide<std::array<bool, kBatteries + 1>>;

void drawTerrain(const GameState& g, BitmapStore& pal);
void drawShips(const GameState& g, BitmapStore& pal);
void drawShot(BitmapStore& pal, int fromX, int fromY, int toX, int toY, int side, int targetSlot, int phase);
// hit: the batteries hit since the last drawing; flash: those drawn in the
// flash colour this time. Ends with drawUnitInfo and drawCoordinates.
void drawBatteries(const GameState& g, BitmapStore& pal, const BatteryFlags& hit, const BatteryFlags& flash,
                   bool detailedMapInfo);
void drawUnitInfo(const GameState& g, BitmapStore& pal, bool detailedMapInfo);
void drawCoordinates(const GameState& g, BitmapStore& pal);
// Box half size of a unit on the map.
int unitBoxHalfSize(int slot, int shipCount);

}  // namespace qel::view
