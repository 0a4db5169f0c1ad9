#include "sim/Command.h"

#include <algorithm>
#include <cmath>

#include "sim/Fire.h"
#include "sim/Values.h"

namespace qel {

namespace {

constexpr double kSearchDistance = 4000;

void requestRebuild(GameState& g, int s, int j) {
    g.rebuildFormation[static_cast<size_t>(s)][static_cast<size_t>(j)] = 1;
}

// What one fleet's command works out in a tick, step by step.
struct FleetPlan {
    int nearest = -1;  // nearest enemy unit, batteries included
    double nearestDistance = kSearchDistance;
    double nearestBearing = 0;
    int attackers = 0;    // enemy ships of units allowed to fire at this fleet
    int engaged = -1;     // the enemy unit engaged, or -1
    double standOff = 0;  // distance kept from the nearest enemy
    double flank = 0;     // approach offset from the nearest enemy's bearing
    int allies = 0;       // other own fleets on the engaged enemy
    double threatBearing = 0;
    int threats = 0;  // enemy units aiming at this fleet or engaged by it
};

// The cooldowns count down, a fleet below its threshold asks for a new
// formation, and a computer-commanded fleet may fire at its target (80 in
// 100). True when it plans its course and formation this tick (50 in 100).
bool beginCommand(GameState& g, int s, int j) {
    const size_t si = static_cast<size_t>(s), ji = static_cast<size_t>(j);
    UnitRecord& u = g.unit(s, j);
    auto& formationCooldown = g.formationCooldown[si][ji];
    auto& courseCooldown = g.courseCooldown[si][ji];
    if (formationCooldown > 0) --formationCooldown;
    if (courseCooldown > 0) --courseCooldown;
    if (u.inUse() == 1 && u.shipCount() < g.rebuildThreshold[si][ji]) requestRebuild(g, s, j);
    if (u.inUse() == 1 && u.direct() == 0 && g.random.next(100) < 80) {
        u.attackAllowed() = u.target() != -1 ? 1 : 0;
    }
    return u.inUse() == 1 && u.direct() == 0 && g.random.next(100) < 50;
}

// Ships of the enemy units allowed to fire that have this fleet as target.
int shipsAttacking(const GameState& g, int s, int j) {
    int attackers = 0;
    for (int t = 0; t < kSlots; ++t) {
        const UnitRecord& en = g.unit(1 - s, t);
        if (en.inUse() == 1 && en.attackAllowed() == 1 && en.target() == j) attackers += en.shipCount();
    }
    return attackers;
}

// The enemy the fleet engages: with the nearest enemy in its front arc, that
// one when in the fleet's weapon range; otherwise the current target while
// it is in play and in range; -1 for none.
int engagedEnemy(const GameState& g, int s, int j, const FleetPlan& p) {
    const UnitRecord& u = g.unit(s, j);
    if (inFrontArc(u.heading(), p.nearestBearing)) return p.nearestDistance < kFleetRange ? p.nearest : -1;
    const int old = u.target();
    if (old < 0 || old >= kSlots || g.unit(1 - s, old).inUse() == 0) return -1;
    const UnitRecord& ou = g.unit(1 - s, old);
    return distanceOf(ou.x() - u.x(), ou.y() - u.y()) < kFleetRange ? old : -1;
}

// The distance kept from the enemy: 112..181, by 1.3 against a larger engaged
// enemy that may fire.
double standOffDistance(GameState& g, int s, int j, int engaged) {
    double standOff = g.random.next(70) + 112;
    if (engaged != -1) {
        const UnitRecord& tu = g.unit(1 - s, engaged);
        if (tu.shipCount() > g.unit(s, j).shipCount() && tu.attackAllowed() == 1) standOff = standOff * 1.3;
    }
    return standOff;
}

// The flank offset against an engaged fleet: alone, the side the enemy's
// heading shows (head-on, either side or none by draws); with other own
// fleets in play, the side away from those already in range of the enemy.
// Counts the own fleets on the same enemy into p.allies.
double flankAgainstFleet(GameState& g, int s, int j, double flank, FleetPlan& p) {
    const UnitRecord& tu = g.unit(1 - s, p.engaged);
    const double beta0 = p.nearestBearing;
    const double psi = wrapDegrees(tu.heading() - degreesOf(beta0));
    bool anyOther = false;
    bool anyLow = false, anyHigh = false;
    double lo = kPi, hi = kPi;
    for (int step = 1; step < kFleetSlots; ++step) {
        const int m = (j + step) % kFleetSlots;
        const UnitRecord& mu = g.unit(s, m);
        if (mu.inUse() != 1) continue;
        anyOther = true;
        double tx = tu.x() - mu.x();
        double ty = tu.y() - mu.y();
        if (!(distanceOf(tx, ty) < kFleetRange)) continue;
        if (mu.target() == p.engaged) ++p.allies;
        double delta = wrapRadians(bearingTo(tx, ty) - beta0);
        if (delta <= lo) {
            lo = delta;
        }
        if (delta <= kPi) anyLow = true;
        if (delta > hi) hi = delta;
        if (delta > kPi) anyHigh = true;
    }
    if (!anyOther) {
        if (psi >= 164 && psi <= 196) {
            if (g.random.next(100) < 66) return g.random.next(100) < 50 ? flank : -flank;
            return 0;
        }
        return psi >= 0 && psi < 180 ? flank : -flank;
    }
    if (!anyLow) lo = hi;
    if (!anyHigh) hi = lo;
    double sigma = wrapRadians((lo + hi) / 2 + kPi);
    if (sigma <= kPi) return std::min(flank, sigma);
    return -std::min(flank, kTwoPi - sigma);
}

// Approach offset: come in on a flank of the engaged enemy, by half to all of
// a drawn 20..39 degrees, more the more the enemy lies ahead. 0 without one.
double approachOffset(GameState& g, int s, int j, FleetPlan& p) {
    if (p.engaged == -1) return 0;
    double rel = std::fabs(p.nearestBearing - radiansOf(g.unit(s, j).heading()));
    if (rel > kPi) rel = kTwoPi - rel;
    if (rel >= kPi / 2) rel = kPi / 2;
    double a = radiansOf(g.random.next(20) + 20);
    double flank = a / 2 + (a / 2) * (kPi / 2 - rel) / (kPi / 2);
    if (isBatterySlot(p.engaged)) {
        if (g.random.next(100) < 66) return g.random.next(100) < 50 ? flank : -flank;
        return 0;
    }
    return flankAgainstFleet(g, s, j, flank, p);
}

// Without an engaged enemy, and with the enemy winning by time and not near:
// back to the nearest own battery. True when the course was set so.
bool fallBackToBattery(GameState& g, int s, int j, const FleetPlan& p) {
    UnitRecord& u = g.unit(s, j);
    int battery = -1;
    double dB = kSearchDistance, betaB = 0;
    for (int b = 5; b < kSlots; ++b) {
        const UnitRecord& bu = g.unit(s, b);
        if (bu.inUse() != 1) continue;
        double dx = bu.x() - u.x(), dy = bu.y() - u.y();
        double dist = distanceOf(dx, dy);
        if (dist < dB) {
            battery = b;
            dB = dist;
            betaB = bearingTo(dx, dy);
        }
    }
    if (!(battery != -1 && p.nearestDistance > 364 && g.winByTime[static_cast<size_t>(1 - s)] == 1))
        return false;
    const UnitRecord& bu = g.unit(s, battery);
    u.destX() = static_cast<std::int16_t>(bu.x() - (g.random.next(56) - 28));
    u.destY() = static_cast<std::int16_t>(bu.y() - (g.random.next(56) - 28));
    // A battery within weapon range of the fleet: face the enemy, else the battery.
    u.orderedHeading() = static_cast<std::int16_t>(degreesRounded(dB < kFleetRange ? p.nearestBearing : betaB));
    return true;
}

// Course point and ordered heading toward the nearest enemy: at the stand-off
// distance on the chosen flank, or, under fire from several sides, half as
// close and pushed away from the threats. A fleet outnumbered on its own
// keeps further off. An engaged fleet keeps its course until the course
// cooldown (5 commands) has run out.
void steer(GameState& g, int s, int j, FleetPlan& p) {
    auto& courseCooldown = g.courseCooldown[static_cast<size_t>(s)][static_cast<size_t>(j)];
    if (courseCooldown != 0 && p.engaged != -1) return;
    UnitRecord& u = g.unit(s, j);
    const UnitRecord& nu = g.unit(1 - s, p.nearest);
    if (!(p.engaged == -1 && fallBackToBattery(g, s, j, p))) {
        const double dir = p.nearestBearing + p.flank - 3 * kPi / 2;
        if (p.threats <= 1 || p.engaged == -1) {
            if (p.engaged != -1 && p.allies <= 0 && (u.shipCount() * 5) / 4 < p.attackers) {
                p.standOff = g.random.next(140) + kFleetRange;  // beyond weapon range
            }
            u.destX() = static_cast<std::int16_t>(nu.x() - roundToInt(p.standOff * std::cos(dir)));
            u.destY() = static_cast<std::int16_t>(nu.y() - roundToInt(p.standOff * std::sin(dir)));
            u.orderedHeading() = static_cast<std::int16_t>(
                degreesRounded(p.threats <= 0 ? p.nearestBearing : p.threatBearing));
        } else {
            p.standOff = g.random.next(140) + kFleetRange;  // beyond weapon range
            const double away = p.threatBearing - 3 * kPi / 2;
            u.destX() = static_cast<std::int16_t>(nu.x() - roundToInt(p.standOff * std::cos(dir) / 2) -
                                                  roundToInt(p.standOff * std::cos(away) / 1.5));
            u.destY() = static_cast<std::int16_t>(nu.y() - roundToInt(p.standOff * std::sin(dir) / 2) -
                                                  roundToInt(p.standOff * std::sin(away) / 1.5));
            u.orderedHeading() = static_cast<std::int16_t>(degreesRounded(p.threatBearing));
        }
    }
    courseCooldown = 5;
}

// Formation, once the formation cooldown (8 commands) has run out: engaged and outnumbered two to one,
// close formation; engaged otherwise, spread formation (heading on the enemy
// against a close formation or a battery with at most one threat); with no
// enemy engaged, normal formation. A change asks for the formation to be
// rebuilt and raises the disorder.
void chooseFormation(GameState& g, int s, int j, const FleetPlan& p) {
    UnitRecord& u = g.unit(s, j);
    auto& formationCooldown = g.formationCooldown[static_cast<size_t>(s)][static_cast<size_t>(j)];
    if (formationCooldown != 0) return;
    if (p.engaged != -1) {
        const UnitRecord& tu = g.unit(1 - s, p.engaged);
        if (u.shipCount() * 2 < p.attackers) {
            if (u.formation() != 1) {
                requestRebuild(g, s, j);
                raiseDisorder(g, s, j, kFormationChange);
            }
            u.formation() = 1;
            u.autoHeading() = 0;
            u.headingFixed() = 0;
        } else {
            const int oldAuto = u.autoHeading();
            u.autoHeading() = ((tu.formation() == 1 || isBatterySlot(p.engaged)) && p.threats <= 1) ? 1 : 0;
            if (u.formation() != 2 || u.autoHeading() != oldAuto || g.random.next(100) < 30) {
                requestRebuild(g, s, j);
                if (u.formation() != 2) raiseDisorder(g, s, j, kFormationChange);
            }
            u.formation() = 2;
            u.headingFixed() = 0;
        }
    } else {
        if (u.formation() != 0) {
            requestRebuild(g, s, j);
            raiseDisorder(g, s, j, kFormationChange);
        }
        u.formation() = 0;
        u.autoHeading() = 0;
        u.headingFixed() = 0;
    }
    formationCooldown = 8;
}

// The computer's command of one fleet in a tick: the standing checks, then,
// when it plans, the engaged enemy, the approach, the course and the
// formation, in that order (the order of the draws).
void commandFleet(GameState& g, int s, int j) {
    if (!beginCommand(g, s, j)) return;
    FleetPlan p;
    nearestEnemy(g, s, j, p.nearest, p.nearestDistance, p.nearestBearing, true);
    if (p.nearest != -1) {
        p.attackers = shipsAttacking(g, s, j);
        p.engaged = engagedEnemy(g, s, j, p);
        g.unit(s, j).target() = static_cast<std::int16_t>(p.engaged);
        p.standOff = standOffDistance(g, s, j, p.engaged);
        p.flank = approachOffset(g, s, j, p);
        threatBearing(g, s, j, p.engaged, p.threatBearing, p.threats);
        steer(g, s, j, p);
        chooseFormation(g, s, j, p);
    }
    if (s == 0 && j == g.selectedSlot) g.panelRefreshRequest = 1;
}

}  // namespace

void nearestEnemy(const GameState& g, int side, int slot, int& best, double& bestDist, double& bestBearing,
                  bool includeBatteries) {
    const UnitRecord& u = g.unit(side, slot);
    best = -1;
    bestBearing = 0;
    const int last = includeBatteries ? kSlots : kFleetSlots;
    for (int t = 0; t < last; ++t) {
        const UnitRecord& en = g.unit(1 - side, t);
        if (en.inUse() != 1) continue;
        double dx = en.x() - u.x(), dy = en.y() - u.y();
        double beta = bearingTo(dx, dy);
        double dist = distanceOf(dx, dy);
        if (dist < bestDist) {
            best = t;
            bestDist = dist;
            bestBearing = beta;
        }
    }
}

void threatBearing(const GameState& g, int side, int slot, int engaged, double& mean, int& count) {
    const UnitRecord& u = g.unit(side, slot);
    count = 0;
    for (int t = 0; t < kSlots; ++t) {
        const UnitRecord& en = g.unit(1 - side, t);
        if (en.inUse() != 1) continue;
        if (!(en.target() == slot || t == engaged)) continue;
        double beta = bearingTo(en.x() - u.x(), en.y() - u.y());
        ++count;
        if (count == 1) {
            mean = beta;
        } else {
            const int n = count;
            if (std::fabs(mean - beta) <= kPi) {
                mean = (mean * (n - 1) + beta) / n;
            } else if (beta > mean) {
                mean = (mean * (n - 1) + beta - kTwoPi) / n;
            } else {
                mean = ((mean - kTwoPi) * (n - 1) + beta) / n;
            }
        }
        mean = wrapRadians(mean);
    }
}

void commandFleets(GameState& g) {
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kFleetSlots; ++j) commandFleet(g, s, j);
    }
    for (int s = 0; s < kSides; ++s) {
        for (int b = 5; b < kSlots; ++b) {
            UnitRecord& u = g.unit(s, b);
            if (u.inUse() == 1 && u.direct() == 0 && g.random.next(100) < 80) {
                u.attackAllowed() = u.target() != -1 ? 1 : 0;
            }
        }
    }
}

}  // namespace qel
