#include "sim/Command.h"

#include <algorithm>
#include <cmath>

#include "sim/Values.h"

namespace qel {

namespace {

constexpr int kEngageRange = 280;
constexpr double kSearchDistance = 4000;

double distanceOf(double dx, double dy) {
    return std::sqrt(dx * dx + dy * dy);
}

// Brings an angle into [0, 2*pi) by adding or subtracting one full turn.
double wrapOnce(double a) {
    if (a < 0) {
        a += kTwoPi;
    } else if (a >= kTwoPi) {
        a -= kTwoPi;
    }
    return a;
}

void requestRebuild(GameState& g, int s, int j) {
    g.rebuildFormation[static_cast<size_t>(s)][static_cast<size_t>(j)] = 1;
}

void commandFleet(GameState& g, int s, int j) {
    const int e = 1 - s;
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
    if (!(u.inUse() == 1 && u.direct() == 0 && g.random.next(100) < 50)) return;

    int nearest = -1;
    double d0 = kSearchDistance;
    double beta0 = 0;
    nearestEnemy(g, s, j, nearest, d0, beta0, true);
    if (nearest != -1) {
        const UnitRecord& nu = g.unit(e, nearest);
        int attackers = 0;
        for (int t = 0; t < kSlots; ++t) {
            const UnitRecord& en = g.unit(e, t);
            if (en.inUse() == 1 && en.attackAllowed() == 1 && en.target() == j) attackers += en.shipCount();
        }

        // The engaged enemy.
        const double h = radiansOf(u.heading());
        const double off = std::fabs(beta0 - h);
        int engaged;
        if (off < kPi / 2 || off > 3 * kPi / 2) {
            engaged = d0 < kEngageRange ? nearest : -1;
        } else {
            const int old = u.target();
            if (old < 0 || old >= kSlots || g.unit(e, old).inUse() == 0) {
                engaged = -1;
            } else {
                const UnitRecord& ou = g.unit(e, old);
                engaged = distanceOf(ou.x() - u.x(), ou.y() - u.y()) < kEngageRange ? old : -1;
            }
        }
        u.target() = static_cast<std::int16_t>(engaged);

        double standOff = g.random.next(70) + 112;
        if (engaged != -1) {
            const UnitRecord& tu = g.unit(e, engaged);
            if (tu.shipCount() > u.shipCount() && tu.attackAllowed() == 1) standOff = standOff * 1.3;
        }

        // Approach offset: come in on a flank of the engaged enemy.
        double phi = 0;
        int allies = 0;
        if (engaged != -1) {
            const UnitRecord& tu = g.unit(e, engaged);
            double rel = std::fabs(beta0 - h);
            if (rel > kPi) rel = kTwoPi - rel;
            if (rel >= kPi / 2) rel = kPi / 2;
            double a = radiansOf(g.random.next(20) + 20);
            double flank = a / 2 + (a / 2) * (kPi / 2 - rel) / (kPi / 2);
            if (isBatterySlot(engaged)) {
                if (g.random.next(100) < 66) phi = g.random.next(100) < 50 ? flank : -flank;
            } else {
                double psi = tu.heading() - beta0 * 180.0 / kPi;
                if (psi < 0) {
                    psi += 360;
                } else if (psi >= 360) {
                    psi -= 360;
                }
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
                    if (!(distanceOf(tx, ty) < kEngageRange)) continue;
                    if (mu.target() == engaged) ++allies;
                    double delta = wrapOnce(bearingTo(tx, ty) - beta0);
                    if (delta <= lo) {
                        lo = delta;
                    }
                    if (delta <= kPi) anyLow = true;
                    if (delta > hi) hi = delta;
                    if (delta > kPi) anyHigh = true;
                }
                if (!anyOther) {
                    if (psi >= 164 && psi <= 196) {
                        if (g.random.next(100) < 66) {
                            phi = g.random.next(100) < 50 ? flank : -flank;
                        } else {
                            phi = 0;
                        }
                    } else if (psi >= 0 && psi < 180) {
                        phi = flank;
                    } else {
                        phi = -flank;
                    }
                } else {
                    if (!anyLow) lo = hi;
                    if (!anyHigh) hi = lo;
                    double sigma = wrapOnce((lo + hi) / 2 + kPi);
                    if (sigma <= kPi) {
                        phi = std::min(flank, sigma);
                    } else {
                        phi = -std::min(flank, kTwoPi - sigma);
                    }
                }
            }
        }

        double theta = 0;
        int threats = 0;
        threatBearing(g, s, j, engaged, theta, threats);

        // Course point and ordered heading.
        if (!(courseCooldown != 0 && engaged != -1)) {
            bool toBattery = false;
            if (engaged == -1) {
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
                if (battery != -1 && d0 > 364 && g.winByTime[static_cast<size_t>(e)] == 1) {
                    const UnitRecord& bu = g.unit(s, battery);
                    u.destX() = static_cast<std::int16_t>(bu.x() - (g.random.next(56) - 28));
                    u.destY() = static_cast<std::int16_t>(bu.y() - (g.random.next(56) - 28));
                    u.orderedHeading() = static_cast<std::int16_t>(degreesRounded(dB < 280 ? beta0 : betaB));
                    toBattery = true;
                }
            }
            if (!toBattery) {
                const double dir = beta0 + phi - 3 * kPi / 2;
                if (threats <= 1 || engaged == -1) {
                    if (engaged != -1 && allies <= 0 && (u.shipCount() * 5) / 4 < attackers) {
                        standOff = g.random.next(140) + 280;
                    }
                    u.destX() = static_cast<std::int16_t>(nu.x() - roundToInt(standOff * std::cos(dir)));
                    u.destY() = static_cast<std::int16_t>(nu.y() - roundToInt(standOff * std::sin(dir)));
                    u.orderedHeading() =
                        static_cast<std::int16_t>(degreesRounded(threats <= 0 ? beta0 : theta));
                } else {
                    standOff = g.random.next(140) + 280;
                    const double away = theta - 3 * kPi / 2;
                    u.destX() = static_cast<std::int16_t>(nu.x() - roundToInt(standOff * std::cos(dir) / 2) -
                                                          roundToInt(standOff * std::cos(away) / 1.5));
                    u.destY() = static_cast<std::int16_t>(nu.y() - roundToInt(standOff * std::sin(dir) / 2) -
                                                          roundToInt(standOff * std::sin(away) / 1.5));
                    u.orderedHeading() = static_cast<std::int16_t>(degreesRounded(theta));
                }
            }
            courseCooldown = 5;
        }

        // Formation while engaged, or without a target.
        if (engaged != -1 && formationCooldown == 0) {
            const UnitRecord& tu = g.unit(e, engaged);
            if (u.shipCount() * 2 < attackers) {
                if (u.formation() != 1) {
                    requestRebuild(g, s, j);
                    raiseDisorder(g, s, j, kFormationChange);
                }
                u.formation() = 1;
                u.autoHeading() = 0;
                u.headingFixed() = 0;
                formationCooldown = 8;
            } else {
                const int oldAuto = u.autoHeading();
                u.autoHeading() = ((tu.formation() == 1 || isBatterySlot(engaged)) && threats <= 1) ? 1 : 0;
                if (u.formation() != 2 || u.autoHeading() != oldAuto || g.random.next(100) < 30) {
                    requestRebuild(g, s, j);
                    if (u.formation() != 2) raiseDisorder(g, s, j, kFormationChange);
                }
                u.formation() = 2;
                u.headingFixed() = 0;
                formationCooldown = 8;
            }
        }
        if (engaged == -1 && formationCooldown == 0) {
            if (u.formation() != 0) {
                requestRebuild(g, s, j);
                raiseDisorder(g, s, j, kFormationChange);
            }
            u.formation() = 0;
            u.autoHeading() = 0;
            u.headingFixed() = 0;
            formationCooldown = 8;
        }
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
        mean = wrapOnce(mean);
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
