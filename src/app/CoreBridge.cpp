/*
 * Forwards the window's calls into the simulation core, changing only the shape of the data:
 * battery flags are copied into the view's arrays, and a unit's abilities are gathered into one
 * value.
 */
#include "app/CoreBridge.h"

#include "sim/Simulation.h"
#include "sim/Values.h"

namespace qel::bridge {

void tick(GameState& g, TickHost& host) {
    SimulationTick(g, host);
}

void takeFlashes(GameState& g, view::BatteryFlags& hit, view::BatteryFlags& flash) {
    // Index 0 of each side is never marked hit; batteries 1 to kBatteries count as hit only when
    // their state value is exactly 1.
    for (int s = 0; s < kSides; ++s)
        for (int b = 0; b <= kBatteries; ++b)
            hit[static_cast<size_t>(s)][static_cast<size_t>(b)] =
                b >= 1 && g.batteryHit[static_cast<size_t>(s)][static_cast<size_t>(b)] == 1;
    const BatteryFlashes f = takeBatteryFlashes(g);
    for (int s = 0; s < kSides; ++s)
        for (int b = 0; b <= kBatteries; ++b)
            flash[static_cast<size_t>(s)][static_cast<size_t>(b)] =
                f[static_cast<size_t>(s)][static_cast<size_t>(b)];
}

void statusMessage(GameState& g, TickHost& host, const std::string& utf8) {
    showStatusMessage(g, host, utf8);
}

view::AbilityValues abilities(GameState& g, int side, int slot) {
    return {attackValue(g, side, slot, 1), defenceValue(g, side, slot, 1), speedValue(g, side, slot, true)};
}

int headingDegrees(int dx, int dy) {
    return degreesRounded(bearingTo(dx, dy));
}

void formationChanged(GameState& g, int side, int slot) {
    // Each formation change raises the fleet's disorder by one step.
    raiseDisorder(g, side, slot, 1);
}

}  // namespace qel::bridge
