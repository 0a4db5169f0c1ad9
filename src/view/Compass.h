#pragma once
// The heading compass, drawn into bitmap 3: the ordered heading as a line,
// the current heading as a triangle sized by the fleet's ship count, its
// number and three bars of its attack, defence and mobility.
#include "state/GameState.h"
#include "view/BitmapStore.h"

namespace qel::view {

struct AbilityValues {
    double attack = 0, defence = 0, mobility = 0;
};
void drawCompass(const GameState& g, BitmapStore& pal, const AbilityValues& values);

}  // namespace qel::view
