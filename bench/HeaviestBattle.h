#pragma once
// The heaviest battle the benchmarks measure: both sides 5 fleets of 500
// ships and 5 batteries, in contact, every unit under computer command.
#include "state/GameState.h"
#include "state/StageSetup.h"

namespace qel::bench {

inline void heaviestBattle(GameState& g) {
    resetUnits(g);
    ShipType& fleet = g.shipTypes[1];
    fleet.attack() = 12;
    fleet.defence() = 8;
    fleet.mobility() = 3;
    fleet.durability() = 400;
    fleet.turnRate() = 20;
    ShipType& gun = g.shipTypes[2];
    gun.attack() = 16;
    gun.defence() = 12;
    gun.durability() = 2000;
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
