#pragma once
// The blink phase of the selected fleet (battle screen) and of the current
// operation's point (star map). The painters only read it; the window's
// steps advance it, each time before the picture that shows it is drawn.
#include <cstdint>

#include "state/GameState.h"

namespace qel {

// Before each radar drawing: 0, 1, 0, 1, ...; held at 1 (lit) while paused.
inline void advanceRadarBlink(GameState& g) {
    g.blinkPhase = static_cast<std::uint8_t>(g.blinkPhase + 1);
    if (g.blinkPhase > 1) g.blinkPhase = 0;
    if (g.paused == 1) g.blinkPhase = 1;
}

// Before each star-map drawing: 0..13 round.
inline void advanceStarMapBlink(GameState& g) {
    g.blinkPhase = static_cast<std::uint8_t>(g.blinkPhase + 1);
    if (g.blinkPhase >= 14) g.blinkPhase = 0;
}

}  // namespace qel
