#pragma once
// A tick host without a window: draws nothing, keeps a settable millisecond
// clock and records what the tick asked of it, so tests, tools and
// benchmarks can run battles exactly as the window would.
#include <array>
#include <cstdint>
#include <string>

#include "sim/Simulation.h"
#include "sim/TickHost.h"

namespace qel {

class HeadlessHost : public TickHost {
public:
    // The hit flashes are taken exactly as the window's map does.
    void drawBatteries(GameState& g) override;
    void drawShot(GameState&, int, int, int, int, int, int, int) override { ++shotsDrawn; }
    std::uint32_t tickCount() override { return clock; }
    void setStatusText(const std::string& utf8) override { statusText = utf8; }
    void setTimerInterval(int ms) override { timerInterval = ms; }
    void setTimerEnabled(bool enabled) override { timerEnabled = enabled; }
    void beep() override { ++beeps; }
    // A won operation is scored as the result dialog scores it.
    void showOperationResult(GameState& g, bool won) override;
    void operationClosed(GameState&, bool won) override {
        closed = true;
        closedWon = won;
    }
    void musicChanged(GameState&) override { ++musicChanges; }

    std::uint32_t clock = 0;
    std::string statusText;
    int timerInterval = 1;
    bool timerEnabled = true;
    int beeps = 0;
    long shotsDrawn = 0;
    long batteryDraws = 0;
    BatteryFlashes lastFlashes{};
    int musicChanges = 0;
    bool resultShown = false;
    bool resultWon = false;
    bool scoreWonOperation = true;  // score a won operation in showOperationResult
    int points = 0;
    std::array<int, 4> losses{};
    bool closed = false;
    bool closedWon = false;
};

}  // namespace qel
