/*
 * Runs the combat of a tick for both sides over every unit slot. chooseTargets gives each unit the
 * nearest enemy in range and arc. battle draws shots, records a pending shot on each ship that
 * fires, then calls resolveShots, which draws the shot and applies damage. A shot lives two
 * resolutions: phase 2 is only drawn, and phase 1 is drawn and deals damage. removeLostShips then
 * drops dead ships from each unit's order list and raises the end-of-battle flags, while
 * repairShips and countDownReloads tend idle units and reload timers.
 */
#include "sim/Fire.h"

#include <algorithm>
#include <cmath>

#include "sim/TickHost.h"
#include "sim/Values.h"

namespace qel {

// The difference is not wrapped, so both ends of the 0..2π range count as ahead. For example,
// heading 350° and bearing 10° differ by 340°, which is above 270°, so the target is in front.
bool inFrontArc(int headingDeg, double beta) {
    const double d = std::fabs(beta - radiansOf(headingDeg));
    return d < kPi / 2 || d > 3 * kPi / 2;
}

// Batteries fire all round; fleets only into their front half.
bool inFiringArc(int slot, int headingDeg, double beta) {
    return isBatterySlot(slot) || inFrontArc(headingDeg, beta);
}

// A fleet engages within 90 degrees of its heading, that is at a positive
// cosine. Clear cases are decided by the cosine; near the edge the bearing
// decides.
bool inFiringArcToward(int slot, int headingDeg, double dx, double dy) {
    return inFiringArcToward(slot, headingDeg, dx, dy, distanceOf(dx, dy));
}

// The cosine test uses a tolerance proportional to the distance, so it scales with how far away
// the target is. A heading outside 0..359 skips the table and goes straight to the bearing test.
bool inFiringArcToward(int slot, int headingDeg, double dx, double dy, double dist) {
    if (isBatterySlot(slot)) return true;
    if (headingDeg >= 0 && headingDeg < 360) {
        const HeadingVector& a = kHeadingVectors[static_cast<size_t>(headingDeg)];
        const double c = a.x * dx + a.y * dy;
        const double edge = 1e-9 * dist;
        if (c > edge) return true;
        if (c < -edge) return false;
    }
    return inFiringArc(slot, headingDeg, bearingTo(dx, dy));
}

namespace {

// One tick off a reload, never below 0 (a negative one from a damaged save
// becomes 0). Written without a branch: which ships are reloading is as good
// as random, and a branch on it is mispredicted at every other ship.
inline void countDownReload(std::int16_t& r) {
    r = static_cast<std::int16_t>(r > 0 ? r - 1 : 0);
}

}  // namespace

// Only a strictly nearer unit replaces the best, so on equal distances the lowest slot wins. The
// target is rewritten every call and becomes -1 when nothing is in range and arc.
void chooseTargets(GameState& g) {
    for (int s = 0; s < kSides; ++s) {
        const int e = 1 - s;
        for (int j = 0; j < kSlots; ++j) {
            UnitRecord& u = g.unit(s, j);
            if (u.inUse() != 1) continue;
            int best = -1;
            double bestDist = rangeOf(j);
            double bestBeta = 0;
            for (int t = 0; t < kSlots; ++t) {
                const UnitRecord& en = g.unit(e, t);
                if (en.inUse() != 1) continue;
                double dx = en.x() - u.x();
                double dy = en.y() - u.y();
                double dist = distanceOf(dx, dy);
                // Only a nearer unit can be chosen: the bearing is worked
                // out for those alone.
                if (!(dist < bestDist)) continue;
                double beta = bearingTo(dx, dy);
                if (!inFiringArc(j, u.heading(), beta)) continue;
                best = t;
                bestDist = dist;
                bestBeta = beta;
            }
            u.target() = static_cast<std::int16_t>(best);
            // With auto heading the ordered heading follows the chosen target, rounded to whole
            // degrees.
            if (best != -1 && u.autoHeading() == 1) {
                u.orderedHeading() = static_cast<std::int16_t>(degreesRounded(bestBeta));
            }
        }
    }
}

void battle(GameState& g, TickHost& host) {
    for (int s = 0; s < kSides; ++s) {
        const int e = 1 - s;
        for (int j = 0; j < kSlots; ++j) {
            UnitRecord& u = g.unit(s, j);
            if (u.inUse() != 1 || u.attackAllowed() == 0 || u.target() == -1) continue;
            const int n = u.shipCount();
            if (n <= 0) continue;
            const int range = rangeOf(j);
            // The shot count is about one per 60 ships. For example, 20 ships give q=0.33:
            // rounding gives 0, a 1.1·q (0.37) chance makes it 1, and a coin flip may add one
            // more. The total is capped at the ship count.
            double q = n / 60.0;
            int shots = roundToInt(q);
            if (q < 1 && g.random.nextReal() < 1.1 * q) shots = 1;
            if (g.random.next(100) < 50) ++shots;
            shots = std::min(shots, n);
            for (int shot = 0; shot < shots; ++shot) {
                // Ships are drawn with repetition, and a drawn ship that is reloading or already
                // has a shot pending fires nothing, so shots is only an upper bound.
                int k = g.random.next(n) + 1;
                ShipRecord& f = u.shipAt(k);
                if (f.shotPending() != 0 || f.reload() != 0) continue;

                // Unit choice: the enemy units in range and arc of this ship.
                double cand[kSlots];
                bool has[kSlots] = {};
                int best = -1;
                double bestDist = range;
                for (int t = 0; t < kSlots; ++t) {
                    const UnitRecord& en = g.unit(e, t);
                    if (en.inUse() != 1) continue;
                    double dx = en.x() - f.x();
                    double dy = en.y() - f.y();
                    double dist = distanceOf(dx, dy);
                    // Out of range, the unit is neither a candidate nor the
                    // nearest (bestDist starts at the range): the arc need not
                    // be tested.
                    if (dist >= range) continue;
                    if (!inFiringArcToward(j, u.heading(), dx, dy, dist)) continue;
                    cand[t] = dist;
                    has[t] = true;
                    if (dist < bestDist) {
                        best = t;
                        bestDist = dist;
                    }
                }
                if (best == -1) continue;
                int list[kSlots];
                int count = 0;
                // Every candidate within a fifth of the range of the nearest one is eligible. For
                // example, with range 300 the spread is 60: enemies at 150 and 200 both qualify.
                // The nearest is always in the list whenever the spread is positive.
                const int spread = range / 5;
                for (int t = 0; t < kSlots; ++t) {
                    if (has[t] && std::fabs(cand[t] - bestDist) < spread) list[count++] = t;
                }
                int chosen = best;
                // 80 in 100 pick a random eligible unit, the rest keep the nearest.
                if (count > 0 && g.random.next(100) < 80) chosen = list[g.random.next(count)];

                // Ship choice: the nearest of three drawn ships of that unit.
                UnitRecord& tu = g.unit(e, chosen);
                double bestShipDist = range;
                int hitShip = -1;
                double hitDx = 0, hitDy = 0;
                int hitHeading = 0;
                // Three ship draws may repeat. When none of them lies within range the shot is
                // abandoned, though the draws are still consumed.
                for (int tries = 0; tries < 3; ++tries) {
                    int k2 = g.random.next(tu.shipCount()) + 1;
                    int index = tu.order[static_cast<size_t>(k2)];
                    const ShipRecord& sh = tu.ships[static_cast<size_t>(index)];
                    double dx = sh.x() - f.x();
                    double dy = sh.y() - f.y();
                    double dist = distanceOf(dx, dy);
                    if (dist < bestShipDist) {
                        bestShipDist = dist;
                        hitShip = index;
                        hitDx = dx;
                        hitDy = dy;
                        hitHeading = sh.heading();
                    }
                }
                if (hitShip == -1) continue;
                // The aspect toward the ship hit (the last nearer one drawn),
                // its bearing worked out once.
                const double betaDeg = degreesOf(bearingTo(hitDx, hitDy));
                // The aspect is 180 when the target ship heads along the shooter's line of sight,
                // its stern toward the shooter, and 0 when it faces the shooter. Damage against
                // fleets grows with it.
                const double aspect = std::fabs(std::fabs(hitHeading - betaDeg) - 180);
                f.shotAspect() = static_cast<std::int16_t>(roundToInt(aspect));
                // 16 ticks of reload, counted down by countDownReloads or by removeLostShips with
                // its flag set.
                f.reload() = 16;
                f.shotPending() = 1;
                f.shotPhase() = 2;
                f.shotUnit() = static_cast<std::int16_t>(chosen);
                f.shotShip() = static_cast<std::int16_t>(hitShip);
                f.shotRange() = static_cast<std::int16_t>(roundToInt(bestShipDist));
            }
        }
    }
    // Resolved in the same tick, so a fresh shot is drawn at phase 2 at once and deals damage on
    // the next resolution.
    resolveShots(g, host);
}

void resolveShots(GameState& g, TickHost& host) {
    for (int s = 0; s < kSides; ++s) {
        const int e = 1 - s;
        for (int j = 0; j < kSlots; ++j) {
            UnitRecord& u = g.unit(s, j);
            if (u.inUse() != 1 || u.shipCount() < 1) continue;
            const int n = u.shipCount();
            for (int k = 1; k <= n; ++k) {
                ShipRecord& f = u.shipAt(k);
                if (f.shotPending() == 0) continue;
                const int ts = f.shotUnit();
                const int ti = f.shotShip();
                // A shot record from a damaged save that names no real ship
                // is dropped like a shot whose target has gone.
                if (ts < 0 || ts >= kSlots || ti < 0 || ti > kMaxShips) {
                    f.shotPending() = 0;
                    continue;
                }
                UnitRecord& tu = g.unit(e, ts);
                ShipRecord& target = tu.ships[static_cast<size_t>(ti)];
                if (target.alive() == 0 || tu.inUse() != 1) {
                    f.shotPending() = 0;
                    continue;
                }
                // Battery slots 5 and up map to entries 1 and up of batteryHit.
                if (ts > 4) g.batteryHit[static_cast<size_t>(e)][static_cast<size_t>(ts - 4)] = 1;
                host.drawShot(g, f.x() + f.jitterX() - g.viewX, f.y() + f.jitterY() - g.viewY,
                              target.x() + target.jitterX() - g.viewX,
                              target.y() + target.jitterY() - g.viewY, s, ts, f.shotPhase());
                if (f.shotPhase() == 1) {
                    double att = attackValue(g, s, j, k);
                    double def = defenceValue(g, e, ts, ti);
                    const int half = rangeOf(j) / 2;
                    // Worked example: attack 40 with the shot range 100 past half range gives
                    // max(20, 30) = 30. Defence 20 takes off 10, leaving 20. Against a fleet at
                    // aspect 90 that is 20/3 + 10 ≈ 16.7. The floor of 4 keeps even a nullified
                    // attack wearing the target down.
                    if (f.shotRange() > half) att = std::max(att / 2, att - (f.shotRange() - half) / 10.0);
                    att = att - def / 2;
                    if (att <= 0) att = 0;
                    double damage;
                    if (isBatterySlot(ts)) {
                        damage = att / 3;
                    } else {
                        damage = att / 3 + f.shotAspect() * att / 180;
                    }
                    if (damage <= 4) damage = 4;
                    double left = target.durability() - damage;
                    if (left < 0) left = 0;
                    target.durability() = static_cast<std::int16_t>(roundToInt(left));
                }
                // Phase 2 becomes 1 and stays pending; phase 1 becomes 0 and the shot is cleared.
                f.shotPhase() = static_cast<std::int16_t>(f.shotPhase() - 1);
                if (f.shotPhase() < 1) f.shotPending() = 0;
            }
        }
    }
}

void removeLostShips(GameState& g) {
    removeLostShips(g, false);
}

void removeLostShips(GameState& g, bool countDownReloadsToo) {
    for (int s = 0; s < kSides; ++s) {
        const int e = 1 - s;
        for (int j = 0; j < kSlots; ++j) {
            UnitRecord& u = g.unit(s, j);
            if (u.inUse() != 1) continue;
            // The ship count is clamped so a bad count cannot run past the ship table.
            int n = std::clamp<int>(u.shipCount(), 0, kMaxShips);
            int k = 1;
            // A dead ship is removed by shifting the later order entries down. k is then not
            // advanced, so the ship moved into place is checked too. Reloads are counted down only
            // for survivors.
            while (k <= n) {
                ShipRecord& sh = u.shipAt(k);
                if (sh.durability() <= 0) {
                    sh.alive() = 0;
                    for (int m = k; m < n; ++m)
                        u.order[static_cast<size_t>(m)] = u.order[static_cast<size_t>(m + 1)];
                    --n;
                    if (isFleetSlot(j)) --g.fleetShips[static_cast<size_t>(s)];
                } else {
                    if (countDownReloadsToo) countDownReload(sh.reload());
                    ++k;
                }
            }
            u.shipCount() = static_cast<std::int16_t>(n);
            if (n > 0) continue;

            // The unit has lost its last ship.
            g.infoListStale = 1;
            const int c = u.commander();
            if (c >= 0 && c <= kRosterSize) {
                CommanderRecord& cr = g.roster[static_cast<size_t>(s)][static_cast<size_t>(c)];
                cr.status() = -1;
                cr.unitSlot() = -1;
            }
            u.inUse() = 0;
            // The flags for the end of the battle are set on the opposing side e, the side that
            // caused the loss.
            if (j == 0) g.flagshipDestroyed[static_cast<size_t>(e)] = 1;
            if (j > 4) {
                --g.batteries[static_cast<size_t>(s)];
                // Battery b occupies slot b+4. Losing a battery that side e must destroy to win
                // marks that goal as met.
                for (int b = 1; b <= kBatteries; ++b) {
                    if (g.winByBattery[static_cast<size_t>(e)][static_cast<size_t>(b - 1)] == 1 &&
                        j == b + 4) {
                        g.batteryTargetDestroyed[static_cast<size_t>(e)] = 1;
                    }
                }
            }
            bool anyFleet = false;
            // Only the fleet slots count: losing every fleet sets the flag even while batteries
            // remain.
            for (int f = 0; f < kFleetSlots; ++f) anyFleet = anyFleet || g.unit(s, f).inUse() == 1;
            if (!anyFleet) g.allFleetsDestroyed[static_cast<size_t>(e)] = 1;
            // When the player's selected unit is gone, tracking stops and the selection falls back
            // to slot 0.
            if (s == 0 && j == g.selectedSlot) {
                g.tracking = 0;
                g.selectedSlot = 0;
            }
            if (s == 0) g.panelRefreshRequest = 1;
        }
    }
}

void repairShips(GameState& g) {
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kSlots; ++j) {
            UnitRecord& u = g.unit(s, j);
            // Only units not allowed to attack repair. Each call adds 1 durability to at most
            // n/5+1 damaged ships, taken in order: with 12 ships, up to 3.
            if (u.inUse() != 1 || u.attackAllowed() != 0) continue;
            const int n = u.shipCount();
            const int limit = n / 5 + 1;
            int repaired = 0;
            for (int k = 1; k <= n && repaired < limit; ++k) {
                ShipRecord& sh = u.shipAt(k);
                if (sh.durability() < sh.maxDurability()) {
                    sh.durability() = static_cast<std::int16_t>(sh.durability() + 1);
                    ++repaired;
                }
            }
        }
    }
}

void countDownReloads(GameState& g) {
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kSlots; ++j) {
            UnitRecord& u = g.unit(s, j);
            if (u.inUse() != 1) continue;
            const int n = u.shipCount();
            for (int k = 1; k <= n; ++k) {
                countDownReload(u.shipAt(k).reload());
            }
        }
    }
}

}  // namespace qel
