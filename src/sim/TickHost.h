#pragma once
// What the simulation tick needs from whoever runs it: the drawing and panel
// steps, the timer, the millisecond clock, the beep and the closing of a
// decided operation. The main window implements it; HeadlessHost serves
// tests, tools and benchmarks.
#include <cstdint>
#include <string>

namespace qel {

struct GameState;

class TickHost {
public:
    virtual ~TickHost() = default;

    // Drawing steps of the tick, in the order the tick calls them.
    virtual void usePalette(GameState&) {}
    virtual void drawTerrain(GameState&) {}
    virtual void drawRadar(GameState&) {}  // draws and shows the radar
    virtual void drawShips(GameState&) {}
    virtual void drawShot(GameState&, int /*fromX*/, int /*fromY*/, int /*toX*/, int /*toY*/, int /*side*/,
                          int /*targetSlot*/, int /*phase*/) {}
    // Must call takeBatteryFlashes (sim/Simulation.h) exactly once, so that
    // a run with and without a window draws the same random numbers.
    virtual void drawBatteries(GameState& g) = 0;
    virtual void showMap(GameState&) {}
    virtual void drawCompass(GameState&) {}
    virtual void releasePalette(GameState&) {}
    virtual void refreshCommandPanel(GameState&) {}  // MainWindow.refreshCommandPanel(0)
    virtual void refreshInfoPanel(GameState&) {}

    // Status line: the caption of the status panel.
    virtual void setStatusText(const std::string& /*utf8*/) {}
    // Millisecond clock (GetTickCount).
    virtual std::uint32_t tickCount() = 0;

    // battleTimer: interval in ms (0 stops it) and the enabled switch.
    virtual void setTimerInterval(int /*ms*/) {}
    virtual void setTimerEnabled(bool /*enabled*/) {}

    virtual void beep() {}

    // The closing call of the victory judgement, after it has stopped the
    // timer and cleared the music: first the result is shown (the result
    // dialog scores a won operation), then, after a win, the core restores the
    // commanders lost in it, and finally the host hands over to the epilogue
    // scripts (won) or to the end of the game (lost).
    virtual void showOperationResult(GameState&, bool /*won*/) {}
    virtual void operationClosed(GameState&, bool /*won*/) {}
    // currentMusic changed (MainWindow.playMusic).
    virtual void musicChanged(GameState&) {}
};

}  // namespace qel
