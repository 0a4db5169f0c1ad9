#pragma once
// The camera of the 3D star map: the scenes the game flow and the event
// scripts select. Plain arithmetic on the GameState's camera, no drawing.
#include "state/GameState.h"

namespace qel {

// What a scene asks of the window besides the camera values.
struct SceneEffect {
    bool showTitleScreen = false;  // the scene panel is shown (create_panel(2))
    bool startTimer = false;       // Timer2 runs at 40 ms
};

// Sets the camera to scene n:
//   0    blank view standing at 80; 1 approach the operations' markers (to 80);
//   2    fly into the battlefield (to 50); 3 move back out (to 160);
//   4/5  view mode 0/1; 254 blank view standing at 160;
//   any other: back to the title state, moving in to 160.
SceneEffect setScene(Camera& camera, int n);

// True when the camera stands still: the text box of the scene panel is
// shown only then.
inline bool cameraStill(const Camera& c) {
    return c.speed == 0.0;
}

}  // namespace qel
