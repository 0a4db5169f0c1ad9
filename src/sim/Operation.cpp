/*
 * Runs an operation without a window in steps of three SimulationTick calls, until the host
 * reports the operation closed or maxSimSteps steps have run. The two shorter overloads pass empty
 * hooks.
 */
#include "sim/Operation.h"

#include "sim/Simulation.h"

namespace qel {

OperationRun runOperation(GameState& g, HeadlessHost& host, long maxSimSteps) {
    return runOperation(g, host, maxSimSteps, nullptr);
}

OperationRun runOperation(GameState& g, HeadlessHost& host, long maxSimSteps,
                          const std::function<void(GameState&, long ticks)>& beforeTick) {
    return runOperation(g, host, maxSimSteps, beforeTick, nullptr);
}

OperationRun runOperation(GameState& g, HeadlessHost& host, long maxSimSteps,
                          const std::function<void(GameState&, long ticks)>& beforeTick,
                          const std::function<void(GameState&)>& afterTick) {
    OperationRun run;
    long ticks = 0;
    while (!host.closed && run.steps < maxSimSteps) {
        ++run.steps;
        for (int t = 0; t < 3 && !host.closed; ++t) {
            // Receives the ticks run so far, 0 before the first, so multiples of 3 fall on step
            // boundaries.
            if (beforeTick) beforeTick(g, ticks);
            ++ticks;
            const bool undecided = g.outcome == kUndecided;
            SimulationTick(g, host);
            // Set only on the tick where the outcome leaves kUndecided.
            if (undecided && g.outcome != kUndecided) run.decidedAt = decisionTime(g);
            if (afterTick) afterTick(g);
        }
    }
    // An operation still undecided at the step limit leaves run.outcome at its default.
    if (g.outcome != kUndecided) {
        run.outcome = g.ownWins == 1 ? OperationOutcome::OwnWon : OperationOutcome::EnemyWon;
    }
    return run;
}

}  // namespace qel
