/*
 * Advances a battle by one timer event. runTick runs a fixed, numbered sequence of steps. Each
 * step is gated on the current phase's flags in simPhases and drawPhases, on the pause flag, on
 * the outcome, or on the redraw and panel-refresh requests, while the host does the drawing,
 * palette and timer work. SimulationTick wraps the tick so that an exception only beeps.
 * judgeVictory is called from step 23: a call while undecided sets the outcome, and the next such
 * call closes the operation.
 */
#include "sim/Simulation.h"

#include <algorithm>
#include <cstdint>

#include "sim/Command.h"
#include "sim/Fire.h"
#include "sim/Movement.h"
#include "state/StageSetup.h"

namespace qel {

namespace {

// Phase-table flag of the current tick; a phase outside 0..8 (only from a
// damaged save) runs no phase-gated step and is wrapped to 0 at the tick's end.
bool phaseFlag(const std::array<std::uint8_t, 9>& table, std::uint8_t phase) {
    return phase < table.size() && table[phase] == 1;
}

void followSelectedFleet(GameState& g) {
    const UnitRecord& u = g.unit(0, std::min<int>(g.selectedSlot, kSlots - 1));
    g.viewX = viewOriginCentredOn(u.x(), g.viewWidth);
    g.viewY = viewOriginCentredOn(u.y(), g.viewHeight);
}

// The gates are lambdas, so each step reads the flags as the steps before it in this tick left
// them. For example, a verdict set by step 23 stops step 13's fire and the lost-ship removal from
// the next tick on.
void runTick(GameState& g, TickHost& host) {
    auto P = [&] { return g.paused == 1; };
    auto S = [&] { return phaseFlag(g.simPhases, g.tickPhase); };
    auto D = [&] { return phaseFlag(g.drawPhases, g.tickPhase); };
    auto R = [&] { return g.mapRedrawRequest == 1; };
    auto U = [&] { return g.panelRefreshRequest == 1; };
    auto O = [&] { return g.outcome == kUndecided; };

    host.usePalette(g);                                           // 1
    if (S() && !P()) ++g.operationTime;                           // 2
    if (S() && !P()) commandFleets(g);                            // 3
    if (g.tracking != 0 && (S() || R())) followSelectedFleet(g);  // 4
    if (S() && !P()) moveUnits(g);                                // 5
    if (S()) {                                                    // 6
        for (int s = 0; s < kSides; ++s) {
            for (int j = 0; j < kFleetSlots; ++j) {
                auto& flag = g.rebuildFormation[static_cast<size_t>(s)][static_cast<size_t>(j)];
                // Rebuild flags are cleared on every simulation phase, paused or not, after any
                // requested formation layout has run.
                if (flag == 1) layoutFormation(g, s, j);
                flag = 0;
            }
        }
    }
    if (S() && !P()) placeStationsAndMoveShips(g);  // 7 and 8
    if (S() && !P()) chooseTargets(g);              // 9
    if (tickDrawsMap(g)) host.drawTerrain(g);       // 10
    if ((S() && !P()) || R()) host.drawRadar(g);    // 11
    if (tickDrawsMap(g)) host.drawShips(g);         // 12
    if (D() && O() && !P()) battle(g, host);        // 13
    if (tickDrawsMap(g)) {                          // 14
        host.drawBatteries(g);
        host.showMap(g);
    }
    // Steps 16 and 17 touch neither the reloads nor which ships are in play,
    // so step 18 runs inside step 15's pass over the ships whenever both run.
    const bool removeLost = D() && O() && !P();
    if (removeLost) removeLostShips(g, true);       // 15 (and 18)
    if (S() && !P()) repairShips(g);                // 16
    if (S() && !P()) recoverDisorder(g);            // 17
    // Reloads count down exactly once per unpaused tick: inside step 15 when it runs, here
    // otherwise, and on every phase rather than only simulation phases.
    if (!removeLost && !P()) countDownReloads(g);   // 18
    if (S() || U()) host.drawCompass(g);            // 19
    host.releasePalette(g);                         // 20
    if (S() || U()) host.refreshCommandPanel(g);    // 21
    if (tickDrawsMap(g)) host.refreshInfoPanel(g);  // 22
    if (S() && !P()) {                              // 23
        expireStatusMessage(g, host);
        judgeVictory(g, host);
    }
    ++g.tickPhase;  // 24
    if (g.tickPhase > 8) g.tickPhase = 0;
    g.mapRedrawRequest = 0;  // 25
    g.panelRefreshRequest = 0;
    // A paused battle stops the host's timer, so no further ticks arrive until it is restarted.
    if (P()) {  // 26
        host.setTimerInterval(0);
        host.setTimerEnabled(false);
    }
}

}  // namespace

bool tickDrawsMap(const GameState& g) {
    return (phaseFlag(g.drawPhases, g.tickPhase) && g.paused != 1) || g.mapRedrawRequest == 1;
}

void SimulationTick(GameState& g, TickHost& host) {
    try {
        // Steps that ran before a throwing step keep their effects; the steps after it, the phase
        // advance and the request clearing are all skipped.
        runTick(g, host);
    } catch (...) {
        host.beep();
    }
}

void showStatusMessage(GameState& g, TickHost& host, const std::string& utf8) {
    host.setStatusText(" " + utf8);
    g.statusTime = host.tickCount();
}

void expireStatusMessage(GameState& g, TickHost& host) {
    const std::uint32_t now = host.tickCount();
    // The signed difference survives the 32-bit counter wrapping: with statusTime 0xFFFFFF00 and
    // now 0x00000700, the difference is 0x800 = 2048 ms, which is over 2000.
    if (static_cast<std::int32_t>(now - g.statusTime) > 2000) {
        host.setStatusText("");
        g.statusTime = now;
    }
}

BatteryFlashes takeBatteryFlashes(GameState& g) {
    // Battery b of a side is unit slot b + 4, and index 0 of each table stays unused. The draws
    // come from the game's random stream, so the number of calls shifts every later random result.
    BatteryFlashes flashes{};
    for (int s = 0; s < kSides; ++s) {
        for (int b = 1; b <= kBatteries; ++b) {
            if (g.unit(s, b + 4).inUse() != 1) continue;
            if (g.batteryHit[static_cast<size_t>(s)][static_cast<size_t>(b)] == 1) {
                flashes[static_cast<size_t>(s)][static_cast<size_t>(b)] = g.random.next(2) == 0;
            }
        }
    }
    // Hit flags are cleared for every battery, whether in use or not.
    for (auto& side : g.batteryHit) side.fill(0);
    return flashes;
}

void judgeVictory(GameState& g, TickHost& host) {
    if (g.outcome == kUndecided) {
        auto wins = [&](int s) {
            const size_t a = static_cast<size_t>(s), o = static_cast<size_t>(1 - s);
            // The clock counts one ahead of operationTime: with timeLimit 100, the verdict comes
            // when operationTime is 99. A side wins by time when the other side's limit is reached
            // under the other side's winByTime.
            const std::int64_t clock = static_cast<std::int64_t>(g.operationTime) + 1;
            return (g.winByFlagship[a] == 1 && g.flagshipDestroyed[a] == 1) ||
                   g.batteryTargetDestroyed[a] == 1 ||
                   (g.winByAllFleets[a] == 1 && g.allFleetsDestroyed[a] == 1) ||
                   (g.winByTime[o] == 1 && clock >= g.timeLimit[o]);
        };
        // Both flags are rebuilt on each judging call, and both can be set on the same call.
        g.ownWins = 0;
        g.enemyWins = 0;
        if (wins(0)) g.ownWins = 1;
        if (wins(1)) g.enemyWins = 1;
        if (g.ownWins == 1 || g.enemyWins == 1) g.outcome = kDecided;
        return;
    }

    // Closing call: the timer is stopped and the music is cleared before the result is shown.
    host.setTimerInterval(0);
    g.currentMusic = Text{};
    host.musicChanged(g);
    const bool won = g.ownWins == 1;  // the own side wins a double verdict
    auto finish = [&] {
        // On a win, roster entries of status -1 on both sides return to status 1.
        if (won) {
            for (auto& roster : g.roster) {
                for (int c = 1; c <= kRosterSize; ++c) {
                    if (roster[static_cast<size_t>(c)].status() == -1)
                        roster[static_cast<size_t>(c)].status() = 1;
                }
            }
        }
        g.gameMode = kModeTitle;
        host.operationClosed(g, won);
    };
    if (won) {
        try {
            host.showOperationResult(g, true);
        } catch (...) {
            // The commanders come back and the epilogue still runs before the
            // error reaches the tick's guard.
            finish();
            throw;
        }
    } else {
        host.showOperationResult(g, false);
    }
    finish();
}

}  // namespace qel
