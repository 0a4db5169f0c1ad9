#pragma once
// The heaviest battle the benchmarks measure: both sides 5 fleets of 500
// ships and 5 batteries, in contact, every unit under computer command.
#include "state/GameState.h"
#include "state/StageSetup.h"

namespace qel::bench {

// Both sides' ship types (1 for fleets, 2 for batteries, with the given
// durabilities) and rosters of twenty able commanders; no unit placed yet.
inline void armiesOf(GameState& g, int fleetDurability, int gunDurability) {
    resetUnits(g);
    ShipType& fleet = g.shipTypes[1];
    fleet.attack() = 12;
    fleet.defence() = 8;
    fleet.mobility() = 3;
    fleet.durability() = static_cast<std::int16_t>(fleetDurability);
    fleet.turnRate() = 20;
    ShipType& gun = g.shipTypes[2];
    gun.attack() = 16;
    gun.defence() = 12;
    gun.durability() = static_cast<std::int16_t>(gunDurability);
    for (int s = 0; s < kSides; ++s) {
        g.fleetShipType[static_cast<size_t>(s)] = 1;
        g.batteryShipType[static_cast<size_t>(s)] = 2;
        for (int c = 1; c <= kRosterSize; ++c) {
            CommanderRecord& r = g.roster[static_cast<size_t>(s)][static_cast<size_t>(c)];
            r.attack() = 5;
            r.defence() = 5;
            r.mobility() = 2;
            r.leadership() = 500;
            r.status() = 1;
        }
    }
}

inline void heaviestBattle(GameState& g) {
    armiesOf(g, 400, 2000);
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kSlots; ++j) {
            UnitRecord& u = g.unit(s, j);
            const bool fleetSlot = isFleetSlot(j);
            const int column = fleetSlot ? j : j - 5;
            u.x() = static_cast<std::int16_t>(600 + column * 200);
            u.y() = static_cast<std::int16_t>(s == 0 ? (fleetSlot ? 1090 : 1300) : (fleetSlot ? 910 : 700));
            u.heading() = static_cast<std::int16_t>(s == 0 ? 180 : 0);
            u.shipCount() = static_cast<std::int16_t>(fleetSlot ? 500 : 5);
            u.inUse() = 1;
            u.commander() = static_cast<std::int16_t>(j + 1);
        }
    }
    g.random.seed = 4242u;
    finishStageSetUp(g, 640, 480);
    for (int j = 0; j < kSlots; ++j) g.unit(0, j).direct() = 0;
}

}  // namespace qel::bench
