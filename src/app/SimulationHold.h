#pragma once
// Holds the battle while something else has the player's attention (a dialog,
// a message, the radar drag): the battle timer stops, and when the hold ends
// it gets its enabled state back. A hold whose battle was replaced or ended
// meanwhile is released instead, leaving the timer as the new state set it.
#include "platform/Timer.h"

namespace qel {

class SimulationHold {
public:
    explicit SimulationHold(platform::Timer& timer) : timer_(timer), wasEnabled_(timer.enabled()) {
        timer_.setEnabled(false);
    }
    ~SimulationHold() {
        if (!released_) timer_.setEnabled(wasEnabled_);
    }
    SimulationHold(const SimulationHold&) = delete;
    SimulationHold& operator=(const SimulationHold&) = delete;

    // Ends the hold without giving the timer its state back.
    void release() { released_ = true; }

private:
    platform::Timer& timer_;
    bool wasEnabled_;
    bool released_ = false;
};

}  // namespace qel
