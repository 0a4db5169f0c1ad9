#include "state/StageSetup.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qel {
namespace {

// Visits every unit in play, own side first, slot by slot.
template <typename F>
void forEachUnitInPlay(GameState& g, F&& f) {
    for (int s = 0; s < kSides; ++s)
        for (int j = 0; j < kSlots; ++j)
            if (g.unit(s, j).inUse() == 1) f(s, j, g.unit(s, j));
}

// A commander index usable for the roster (readers clamp; this is the last
// guard against a state built by hand).
int rosterIndex(int commander) {
    return std::clamp(commander, 0, kRosterSize);
}

int shipTypeIndex(int type) {
    return std::clamp(type, 0, kShipTypes);
}

}  // namespace

void equipUnit(GameState& g, int side, int slot) {
    UnitRecord& u = g.unit(side, slot);
    const CommanderRecord& c =
        g.roster[static_cast<size_t>(side)][static_cast<size_t>(rosterIndex(u.commander()))];
    u.slot() = static_cast<std::int16_t>(slot);
    const int n = std::clamp<int>(u.shipCount(), 0, kMaxShips);
    if (isFleetSlot(slot)) {
        const int typeNo = g.fleetShipType[static_cast<size_t>(side)];
        const ShipType& t = g.shipTypes[static_cast<size_t>(shipTypeIndex(typeNo))];
        u.speed() = static_cast<std::int16_t>(c.mobility() + t.mobility());
        u.halfSpeed() = static_cast<std::int16_t>(std::max(u.speed() / 2, 1));
        u.forwardArc() = 120;
        u.turnRate() = static_cast<std::int16_t>(std::max<int>(t.turnRate(), 10));
        for (int k = 1; k <= n; ++k) {
            ShipRecord& s = u.shipAt(k);
            s.type() = static_cast<std::int16_t>(typeNo);
            s.speed() = static_cast<std::int16_t>(u.speed() + 2);
            s.halfSpeed() = static_cast<std::int16_t>(u.halfSpeed() + 2);
            s.turnRate() = static_cast<std::int16_t>(u.turnRate() + 2);
            s.attack() = static_cast<std::int16_t>(c.attack() + t.attack());
            s.defence() = static_cast<std::int16_t>(c.defence() + t.defence());
            s.maxDurability() = t.durability();
        }
    } else {
        const int typeNo = g.batteryShipType[static_cast<size_t>(side)];
        const ShipType& t = g.shipTypes[static_cast<size_t>(shipTypeIndex(typeNo))];
        u.speed() = 0;
        u.halfSpeed() = 0;
        for (int k = 1; k <= n; ++k) {
            ShipRecord& s = u.shipAt(k);
            s.type() = static_cast<std::int16_t>(typeNo);
            s.speed() = u.speed();
            s.turnRate() = u.turnRate();
            s.attack() = static_cast<std::int16_t>(c.attack() + t.attack());
            s.defence() = static_cast<std::int16_t>(c.defence() + t.defence());
            s.maxDurability() = t.durability();
        }
    }
}

namespace {

// Encirclement: a spread fleet heading itself on a battery, or on a close
// formation of fewer than one and a half times its n ships, stands on an arc
// around it. The arc's radius (the distance to the target, at least 70, plus a
// third of the target's ships), or nothing when the fleet does not encircle.
std::optional<double> encirclementRadius(const GameState& g, int side, int slot, int n) {
    const UnitRecord& u = g.unit(side, slot);
    const int target = u.target();
    if (!(target >= 0 && target < kSlots && u.formation() == 2 && u.autoHeading() == 1)) return std::nullopt;
    const UnitRecord& t = g.unit(1 - side, target);
    if (!(isBatterySlot(target) || (t.formation() == 1 && t.shipCount() < (3 * n) / 2))) return std::nullopt;
    const double tx = t.x(), ty = t.y();
    double D = distanceOf(tx - u.x(), ty - u.y());
    if (D <= 70) D = 70;
    return D + static_cast<double>(t.shipCount() / 3);
}

}  // namespace

void layoutFormation(GameState& g, int side, int slot) {
    UnitRecord& u = g.unit(side, slot);
    const int n = std::clamp<int>(u.shipCount(), 0, kMaxShips);
    if (!isFleetSlot(slot)) {
        for (int k = 1; k <= n; ++k) {
            ShipRecord& s = u.shipAt(k);
            s.offsetX() = 0;
            s.offsetY() = 0;
            s.relativeHeading() = 0;
        }
        return;
    }
    const int m = roundToInt(std::sqrt(static_cast<double>(n))) + 1;
    g.rebuildThreshold[static_cast<size_t>(side)][static_cast<size_t>(slot)] =
        static_cast<std::int16_t>((2 * n) / 3);

    int a = 6, b = 6, c = m, r = m - 1;
    double q = 1.0;
    if (u.formation() == 1) {
        a = 3;
    } else if (u.formation() == 2) {
        a = 12;
        b = 8;
        r = (m - 1) / 2;
        q = 0.5;
    }

    const std::optional<double> ring = encirclementRadius(g, side, slot, n);
    const bool encircle = ring.has_value();
    const double R = ring.value_or(0);

    int k = 0, d = 1;
    double rho = 0.0, sigma = 0.0;
    for (int i = 1; i <= n; ++i) {
        ShipRecord& s = u.shipAt(i);
        const int row = static_cast<int>(rho);  // integer part; rho is never negative
        if (!encircle) {
            s.offsetX() = static_cast<std::int16_t>(roundToInt(a * (sigma + k)) + (c / 4 - (a * c) / 2));
            s.offsetY() = static_cast<std::int16_t>(((b * r) / 2 + (-r) / 4) - b * row);
            s.relativeHeading() = 0;
        } else {
            const double ringRadius = R - b * (r / 2 - row);
            const double theta = a * (c / 2 - (sigma + k)) / R;
            s.offsetX() = static_cast<std::int16_t>(roundToInt(-ringRadius * std::sin(theta)));
            s.offsetY() = static_cast<std::int16_t>(roundToInt(R - ringRadius * std::cos(theta)));
            const double phi = wrapRadians(kTwoPi - theta);
            s.relativeHeading() = static_cast<std::int16_t>(roundToInt(degreesOf(phi)));
        }
        // Advance the serpentine path.
        k += d;
        const int remaining = n - i;
        if (k >= c) {
            d = -1;
            rho += q;
            k = remaining < c ? (c - 1) - (c - remaining) / 2 : c - 1;
            if (q < 1) {
                sigma += 0.5;
                if (sigma >= 1) sigma = 0;
            }
        }
        if (k < 0) {
            d = 1;
            rho += q;
            k = remaining < c ? (c - remaining) / 2 : 0;
            if (q < 1) {
                sigma += 0.5;
                if (sigma >= 1) sigma = 0;
            }
        }
    }
}

void placeStations(GameState& g, int side, int slot) {
    UnitRecord& u = g.unit(side, slot);
    const int n = std::clamp<int>(u.shipCount(), 0, kMaxShips);
    const double h = radiansOf(u.heading());
    const double ch = std::cos(h), sh = std::sin(h);
    for (int k = 1; k <= n; ++k) placeStation(u, ch, sh, u.shipAt(k));
}

void centreViewOnFlagship(GameState& g) {
    const UnitRecord& f = g.unit(0, 0);
    g.viewX = viewOriginCentredOn(f.x(), g.viewWidth);
    g.viewY = viewOriginCentredOn(f.y(), g.viewHeight);
}

void resetBattleCounters(GameState& g) {
    g.tickPhase = 0;
    g.blinkPhase = 1;
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kFleetSlots; ++j) {
            g.formationCooldown[static_cast<size_t>(s)][static_cast<size_t>(j)] = 0;
            g.courseCooldown[static_cast<size_t>(s)][static_cast<size_t>(j)] = 0;
            g.rebuildThreshold[static_cast<size_t>(s)][static_cast<size_t>(j)] =
                static_cast<std::int16_t>(g.unit(s, j).shipCount() / 2);
        }
        g.batteryHit[static_cast<size_t>(s)].fill(0);
    }
    g.outcome = kUndecided;
    g.ownWins = 0;  // no verdict of an earlier operation survives into this one
    g.enemyWins = 0;
    g.mapRedrawRequest = 0;
    g.panelRefreshRequest = 0;
}

namespace {

// Commanders' unit assignments are cleared, leadership caps every unit in
// play, and each fleet's commander learns its fleet slot.
void assignCommanders(GameState& g) {
    // (The clearing comes before reading files in the game; it does not
    // depend on them.)
    for (auto& side : g.roster)
        for (auto& c : side)
            if (c.status() != 0) c.unitSlot() = -1;

    forEachUnitInPlay(g, [&](int s, int, UnitRecord& u) { capShipsToLeadership(g, s, u); });
    for (auto& side : g.roster)
        for (int i = 1; i <= 12; ++i)
            if (side[static_cast<size_t>(i)].status() != 0) side[static_cast<size_t>(i)].fleetSlot() = 0;
    for (int s = 0; s < kSides; ++s)
        for (int j = 0; j < kFleetSlots; ++j)
            if (g.unit(s, j).inUse() == 1) g.commanderOf(s, j).fleetSlot() = static_cast<std::int16_t>(j);
}

// Every unit in play gets its ships alive, stands on its own course point and
// heading, and is equipped.
void readyUnits(GameState& g) {
    forEachUnitInPlay(g, [](int, int, UnitRecord& u) {
        for (int k = 1; k <= u.shipCount(); ++k) u.shipAt(k).alive() = 1;
    });
    forEachUnitInPlay(g, [](int, int, UnitRecord& u) {
        u.destX() = u.x();
        u.destY() = u.y();
        u.orderedHeading() = u.heading();
    });
    forEachUnitInPlay(g, [&](int s, int j, UnitRecord&) { equipUnit(g, s, j); });
}

// The player's fleets whose commander is not available leave play; the others
// are recorded with their commanders.
void retireOwnFleetsWithoutCommander(GameState& g) {
    for (int j = 0; j < kFleetSlots; ++j) {
        UnitRecord& u = g.unit(0, j);
        if (u.inUse() != 1) continue;
        CommanderRecord& c = g.commanderOf(0, j);
        if (c.status() == 0) {
            u.inUse() = 0;
            // Its ships were marked alive before; a unit out of play keeps none.
            for (int k = 1; k <= u.shipCount(); ++k) u.shipAt(k).alive() = 0;
        } else {
            c.unitSlot() = static_cast<std::int16_t>(j);
        }
    }
}

// Formations laid out and stations placed, batteries in spread formation,
// then every ship on its station with its jitter drawn (two draws a ship, all
// 500 ship records of every unit in play).
void formUp(GameState& g) {
    forEachUnitInPlay(g, [&](int s, int j, UnitRecord&) {
        layoutFormation(g, s, j);
        placeStations(g, s, j);
    });
    for (int s = 0; s < kSides; ++s)
        for (int j = 5; j < kSlots; ++j)
            if (g.unit(s, j).inUse() == 1) g.unit(s, j).formation() = 2;

    forEachUnitInPlay(g, [&](int, int, UnitRecord& u) {
        for (int o = 1; o <= kMaxShips; ++o) {
            ShipRecord& s = u.shipAt(o);
            s.x() = s.stationX();
            s.y() = s.stationY();
            s.jitterX() = static_cast<std::int16_t>(g.random.next(3) - 1);
            s.jitterY() = static_cast<std::int16_t>(g.random.next(3) - 1);
            s.durability() = s.maxDurability();
            s.heading() = u.heading();
        }
    });
}

// Both sides' fleet ships and batteries at the start (and now); only the own
// flagship fleet stays under the player's direct command.
void countForces(GameState& g) {
    for (int s = 0; s < kSides; ++s) {
        int ships = 0, batteries = 0;
        for (int j = 0; j < kSlots; ++j) {
            UnitRecord& u = g.unit(s, j);
            if (u.inUse() != 1) continue;
            if (isFleetSlot(j))
                ships += u.shipCount();
            else
                ++batteries;
            u.direct() = (s == 0 && j == 0) ? 1 : 0;
        }
        g.initialFleetShips[static_cast<size_t>(s)] = g.fleetShips[static_cast<size_t>(s)] =
            static_cast<std::int16_t>(ships);
        g.initialBatteries[static_cast<size_t>(s)] = g.batteries[static_cast<size_t>(s)] =
            static_cast<std::int16_t>(batteries);
    }
}

}  // namespace

void finishStageSetUp(GameState& g, int viewWidth, int viewHeight) {
    assignCommanders(g);
    readyUnits(g);
    retireOwnFleetsWithoutCommander(g);
    formUp(g);
    countForces(g);

    resetBattleCounters(g);
    g.tracking = 0;

    g.viewWidth = viewWidth;
    g.viewHeight = viewHeight;
    centreViewOnFlagship(g);
    g.infoListStale = 1;
    g.infoUnit = 0;
}

void setPlayerCommander(GameState& g, const Text& name, int leadershipPoints, int attackPoints,
                        int defencePoints, int mobilityPoints) {
    const Abilities points{leadershipPoints, attackPoints, defencePoints, mobilityPoints};
    Abilities abilities{};
    for (std::size_t r = 0; r < abilities.size(); ++r) abilities[r] = kBaseAbility[r] + kPointValue[r] * points[r];
    setPlayerAbilities(g, abilities);
    CommanderRecord& c = g.roster[0][1];
    c.name = name;
    c.w[4] = c.w[5] = c.w[6] = 0;
    c.unitSlot() = -1;
    c.fleetSlot() = 0;
    c.status() = 1;
}

void setPlayerAbilities(GameState& g, const Abilities& abilities) {
    CommanderRecord& c = g.roster[0][1];
    c.leadership() = static_cast<std::int16_t>(abilities[kLeadershipRow]);
    c.attack() = static_cast<std::int16_t>(abilities[kAttackRow]);
    c.defence() = static_cast<std::int16_t>(abilities[kDefenceRow]);
    c.mobility() = static_cast<std::int16_t>(abilities[kMobilityRow]);
}

void capShipsToLeadership(GameState& g, int side, UnitRecord& unit) {
    const int c = unit.commander();
    if (c < 1 || c > kRosterSize) return;
    const int lead = g.roster[static_cast<size_t>(side)][static_cast<size_t>(c)].leadership();
    if (lead <= unit.shipCount()) unit.shipCount() = static_cast<std::int16_t>(lead);
    // A negative leadership would leave a negative count: nothing to lead.
    if (unit.shipCount() < 0) unit.shipCount() = 0;
}

}  // namespace qel
