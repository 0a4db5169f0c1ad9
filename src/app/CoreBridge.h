#pragma once
// The calls the window makes into the simulation core, gathered in one place.
#include <string>

#include "sim/TickHost.h"
#include "state/GameState.h"
#include "view/Compass.h"
#include "view/MapView.h"

namespace qel::bridge {

void tick(GameState& g, TickHost& host);
// The hit flags and the flash draws of this map drawing; clears the hit flags.
void takeFlashes(GameState& g, view::BatteryFlags& hit, view::BatteryFlags& flash);
void statusMessage(GameState& g, TickHost& host, const std::string& utf8);
// Attack, defence and mobility of a unit as the compass and bars show them.
view::AbilityValues abilities(GameState& g, int side, int slot);
// Bearing of a map vector in whole degrees (0 down, 90 left, 180 up, 270 right).
int headingDegrees(int dx, int dy);
// A formation change raises the fleet's disorder.
void formationChanged(GameState& g, int side, int slot);

}  // namespace qel::bridge
