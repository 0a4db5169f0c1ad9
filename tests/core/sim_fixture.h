#pragma once
// Battles built in memory for the simulation tests: ship types, rosters and
// unit entries as a stage file would give them, then the stage set-up.
#include <cstdint>
#include <vector>

#include "sim/HeadlessHost.h"
#include "sim/Simulation.h"
#include "state/GameState.h"
#include "state/StageSetup.h"

namespace qel::testing {

struct UnitEntry {
    int side, slot, x, y, ships, heading;
};

// Ship type 1 for fleets, 2 for batteries, both sides; every roster entry an
// available commander with room for 500 ships.
inline void fillTypesAndRosters(GameState& g) {
    ShipType& fleet = g.shipTypes[1];
    fleet.attack() = 12;
    fleet.defence() = 8;
    fleet.mobility() = 3;
    fleet.durability() = 60;
    fleet.turnRate() = 20;
    ShipType& gun = g.shipTypes[2];
    gun.attack() = 16;
    gun.defence() = 12;
    gun.mobility() = 0;
    gun.durability() = 150;
    gun.turnRate() = 0;
    for (int s = 0; s < kSides; ++s) {
        g.fleetShipType[static_cast<size_t>(s)] = 1;
        g.batteryShipType[static_cast<size_t>(s)] = 2;
        for (int c = 1; c <= kRosterSize; ++c) {
            CommanderRecord& r = g.roster[static_cast<size_t>(s)][static_cast<size_t>(c)];
            r.attack() = static_cast<std::int16_t>(4 + c % 3);
            r.defence() = static_cast<std::int16_t>(4 + c % 2);
            r.mobility() = static_cast<std::int16_t>(2 + c % 2);
            r.leadership() = 500;
            r.status() = 1;
        }
    }
}

// Resets the units, places the entries (commander = slot + 1) and runs the
// stage set-up. With delegateAll every own unit is commanded by the computer.
inline void setUpBattle(GameState& g, const std::vector<UnitEntry>& entries, std::uint32_t seed,
                        bool delegateAll = true) {
    resetUnits(g);
    fillTypesAndRosters(g);
    g.stageMap.fill(0);
    for (const UnitEntry& e : entries) {
        UnitRecord& u = g.unit(e.side, e.slot);
        u.x() = static_cast<std::int16_t>(e.x);
        u.y() = static_cast<std::int16_t>(e.y);
        u.shipCount() = static_cast<std::int16_t>(e.ships);
        u.heading() = static_cast<std::int16_t>(e.heading);
        u.inUse() = 1;
        u.commander() = static_cast<std::int16_t>(e.slot + 1);
    }
    g.random.seed = seed;
    g.operationTime = 0;
    finishStageSetUp(g, 640, 480);
    g.paused = 0;
    g.gameMode = kModeOperation;
    if (delegateAll) {
        for (int j = 0; j < kSlots; ++j) g.unit(0, j).direct() = 0;
    }
}

// Victory by destroying the enemy flagship or all enemy fleets, both sides.
inline void flagshipOrAllFleets(GameState& g) {
    for (int s = 0; s < kSides; ++s) {
        g.winByFlagship[static_cast<size_t>(s)] = 1;
        g.winByAllFleets[static_cast<size_t>(s)] = 1;
    }
}

// Both sides with fleets and batteries facing each other across the middle.
inline std::vector<UnitEntry> standardBattle() {
    return {
        {0, 0, 700, 1500, 60, 180}, {0, 1, 500, 1400, 40, 180}, {0, 2, 900, 1400, 40, 180},
        {0, 3, 300, 1600, 30, 180}, {0, 5, 700, 1300, 4, 0},    {0, 6, 1000, 1350, 3, 0},
        {1, 0, 1300, 500, 60, 0},   {1, 1, 1100, 600, 40, 0},   {1, 2, 1500, 600, 40, 0},
        {1, 4, 1700, 400, 30, 0},   {1, 5, 1200, 700, 4, 0},    {1, 7, 1500, 650, 3, 0},
    };
}

// Rough ground across the middle of the field: kind 3 and kind 4 cells.
inline void roughMiddle(GameState& g) {
    for (int cx = 6; cx <= 13; ++cx) {
        for (int cy = 9; cy <= 10; ++cy)
            g.stageMap[static_cast<size_t>(cx * kMapCells + cy)] = cy == 9 ? 3 : 4;
    }
}

// Runs n simulation steps (three ticks each).
inline void runSteps(GameState& g, TickHost& host, int n) {
    for (int i = 0; i < 3 * n; ++i) SimulationTick(g, host);
}

}  // namespace qel::testing
