#include "sim/Movement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "sim/Values.h"
#include "state/StageSetup.h"

namespace qel {

bool isFullSpeed(int headingDeg, int forwardArcDeg, double beta) {
    double h = radiansOf(headingDeg);
    double halfArc = radiansOf(forwardArcDeg) / 2;
    double d = std::fabs(h - beta);
    return d <= halfArc || (kTwoPi - halfArc <= d && d <= kTwoPi);
}

// For the fleets' forward arc of 120 degrees the test is full speed within 60
// degrees of the heading, that is a cosine of the angle of at least 0.5.
// Clear cases are decided by the cosine alone; within a hair of the edge, and
// for any other heading or arc, the bearing-based test decides.
namespace {

// isFullSpeedToward with the vector's length already known.
inline bool fullSpeedToward(int headingDeg, int forwardArcDeg, int dx, int dy, double dist) {
    if (forwardArcDeg == 120 && headingDeg >= 0 && headingDeg < 360) {
        const HeadingVector& a = kHeadingVectors[static_cast<size_t>(headingDeg)];
        const double dot = a.x * dx + a.y * dy;
        if (dot > (0.5 + 1e-9) * dist) return true;
        if (dot < (0.5 - 1e-9) * dist) return false;
    }
    return isFullSpeed(headingDeg, forwardArcDeg, bearingTo(dx, dy));
}

}  // namespace

bool isFullSpeedToward(int headingDeg, int forwardArcDeg, int dx, int dy) {
    return fullSpeedToward(headingDeg, forwardArcDeg, dx, dy, distanceOf(dx, dy));
}

int turnStep(int heading, int wanted, int rate) {
    int diff = wanted - heading;
    if (diff == 0) return heading;
    int ad = std::abs(diff);
    int t;
    // A turn rate above 180 could otherwise take the long way: the shorter
    // turn is tested first when the difference exceeds half a circle.
    if (ad <= rate && ad <= 180) {
        t = ad;
    } else if (ad >= 360 - rate) {
        t = std::abs(360 - ad);
    } else {
        t = rate;
    }
    if (diff < 0) t = -t;
    if (ad > 180) t = -t;
    return wrapDegreesOnce(heading + t);
}

namespace {

// Where the fleet centres stood when the movement step began: crowding is
// judged against these, whichever fleet moved first.
struct FleetStart {
    bool inUse;
    int x, y;
};
using FleetStarts = std::array<std::array<FleetStart, kFleetSlots>, kSides>;

// A fleet's step length toward (dx, dy): its speed, full or reduced by the
// forward arc, slowed on rough ground (kind 3 by 1.5, kind 4 by 2) and by its
// stragglers, at least 1.5.
double fleetStepLength(const GameState& g, int s, int j, int dx, int dy) {
    const UnitRecord& u = g.unit(s, j);
    double beta = bearingTo(dx, dy);
    double v = speedValue(g, s, j, isFullSpeed(u.heading(), u.forwardArc(), beta));
    int kind = terrainAt(g, u.x(), u.y());
    if (kind == 3) {
        v = v / 1.5;
    } else if (kind == 4) {
        v = v / 2.0;
    }
    if (u.shipCount() > 0) v = v * (1 - static_cast<double>(u.stragglers()) / u.shipCount());
    if (v <= 1.5) v = 1.5;
    return v;
}

// Crowding: a step that closes in on another fleet inside its crowding
// radius is slowed and raises the disorder, once for every such fleet.
void slowForCrowding(GameState& g, const FleetStarts& start, int s, int j, double& stepX, double& stepY) {
    const FleetStart& me = start[static_cast<size_t>(s)][static_cast<size_t>(j)];
    for (int s2 = 0; s2 < kSides; ++s2) {
        for (int j2 = 0; j2 < kFleetSlots; ++j2) {
            if (s2 == s && j2 == j) continue;
            const FleetStart& other = start[static_cast<size_t>(s2)][static_cast<size_t>(j2)];
            if (!other.inUse) continue;
            const UnitRecord& o = g.unit(s2, j2);
            double ox = other.x - me.x;
            double oy = other.y - me.y;
            double d0 = distanceOf(ox, oy);
            double r = (std::sqrt(static_cast<double>(o.shipCount())) + 1) * (o.formation() == 1 ? 4 : 6);
            if (d0 < r) {
                double nx = me.x + stepX - other.x;
                double ny = me.y + stepY - other.y;
                double d1 = distanceOf(nx, ny);
                if (d0 > d1) {
                    raiseDisorder(g, s, j, kCrowding);
                    double k = 2.6 - 1.6 * d0 / r;
                    stepX = stepX / k;
                    stepY = stepY / k;
                }
            }
        }
    }
}

// A fleet centre's step toward its course point, stopping on it and on the
// field.
void stepTowardCourse(GameState& g, const FleetStarts& start, int s, int j) {
    UnitRecord& u = g.unit(s, j);
    int dx = u.destX() - u.x();
    int dy = u.destY() - u.y();
    if (dx == 0 && dy == 0) return;
    const double v = fleetStepLength(g, s, j, dx, dy);
    double dist = distanceOf(dx, dy);
    double stepX = v * dx / dist;
    double stepY = v * dy / dist;
    slowForCrowding(g, start, s, j, stepX, stepY);
    if (std::fabs(stepX) >= std::abs(dx)) stepX = dx;
    if (std::fabs(stepY) >= std::abs(dy)) stepY = dy;
    int nx = u.x() + roundToInt(stepX);
    int ny = u.y() + roundToInt(stepY);
    u.x() = static_cast<std::int16_t>(std::clamp(nx, 0, kFieldSize));
    u.y() = static_cast<std::int16_t>(std::clamp(ny, 0, kFieldSize));
}

// The fleet's turn rate where it stands: less on rough ground (kind 3 by 2,
// kind 4 by 5), scaled by the formation, at least 1.
int fleetTurnRate(const GameState& g, const UnitRecord& u) {
    int r = u.turnRate();
    int kind = terrainAt(g, u.x(), u.y());
    if (kind == 3) {
        r -= 2;
    } else if (kind == 4) {
        r -= 5;
    }
    switch (u.formation()) {
        case 0:
            r = (r * 3) / 4;
            break;
        case 1:
            r = r / 2;
            break;
        case 2:
            r = (r / 2) - 2;
            break;
        default:
            break;
    }
    if (r <= 1) r = 1;
    return r;
}

}  // namespace

void moveUnits(GameState& g) {
    FleetStarts start;
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kFleetSlots; ++j) {
            const UnitRecord& u = g.unit(s, j);
            start[static_cast<size_t>(s)][static_cast<size_t>(j)] = {u.inUse() == 1, u.x(), u.y()};
        }
    }
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kFleetSlots; ++j) {
            UnitRecord& u = g.unit(s, j);
            if (u.inUse() != 1) continue;
            stepTowardCourse(g, start, s, j);
            u.heading() =
                static_cast<std::int16_t>(turnStep(u.heading(), u.orderedHeading(), fleetTurnRate(g, u)));
        }
    }
}

namespace {

// A moving ship draws below 30 in 100, and then a new jitter of -1..1 on
// each axis (two more draws). The generator is a linear congruence, so the
// seeds one, two and three draws ahead are each one multiply-add from the
// present seed, worked out side by side; the outcome is then chosen without
// a branch on the random number. The same draws and the same seed afterwards
// as drawing them in turn, with the chain from one ship's seed to the next
// three times shorter.
inline void jitter(Random& random, ShipRecord& sh) {
    constexpr std::uint32_t a1 = Random::kMultiplier, c1 = Random::kIncrement;
    constexpr std::uint32_t a2 = a1 * a1, c2 = a1 * c1 + c1;
    constexpr std::uint32_t a3 = a2 * a1, c3 = a1 * c2 + c1;
    const std::uint32_t s = random.seed;
    const std::uint32_t s1 = a1 * s + c1, s2 = a2 * s + c2, s3 = a3 * s + c3;
    const bool takes = Random::draw(s1, 100) < 30;
    const int jx = Random::draw(s2, 3) - 1;
    const int jy = Random::draw(s3, 3) - 1;
    random.seed = takes ? s3 : s1;
    sh.jitterX() = static_cast<std::int16_t>(takes ? jx : sh.jitterX());
    sh.jitterY() = static_cast<std::int16_t>(takes ? jy : sh.jitterY());
}

// The ships of one fleet in play step toward their stations and turn; with
// placeFirst, each ship's station is placed first (placeStations, ship by
// ship: a station reads only its own ship and the unit's centre and heading,
// which the ships' steps leave alone, so one pass gives the two steps' result).
template <bool placeFirst>
void moveFleetShips(GameState& g, UnitRecord& u) {
    int stragglers = 0;
    const int arc = u.forwardArc();
    const int n = placeFirst ? std::clamp<int>(u.shipCount(), 0, kMaxShips) : u.shipCount();
    double ch = 0, sn = 0;
    if constexpr (placeFirst) {
        const double h = radiansOf(u.heading());
        ch = std::cos(h);
        sn = std::sin(h);
    }
    for (int k = 1; k <= n; ++k) {
        ShipRecord& sh = u.shipAt(k);
        if constexpr (placeFirst) placeStation(u, ch, sn, sh);
        int dx = sh.stationX() - sh.x();
        int dy = sh.stationY() - sh.y();
        if (dx != 0 || dy != 0) {
            double dist = distanceOf(dx, dy);
            double v = fullSpeedToward(sh.heading(), arc, dx, dy, dist) ? sh.speed() : sh.halfSpeed();
            double stepX = v * dx / dist;
            double stepY = v * dy / dist;
            int arrivals = 0;
            if (std::fabs(stepX) >= std::abs(dx)) {
                stepX = dx;
                ++arrivals;
            }
            if (std::fabs(stepY) >= std::abs(dy)) {
                stepY = dy;
                ++arrivals;
            }
            if (arrivals < 2) ++stragglers;
            sh.x() = static_cast<std::int16_t>(sh.x() + roundToInt(stepX));
            sh.y() = static_cast<std::int16_t>(sh.y() + roundToInt(stepY));
            jitter(g.random, sh);
        }
        sh.heading() = static_cast<std::int16_t>(turnStep(sh.heading(), sh.stationHeading(), sh.turnRate()));
    }
    u.stragglers() = static_cast<std::int16_t>(stragglers);
}

}  // namespace

void moveShips(GameState& g) {
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kFleetSlots; ++j) {
            UnitRecord& u = g.unit(s, j);
            if (u.inUse() == 1) moveFleetShips<false>(g, u);
        }
    }
}

void placeStationsAndMoveShips(GameState& g) {
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kFleetSlots; ++j) {
            UnitRecord& u = g.unit(s, j);
            if (u.inUse() != 1) continue;
            moveFleetShips<true>(g, u);
        }
    }
}

void recoverDisorder(GameState& g) {
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kFleetSlots; ++j) {
            UnitRecord& u = g.unit(s, j);
            if (u.inUse() != 1 || u.disorder() == 0) continue;
            u.disorder() = static_cast<std::int16_t>(std::max(u.disorder() - 3, 0));
        }
    }
}

}  // namespace qel
