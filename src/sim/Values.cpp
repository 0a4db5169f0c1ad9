/*
 * Scales a unit's raw ship values by its formation's factors and its disorder, and measures
 * directions on the map. factorsOf supplies the formation row that attackValue, defenceValue and
 * speedValue share, and raiseDisorder raises the disorder they are cut by.
 */
#include "sim/Values.h"

#include <algorithm>
#include <array>

namespace qel {

namespace {

struct FormationFactors {
    double attack, defence, fullDivisor, reducedDivisor;
};

// Normal, close and spread formation. A formation word outside 0..2 (only
// possible from a damaged save) is treated as the normal formation.
const FormationFactors& factorsOf(int formation) {
    static const FormationFactors table[3] = {
        {0.6, 0.4, 1.0, 1.3},
        {0.7, 1.0, 1.6, 1.5},
        {1.0, 0.7, 2.0, 1.8},
    };
    return table[(formation >= 0 && formation <= 2) ? formation : 0];
}

}  // namespace

double angleOf(double a, double b) {
    if (b == 0) return a >= 0 ? kPi / 2 : 3 * kPi / 2;
    double t = std::fabs(std::atan(a / b));
    // For a=1, b=-1, t is pi/4 and the result 3*pi/4; a negative b puts the angle in the left
    // half.
    if (b < 0) return a >= 0 ? kPi - t : kPi + t;
    return a < 0 ? kTwoPi - t : t;
}

double bearingTo(double dx, double dy) {
    double beta;
    if (dx != 0) {
        // Adding 3*pi/2 moves the zero from +x to +y; for (-1, 0) angleOf gives pi, so beta is
        // 5*pi/2, which wraps to pi/2.
        beta = angleOf(dy, dx) + 3 * kPi / 2;
    } else {
        beta = dy >= 0 ? 0.0 : kPi;
    }
    // angleOf gives [0, 2*pi), so beta is never below 0 here.
    return wrapRadians(beta);
}

double attackValue(const GameState& g, int side, int slot, int k) {
    const UnitRecord& u = g.unit(side, slot);
    // For example, attack 100 in close formation (factor 0.7) at disorder 40 gives 100 * 0.7 * 60
    // / 100 = 42.
    return u.shipAt(k).attack() * factorsOf(u.formation()).attack * (100 - u.disorder()) / 100;
}

double defenceValue(const GameState& g, int side, int slot, int shipIndex) {
    const UnitRecord& u = g.unit(side, slot);
    return u.ships[static_cast<size_t>(shipIndex)].defence() * factorsOf(u.formation()).defence *
           (100 - u.disorder()) / 100;
}

double speedValue(const GameState& g, int side, int slot, bool full) {
    const UnitRecord& u = g.unit(side, slot);
    const FormationFactors& f = factorsOf(u.formation());
    double v = full ? u.speed() / f.fullDivisor : u.halfSpeed() / f.reducedDivisor;
    return v * (100 - u.disorder()) / 100;
}

void raiseDisorder(GameState& g, int side, int slot, int kind) {
    UnitRecord& u = g.unit(side, slot);
    int d = u.disorder();
    if (kind == kFormationChange) {
        // A formation change only raises disorder to 40 and never lowers it; crowding adds 2, so
        // 59 becomes 61 and the cap makes it 60.
        if (d < 40) d = 40;
    } else if (kind == kCrowding) {
        d += 2;
    }
    u.disorder() = static_cast<std::int16_t>(std::min(d, 60));
}

long remainingDurability(const UnitRecord& u) {
    long d = 0;
    const int n = std::min<int>(u.shipCount(), kMaxShips);
    for (int k = 1; k <= n; ++k) d += u.shipAt(k).durability();
    // A total that comes out below 0 is reported as 0.
    return std::max(d, 0L);
}

}  // namespace qel
