// Recording, playing back and verifying a replay tick by tick.
#include <algorithm>

#include "sim/Replay.h"
#include "sim/Simulation.h"
#include "sim/StateDiff.h"

namespace qel {

// ---------------------------------------------------------------- recorder

void ReplayRecorder::keep(const GameState& g) {
    // Full copies are made only when a ReplayStates sink was given. There is one copy per
    // checkpoint, in order, so the copy for tick t sits at index t / kReplayCheckpointTicks, which
    // verifyReplay relies on.
    if (states_) states_->checkpoints.push_back(std::make_unique<GameState>(g));
}

void ReplayRecorder::start(GameState& g) {
    replay_ = Replay{};
    replay_.scenario = g.scenario;
    replay_.operation = g.operation;
    replay_.start = encodeReplayState(g);
    // The tick-0 checkpoint's copy takes index 0. lastSeed_ starts at the current seed, so only
    // later changes become seed events.
    replay_.checkpoints.push_back({0, replayHash(g)});
    if (states_) *states_ = ReplayStates{};
    keep(g);
    lastSeed_ = g.random.seed;
    active_ = true;
    full_ = false;
}

void ReplayRecorder::order(const GameState& g, const Order& o) {
    if (!active_ || full_) return;
    lastSeed_ = g.random.seed;
    auto& ev = replay_.events;
    // Several View orders on the same tick collapse into the last one. Any other order, or a View
    // on a later tick, is appended.
    if (o.kind == OrderKind::View && !ev.empty() && ev.back().tick == replay_.endTick &&
        ev.back().order.kind == OrderKind::View) {
        ev.back().order = o;
        return;
    }
    // Events carry the number of ticks completed so far: an order given between ticks t and t+1 is
    // stamped t and applied by applyDue before tick t+1 runs.
    ev.push_back({replay_.endTick, o});
}

void ReplayRecorder::beforeTick(const GameState& g) {
    // A seed changed outside any recorded order becomes a seed event at the current tick, so
    // playback sets the same seed before the same tick.
    if (!active_ || full_ || g.random.seed == lastSeed_) return;
    replay_.events.push_back({replay_.endTick, Order::seed(g.random.seed)});
    lastSeed_ = g.random.seed;
}

void ReplayRecorder::afterTick(GameState& g) {
    if (!active_ || full_) return;
    ++replay_.endTick;
    lastSeed_ = g.random.seed;
    if (replay_.endTick % kReplayCheckpointTicks == 0) {
        replay_.checkpoints.push_back({replay_.endTick, replayHash(g)});
        keep(g);
    }
    // A replay holds at most maxTicks_ ticks (a checkpoint tick): the
    // recording ends there, undecided, and the battle goes on unrecorded.
    if (replay_.endTick >= maxTicks_ && replay_.endTick % kReplayCheckpointTicks == 0) full_ = true;
}

// Only reached once full_ is set, which happens right after a checkpoint is pushed, so the last
// checkpoint's hash is the state at endTick.
Replay ReplayRecorder::atItsLimit() const {
    Replay r = replay_;
    r.decided = false;
    r.endHash = r.checkpoints.back().hash;
    return r;
}

// Copies the recording without ending it. A pending seed change goes into the copy only, and
// lastSeed_ and replay_ stay as they were.
Replay ReplayRecorder::snapshot(GameState& g, bool decided) const {
    if (full_) return atItsLimit();
    Replay r = replay_;
    if (g.random.seed != lastSeed_) r.events.push_back({r.endTick, Order::seed(g.random.seed)});
    r.decided = decided;
    r.endHash = replayHash(g);
    return r;
}

Replay ReplayRecorder::finish(GameState& g, bool decided) {
    if (full_) {
        active_ = false;
        return atItsLimit();
    }
    // Records any seed change not yet captured, so playback can reach the end hash. The recording
    // is then moved out, and the recorder stays inactive until start is called again.
    beforeTick(g);
    replay_.decided = decided;
    replay_.endHash = replayHash(g);
    if (states_) states_->end = std::make_unique<GameState>(g);
    active_ = false;
    return std::move(replay_);
}

Replay ReplayRecorder::finishAtLastCheckpoint() {
    const ReplayCheckpoint last = replay_.checkpoints.back();
    auto& ev = replay_.events;
    // Events stamped at or after the last checkpoint's tick are dropped, since playback would
    // apply them only after that checkpoint's state was hashed.
    ev.erase(std::remove_if(ev.begin(), ev.end(), [&](const ReplayEvent& e) { return e.tick >= last.tick; }),
             ev.end());
    replay_.endTick = last.tick;
    replay_.endHash = last.hash;
    replay_.decided = false;
    active_ = false;
    return std::move(replay_);
}

// ---------------------------------------------------------------- player

std::optional<std::string> ReplayPlayer::applyDue(GameState& g) {
    std::optional<std::string> refused;
    // A refused order is still consumed and play goes on; only the first refusal is described.
    while (nextEvent_ < r_->events.size() && r_->events[nextEvent_].tick <= ticks_) {
        const ReplayEvent& e = r_->events[nextEvent_++];
        Problem why;
        if (!applyOrder(g, e.order, &why) && !refused)
            refused = "order at tick " + std::to_string(e.tick) + " (" + describeOrder(e.order) + "): " + why.message;
    }
    return refused;
}

std::optional<ReplayCheckpoint> ReplayPlayer::afterTick(GameState& g, std::uint64_t* actual) {
    ++ticks_;
    // Hashes are compared only on ticks that carry the next checkpoint, and *actual is written
    // only then.
    if (nextCheckpoint_ >= r_->checkpoints.size() || r_->checkpoints[nextCheckpoint_].tick != ticks_)
        return std::nullopt;
    const ReplayCheckpoint& c = r_->checkpoints[nextCheckpoint_++];
    const std::uint64_t h = replayHash(g);
    if (actual) *actual = h;
    if (h != c.hash) return c;
    return std::nullopt;
}

std::optional<ReplayCheckpoint> ReplayPlayer::finish(GameState& g, std::uint64_t* actual) {
    // Events still due, such as a seed event stamped at endTick, are applied before the end hash
    // is compared.
    applyDue(g);
    const std::uint64_t h = replayHash(g);
    if (actual) *actual = h;
    if (h != r_->endHash) return ReplayCheckpoint{r_->endTick, r_->endHash};
    return std::nullopt;
}

ReplayVerdict verifyReplay(const Replay& r, GameState& g, HeadlessHost& host, const ReplayStates* recorded) {
    ReplayVerdict v;
    ReplayPlayer player(std::make_shared<const Replay>(r));
    auto refused = [&](const std::optional<std::string>& why) {
        if (why && v.refusedOrder.empty()) v.refusedOrder = *why;
    };
    while (!player.atEnd()) {
        refused(player.applyDue(g));
        const bool undecided = g.outcome == kUndecided;
        SimulationTick(g, host);
        if (undecided && g.outcome != kUndecided) v.run.decidedAt = decisionTime(g);
        if (auto bad = player.afterTick(g, &v.actualHash)) {
            v.differs = bad;
            break;
        }
        // The battle is over: the replay's own end cannot come after it.
        if (host.closed && !player.atEnd()) {
            v.closedAt = player.ticks();
            v.differs = ReplayCheckpoint{r.endTick, r.endHash};
            break;
        }
    }
    if (!v.differs) {
        refused(player.applyDue(g));
        v.differs = player.finish(g, &v.actualHash);
    }
    if (v.differs && recorded) {
        // The end-state copy is used only when the difference is the end hash itself; otherwise
        // the checkpoint copy is found by tick / kReplayCheckpointTicks.
        const bool atEnd = player.atEnd() && v.differs->hash == r.endHash && v.differs->tick == r.endTick;
        const std::size_t index = v.differs->tick / kReplayCheckpointTicks;
        const GameState* expected = atEnd ? recorded->end.get()
                                    : index < recorded->checkpoints.size() ? recorded->checkpoints[index].get()
                                                                            : nullptr;
        if (expected) v.differences = stateDifferences(*expected, g, 10, true);
    }
    // Steps round up: 7 ticks give (7 + 2) / 3 = 3.
    v.run.steps = static_cast<long>((player.ticks() + 2) / 3);
    if (g.outcome != -1)
        v.run.outcome = g.ownWins == 1 ? OperationOutcome::OwnWon : OperationOutcome::EnemyWon;
    // Verified only when there is no hash difference and no refused order, and the battle closed
    // exactly when the replay says it was decided.
    v.verified = !v.differs && v.refusedOrder.empty() && host.closed == r.decided;
    return v;
}

}  // namespace qel
