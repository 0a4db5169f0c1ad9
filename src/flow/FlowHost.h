#pragma once
// What the campaign flow and the script runner need from whoever shows the
// game: the scene panel's text box, the screens, the camera scenes, the
// menus, the music and the start of an operation. The main window implements
// it; a headless host serves tests and qelvarin-sim --campaign.
#include <string>

#include "state/Text.h"

namespace qel {

struct GameState;

// The two screens of the window: the battle screen and the scene (the star
// map with the title menu or a story's text).
enum class Screen { Battle = 1, Scene = 2 };

class FlowHost {
public:
    virtual ~FlowHost() = default;

    // The text box of the scene panel: showScriptLine shows one line only,
    // appendScriptLine adds a line. The box is visible only while the camera
    // stands still.
    virtual void showScriptLine(GameState&, const Text& /*line*/) {}
    virtual void appendScriptLine(GameState&, const Text& /*line*/) {}
    // currentMusic changed: play it (music on, file present) or stop.
    virtual void musicChanged(GameState&) {}
    // Shows one screen (hiding the other) or hides one.
    virtual void showScreen(GameState&, Screen) {}
    virtual void hideScreen(GameState&, Screen) {}
    virtual bool sceneShown() const { return true; }
    // Camera scenes (flow/Camera.h) and the 3D view's timer.
    virtual void setScene(GameState&, int /*n*/) {}
    virtual void clear3DView() {}
    virtual void startViewTimer() {}
    virtual void stopViewTimer() {}
    // The File menu follows gameMode.
    virtual void refreshMenus(GameState&) {}
    // The window caption: the scenario's title during a game, none on the title.
    virtual void setCaption(const Text& /*scenarioTitle*/) {}
    // The picture hook of "&07", "&10" and "&11".
    virtual void picture(const Text& /*name*/, int /*mode*/) {}
    // The script now waits for a click on the scene panel (the panel is made
    // clickable); the flow is resumed by Campaign::click.
    virtual void waitingForClick(GameState&) {}
    // The simulation timer stops (the end of a game).
    virtual void stopSimulation() {}
    // Starts the current operation (stage set-up, battle screen, opening
    // dialog, timer). False when it could not be set up.
    virtual bool startOperation(GameState&) = 0;
    // A message for the player (the campaign ended on a missing operation, a
    // score file could not be written).
    virtual void notify(const std::string& /*utf8*/) {}
};

}  // namespace qel
