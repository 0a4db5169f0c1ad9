#pragma once
// Runs an operation without a window: ticks until the operation has been
// closed or a step limit is reached.
#include <cstdint>
#include <functional>
#include <optional>

#include "sim/HeadlessHost.h"
#include "state/GameState.h"

namespace qel {

enum class OperationOutcome { Undecided, OwnWon, EnemyWon };

struct OperationRun {
    OperationOutcome outcome = OperationOutcome::Undecided;
    // The operation time at which it was decided: decisionTime() of the tick
    // that decided it, the time the panel shows when the operation ends.
    std::optional<std::int32_t> decidedAt;
    long steps = 0;  // simulation steps run (three ticks each)
};

// The operation time of a decision made on the tick just run: the judge
// reads the clock of the step in progress (one past operationTime, the
// count of steps completed), and that is the time shown when the operation
// closes on the next clock step. A time limit of 300 decides at 300.
inline std::int32_t decisionTime(const GameState& g) {
    return g.operationTime + 1;
}

// Ticks until host.closed or maxSimSteps simulation steps have passed. The
// outcome is the verdict once the operation is decided (closed or not).
OperationRun runOperation(GameState& g, HeadlessHost& host, long maxSimSteps);
// The same, calling beforeTick with the number of ticks run so far before
// every tick (scripted orders are given there).
OperationRun runOperation(GameState& g, HeadlessHost& host, long maxSimSteps,
                          const std::function<void(GameState&, long ticks)>& beforeTick);
// The same, calling afterTick after every tick as well (a recording counts
// the tick there, as the window's does).
OperationRun runOperation(GameState& g, HeadlessHost& host, long maxSimSteps,
                          const std::function<void(GameState&, long ticks)>& beforeTick,
                          const std::function<void(GameState&)>& afterTick);

}  // namespace qel
