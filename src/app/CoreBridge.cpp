#include "app/CoreBridge.h"

#include <cmath>

namespace qel::bridge {

// Stand-ins used until the simulation core is linked in: drawing-only tick,
// bearing rule, unit values.
void tick(GameState& g, TickHost& host) {
    const bool P = g.paused == 1;
    const bool S = g.simPhases[g.tickPhase] == 1, D = g.drawPhases[g.tickPhase] == 1;
    host.usePalette(g);
    if ((D && !P) || g.mapRedrawRequest) host.drawTerrain(g);
    if ((S && !P) || g.mapRedrawRequest) host.drawRadar(g);
    if ((D && !P) || g.mapRedrawRequest) {
        host.drawShips(g);
        host.drawBatteries(g);
        host.showMap(g);
    }
    if (S || g.panelRefreshRequest) host.drawCompass(g);
    host.releasePalette(g);
    if (S || g.panelRefreshRequest) host.refreshCommandPanel(g);
    if ((D && !P) || g.mapRedrawRequest) host.refreshInfoPanel(g);
    if (++g.tickPhase > 8) g.tickPhase = 0;
    g.mapRedrawRequest = 0;
    g.panelRefreshRequest = 0;
    if (P) {
        host.setTimerInterval(0);
        host.setTimerEnabled(false);
    }
}

void takeFlashes(GameState& g, view::BatteryFlags& hit, view::BatteryFlags& flash) {
    for (int s = 0; s < kSides; ++s)
        for (int b = 1; b <= kBatteries; ++b) {
            hit[s][b] = g.batteryHit[s][b] == 1;
            flash[s][b] = false;
            if (g.unit(s, b + 4).inUse() == 1 && hit[s][b]) flash[s][b] = g.random.next(2) == 0;
        }
    for (auto& side : g.batteryHit) side.fill(0);
}

void statusMessage(GameState& g, TickHost& host, const std::string& utf8) {
    host.setStatusText(" " + utf8);
    g.statusTime = host.tickCount();
}

view::AbilityValues abilities(GameState& g, int side, int slot) {
    const UnitRecord& u = g.unit(side, slot);
    static const double att[3] = {0.6, 0.7, 1.0}, def[3] = {0.4, 1.0, 0.7}, spd[3] = {1.0, 1.6, 2.0};
    const int f = u.formation() >= 0 && u.formation() <= 2 ? u.formation() : 0;
    const double d = (100 - u.disorder()) / 100.0;
    return {u.shipAt(1).attack() * att[f] * d, u.ships[1].defence() * def[f] * d, u.speed() / spd[f] * d};
}

int headingDegrees(int dx, int dy) {
    double b;
    if (dx != 0) {
        double a = dy, bb = dx, t = std::fabs(std::atan(a / bb)), ang;
        if (bb < 0) ang = a >= 0 ? M_PI - t : M_PI + t;
        else ang = a < 0 ? 2 * M_PI - t : t;
        b = ang + 3 * M_PI / 2;
    } else {
        b = dy >= 0 ? 0 : M_PI;
    }
    if (b < 0) b += 2 * M_PI;
    if (b >= 2 * M_PI) b -= 2 * M_PI;
    return static_cast<int>(std::nearbyint(b * 180 / M_PI));
}

void formationChanged(GameState& g, int side, int slot) {
    auto& d = g.unit(side, slot).disorder();
    if (d < 40) d = 40;
    if (d > 60) d = 60;
}

}  // namespace qel::bridge
