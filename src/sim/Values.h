#pragma once
// Effective unit values and the bearing rule shared by the simulation, the
// heading compass, the ability bars and the command panel.
#include <array>
#include <cmath>

#include "state/GameState.h"
#include "state/Geometry.h"

namespace qel {

// Direction of a whole-degree heading 0..359 on the map: (-sin h, cos h).
struct HeadingVector {
    double x, y;
};
// Indexed by whole degrees 0..359.
inline const std::array<HeadingVector, 360> kHeadingVectors = [] {
    std::array<HeadingVector, 360> t{};
    for (int h = 0; h < 360; ++h) {
        const double r = radiansOf(h);
        t[static_cast<size_t>(h)] = {-std::sin(r), std::cos(r)};
    }
    return t;
}();

// Quadrant-correct arctangent of a / b, in [0, 2*pi).
double angleOf(double a, double b);
// Bearing of the map vector (dx, dy): 0 along +y, growing toward -x; [0, 2*pi).
double bearingTo(double dx, double dy);

// Attack of the live ship at list position k (1..shipCount).
double attackValue(const GameState& g, int side, int slot, int k);
// Defence of the ship with index shipIndex in the unit's ships.
double defenceValue(const GameState& g, int side, int slot, int shipIndex);
// The unit's full or reduced speed after formation and disorder.
double speedValue(const GameState& g, int side, int slot, bool full);

// What is left of a unit: the durability of its ships 1..shipCount (at most
// 500) added up, never below 0. The information panel and the map show it
// for a battery.
long remainingDurability(const UnitRecord& u);

enum DisorderKind { kFormationChange = 1, kCrowding = 2 };
void raiseDisorder(GameState& g, int side, int slot, int kind);

}  // namespace qel
