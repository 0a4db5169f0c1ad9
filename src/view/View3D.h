#pragma once
// The 3D star map (bitmap 4, 220 x 220): the turning sphere of stars, the
// scenario's operations as points, the grid the camera flies through toward
// the current operation, the stage's units as the radar shows them, and in
// the resting title state the game's caption laid over the stars.
#include "state/GameState.h"
#include "view/BitmapStore.h"

namespace qel::view {

// What a drawing of the view means for the title menu.
enum class View3DMenu {
    Unchanged,  // the blank view: the menu keeps its state
    Hidden,     // the camera is elsewhere: the menu is hidden
    Title,      // the resting title state: the caption is laid over the stars
};

// Renders bitmap 4 for the camera of g (palette taken and released inside).
// The current operation's point blinks with blinkPhase, which the view's
// timer step advances (advanceStarMapBlink) before each drawing. The caption
// bitmaps 9 and 10 must be ready (drawTitleCaption) for the title state.
View3DMenu draw3DView(const GameState& g, BitmapStore& pal);

}  // namespace qel::view
