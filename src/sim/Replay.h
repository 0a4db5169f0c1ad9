#pragma once
// Replays: the state of an operation at its first tick, every order with the
// number of ticks that had run when it was given, and a state hash every 300
// ticks and at the end. Recorded by the window, played back by the window,
// verified headless by qelvarin-sim. The file layout is described in
// docs/tools.md.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/Operation.h"
#include "sim/HeadlessHost.h"
#include "sim/Orders.h"
#include "sim/StateHash.h"  // replayHash, the hash of the checkpoints
#include "state/GameState.h"
#include "state/Problem.h"

namespace qel {

constexpr std::uint16_t kReplayVersion = 1;
constexpr std::uint32_t kReplayCheckpointTicks = 300;
// The longest battle a replay may hold: ten hours at the fastest game speed
// (a tick a millisecond). A file claiming more is refused when it is read,
// so neither verification nor playback can be kept busy by a small file.
constexpr std::uint32_t kReplayMaxTicks = 36'000'000;
// The most orders a replay may hold for each tick it runs (and the end),
// far above what a player can give.
constexpr std::uint32_t kReplayMaxOrdersPerTick = 1000;
// Files larger than this are refused before they are read.
constexpr std::size_t kReplayMaxFileBytes = 64u << 20;

struct ReplayEvent {
    std::uint32_t tick = 0;  // ticks run when the order was given
    Order order;
    friend bool operator==(const ReplayEvent&, const ReplayEvent&) = default;
};

struct ReplayCheckpoint {
    std::uint32_t tick = 0;
    std::uint64_t hash = 0;
    friend bool operator==(const ReplayCheckpoint&, const ReplayCheckpoint&) = default;
};

struct Replay {
    std::uint8_t scenario = 0, operation = 0;
    bool decided = false;             // the operation was decided (else left before its end)
    std::uint32_t endTick = 0;        // ticks run in all
    std::vector<std::uint8_t> start;  // the start state (encodeReplayState)
    std::vector<ReplayEvent> events;  // by tick; several may share one
    // At tick 0 (the start state) and after every 300th tick, before the
    // orders given at that tick.
    std::vector<ReplayCheckpoint> checkpoints;
    // After endTick ticks and the orders given at the end.
    std::uint64_t endHash = 0;
};

// Everything the next tick reads: the save layout plus what a save does not
// hold (the generator, tick phase and its tables, cooldowns, thresholds,
// battery flashes, verdict, pause, music, ...).
std::vector<std::uint8_t> encodeReplayState(const GameState& g);
// Verifies the bytes as the save loader does and applies them to `g` (which
// keeps the star field, camera and settings). On failure `g` is untouched.
bool decodeReplayState(GameState& g, const std::vector<std::uint8_t>& bytes, Problem* problem);

std::vector<std::uint8_t> encodeReplay(const Replay& r);
// Refuses (with a message naming the file and what is wrong) a foreign,
// truncated, damaged or newer file.
std::optional<Replay> decodeReplay(const std::vector<std::uint8_t>& bytes, const std::string& fileName,
                                   Problem* problem);
bool writeReplayFile(const std::filesystem::path& path, const Replay& r, Problem* problem);
std::optional<Replay> readReplayFile(const std::filesystem::path& path, Problem* problem);

// The start state of a replay applied to `g`, checked against the replay's
// first checkpoint.
bool loadReplayStart(GameState& g, const Replay& r, Problem* problem);

// The states a recording passed through at its checkpoints and at its end,
// kept by a recorder asked to (tests), so that a checkpoint that differs on
// replay is explained value by value.
struct ReplayStates {
    std::vector<std::unique_ptr<GameState>> checkpoints;  // one per checkpoint
    std::unique_ptr<GameState> end;
};

// Records one operation as it is played: start() at its first tick, order()
// for every order applied, beforeTick()/afterTick() around every tick.
class ReplayRecorder {
public:
    // A recording ends, undecided, at the first checkpoint at or after
    // maxTicks ticks (kReplayMaxTicks, which a checkpoint falls on), so that
    // every replay the game writes can be read back.
    explicit ReplayRecorder(std::uint32_t maxTicks = kReplayMaxTicks) : maxTicks_(maxTicks) {}
    void start(GameState& g);
    bool active() const { return active_; }
    std::uint32_t ticks() const { return replay_.endTick; }
    // Records an order applied just now. A view order right after another at
    // the same tick replaces it (a radar drag gives one per mouse move).
    void order(const GameState& g, const Order& o);
    // A generator reseeded outside the battle (a dialog that seeds a new
    // game, cancelled) is recorded as a seed order.
    void beforeTick(const GameState& g);
    void afterTick(GameState& g);
    // Ends the recording with the state as it is now and hands the replay over.
    Replay finish(GameState& g, bool decided);
    // The replay finish() would give now, leaving the recording running.
    Replay snapshot(GameState& g, bool decided) const;
    // Ends the recording at its last checkpoint, for a state that has been
    // replaced without finish() (nothing after that checkpoint is kept).
    Replay finishAtLastCheckpoint();
    void abandon() { active_ = false; }
    // Keeps a copy of the state at every checkpoint and at the end in
    // `states` (nullptr: none).
    void keepStates(ReplayStates* states) { states_ = states; }

private:
    Replay atItsLimit() const;
    void keep(const GameState& g);
    std::uint32_t maxTicks_;
    bool active_ = false;
    bool full_ = false;  // maxTicks_ reached: nothing more is recorded
    ReplayStates* states_ = nullptr;
    std::uint32_t lastSeed_ = 0;
    Replay replay_;
};

// Plays a replay into a state: the events due before each tick, and the
// checkpoints compared after it.
class ReplayPlayer {
public:
    // The player shares the replay: it stays alive as long as the player.
    explicit ReplayPlayer(std::shared_ptr<const Replay> r) : r_(std::move(r)) {}
    std::uint32_t ticks() const { return ticks_; }
    bool atEnd() const { return ticks_ >= r_->endTick; }
    // Applies the orders given when ticks() ticks had run. Returns a message
    // for an order the state refuses (a sign of a diverged replay).
    std::optional<std::string> applyDue(GameState& g);
    // Counts a tick that has run and checks its checkpoint, if any. Returns
    // the checkpoint when it differs.
    std::optional<ReplayCheckpoint> afterTick(GameState& g, std::uint64_t* actual = nullptr);
    // At the end: applies the orders given after the last tick and compares
    // the end hash; returns the expected end (tick, hash) when it differs.
    std::optional<ReplayCheckpoint> finish(GameState& g, std::uint64_t* actual = nullptr);
    std::size_t checkpointsPassed() const { return nextCheckpoint_; }

private:
    std::shared_ptr<const Replay> r_;
    std::uint32_t ticks_ = 0;
    std::size_t nextEvent_ = 0, nextCheckpoint_ = 1;
};

struct ReplayVerdict {
    bool verified = false;
    std::optional<ReplayCheckpoint> differs;  // the expected checkpoint that differed
    std::uint64_t actualHash = 0;
    std::string refusedOrder;  // an order the re-simulated state refused
    // The ticks after which the re-run operation closed, before the replay's
    // end (which is then not verified); 0 when it did not.
    std::uint32_t closedAt = 0;
    // With the recording's states: what differs at the checkpoint that
    // differs (stateDifferences, the view left out).
    std::vector<std::string> differences;
    OperationRun run;
};

// Re-simulates the replay headless in `g` (its start state already loaded)
// with `host`, comparing every checkpoint. Given the states the recording
// passed through, a checkpoint that differs is explained in `differences`.
ReplayVerdict verifyReplay(const Replay& r, GameState& g, HeadlessHost& host,
                           const ReplayStates* recorded = nullptr);

}  // namespace qel
