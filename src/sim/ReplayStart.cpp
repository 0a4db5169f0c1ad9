// The start state of a replay: the save layout followed by what the next
// tick reads that a save does not hold, checked as the save loader checks.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "sim/Replay.h"
#include "sim/ReplayBytes.h"
#include "sim/StateHash.h"
#include "state/ByteIO.h"
#include "state/FilesSave.h"

namespace qel {

using replay_bytes::getU32;
using replay_bytes::putU32;

namespace {

// The fields after the save layout, in one order for both directions.
template <typename Io, typename State>
void transferExtras(Io& io, State& g) {
    io.u32(g.random.seed);
    io.u8(g.tickPhase);
    for (auto& v : g.simPhases) io.u8(v);
    for (auto& v : g.drawPhases) io.u8(v);
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kFleetSlots; ++j) {
            io.s16(g.rebuildThreshold[static_cast<size_t>(s)][static_cast<size_t>(j)]);
            io.u8(g.formationCooldown[static_cast<size_t>(s)][static_cast<size_t>(j)]);
            io.u8(g.courseCooldown[static_cast<size_t>(s)][static_cast<size_t>(j)]);
        }
        for (auto& v : g.batteryHit[static_cast<size_t>(s)]) io.u8(v);
    }
    io.s16(g.outcome);
    io.u8(g.ownWins);
    io.u8(g.enemyWins);
    io.u8(g.paused);
    io.u8(g.blinkPhase);
    io.s16(g.gameSpeed);
    io.u8(g.mapRedrawRequest);
    io.u8(g.panelRefreshRequest);
    io.u8(g.infoListStale);
    io.text(g.currentMusic);
    for (int s = 0; s < kSides; ++s) {
        auto& c = g.roster[static_cast<size_t>(s)][0];
        for (auto& w : c.w) io.s16(w);
        io.s16(c.portrait);
    }
    for (int s = 0; s < kSides; ++s)
        for (int j = 0; j < kSlots; ++j)
            for (auto& w : g.unit(s, j).ships[0].w) io.s16(w);
    // The ordered headings as they were: the save's check wraps 360 to 0,
    // while the game gives 360 (a compass or course order straight down).
    for (int s = 0; s < kSides; ++s)
        for (int j = 0; j < kSlots; ++j) io.s16(g.unit(s, j).orderedHeading());
}

struct WriteIo {
    ByteWriter w;
    void u8(std::uint8_t v) { w.u8(v); }
    void s16(std::int16_t v) { w.s16(v); }
    void u32(std::uint32_t v) { putU32(w, v); }
    void text(const Text& t) { w.text(t); }
};

struct ReadIo {
    ByteReader& r;
    void u8(std::uint8_t& v) { v = r.u8(); }
    void s16(std::int16_t& v) { v = r.s16(); }
    void u32(std::uint32_t& v) { v = getU32(r); }
    void text(Text& t) { t = r.text(); }
};

// The values a running operation can hold; anything else is refused.
std::string checkExtras(const GameState& g, const std::array<std::int16_t, kSides * kSlots>& rawHeadings) {
    auto range = [](long v, long lo, long hi, const std::string& field) -> std::string {
        if (v >= lo && v <= hi) return {};
        return field + ": " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." +
               std::to_string(hi);
    };
    std::string why;
    auto check = [&](long v, long lo, long hi, const std::string& field) {
        if (why.empty()) why = range(v, lo, hi, field);
    };
    check(g.tickPhase, 0, 8, "tickPhase");
    for (size_t i = 0; i < 9; ++i) {
        check(g.simPhases[i], 0, 1, "simPhases");
        check(g.drawPhases[i], 0, 1, "drawPhases");
    }
    for (size_t s = 0; s < kSides; ++s) {
        for (size_t j = 0; j < kFleetSlots; ++j) {
            check(g.rebuildThreshold[s][j], 0, kMaxShips, "rebuildThreshold");
            check(g.formationCooldown[s][j], 0, 255, "formationCooldown");
            check(g.courseCooldown[s][j], 0, 255, "courseCooldown");
        }
        for (auto v : g.batteryHit[s]) check(v, 0, 1, "batteryHit");
    }
    check(g.outcome, -1, -1, "outcome (the operation must be undecided)");
    check(g.ownWins, 0, 1, "ownWins");
    check(g.enemyWins, 0, 1, "enemyWins");
    check(g.paused, 0, 1, "paused");
    check(g.gameSpeed, 0, 1000, "gameSpeed");
    check(g.gameMode, 2, 2, "gameMode (the state must be an operation in progress)");
    for (auto h : rawHeadings) check(h, -32768, 32767, "orderedHeading");
    return why;
}

}  // namespace

std::uint64_t replayHash(GameState& g) {
    const auto vx = g.viewX, vy = g.viewY;
    const auto vw = g.viewWidth, vh = g.viewHeight;
    const auto speed = g.gameSpeed;
    const auto r = g.mapRedrawRequest, p = g.panelRefreshRequest, stale = g.infoListStale;
    g.viewX = g.viewY = 0;
    g.viewWidth = g.viewHeight = 0;
    g.gameSpeed = 0;
    g.mapRedrawRequest = g.panelRefreshRequest = g.infoListStale = 0;
    const std::uint64_t h = stateHash(g);
    g.viewX = vx;
    g.viewY = vy;
    g.viewWidth = vw;
    g.viewHeight = vh;
    g.gameSpeed = speed;
    g.mapRedrawRequest = r;
    g.panelRefreshRequest = p;
    g.infoListStale = stale;
    return h;
}

std::vector<std::uint8_t> encodeReplayState(const GameState& g) {
    std::vector<std::uint8_t> out = encodeSaveFile(g);
    WriteIo io;
    transferExtras(io, g);
    out.insert(out.end(), io.w.data().begin(), io.w.data().end());
    return out;
}

bool decodeReplayState(GameState& g, const std::vector<std::uint8_t>& bytes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "start state: " + why;
        return false;
    };
    if (bytes.size() < kSaveFileSize) return fail("truncated (" + std::to_string(bytes.size()) + " bytes)");
    auto staged = std::make_unique<GameState>(g);
    const std::vector<std::uint8_t> save(bytes.begin(), bytes.begin() + kSaveFileSize);
    std::string why;
    if (!decodeSaveFile(*staged, save, "start state", &why)) {
        const std::string suffix = "; the save was not loaded";
        if (why.size() > suffix.size() && why.compare(why.size() - suffix.size(), suffix.size(), suffix) == 0)
            why.resize(why.size() - suffix.size());
        if (error) *error = why;
        return false;
    }
    const std::vector<std::uint8_t> rest(bytes.begin() + kSaveFileSize, bytes.end());
    ByteReader r(rest);
    ReadIo io{r};
    // The wrapped headings stay as the check left them unless the raw value
    // is one the game gives (0..360).
    std::array<std::int16_t, kSides * kSlots> checked{};
    for (int i = 0; i < kSides * kSlots; ++i)
        checked[static_cast<size_t>(i)] = staged->unit(i / kSlots, i % kSlots).orderedHeading();
    transferExtras(io, *staged);
    if (r.shortRead()) return fail("truncated after the saved state");
    if (!r.atEnd()) return fail(std::to_string(rest.size() - r.position()) + " bytes too many");
    std::array<std::int16_t, kSides * kSlots> raw{};
    for (int i = 0; i < kSides * kSlots; ++i) {
        std::int16_t& h = staged->unit(i / kSlots, i % kSlots).orderedHeading();
        raw[static_cast<size_t>(i)] = h;
        if (h < 0 || h > 360) h = checked[static_cast<size_t>(i)];
    }
    why = checkExtras(*staged, raw);
    if (!why.empty()) return fail(why);
    g = std::move(*staged);
    return true;
}

namespace {

// The most ticks an operation can run unpaused from `g` before its time limit
// decides it and it closes, or nullopt when no time limit applies. The clock
// advances on the tick phases marked in simPhases (phases of a cycle of
// nine), and only while the battle is not paused; the verdict comes on the
// tick the clock reaches the limit, the close on the next clock tick. A cycle
// for the phase the start is in and one of slack are added.
std::optional<std::int64_t> runningTickLimit(const GameState& g) {
    const auto phases = std::count(g.simPhases.begin(), g.simPhases.end(), 1);
    if (phases == 0) return std::nullopt;
    std::optional<std::int64_t> limit;
    for (int s = 0; s < kSides; ++s)
        if (g.winByTime[static_cast<size_t>(s)] == 1)
            limit = std::min<std::int64_t>(limit.value_or(INT64_MAX), g.timeLimit[static_cast<size_t>(s)]);
    if (!limit) return std::nullopt;
    const std::int64_t advances = std::max<std::int64_t>(0, *limit - 1 - g.operationTime);
    const std::int64_t cycles = (advances + phases - 1) / phases;
    return 9 * (cycles + 3);
}

// The ticks of the replay that run unpaused: a pause order takes effect from
// the tick it is given before.
std::int64_t runningTicks(const GameState& start, const Replay& r) {
    bool paused = start.paused == 1;
    std::int64_t running = 0;
    std::uint32_t from = 0;
    for (const ReplayEvent& e : r.events) {
        if (e.order.kind != OrderKind::Pause || (e.order.a != 0 && e.order.a != 1)) continue;
        if (!paused) running += e.tick - from;
        from = e.tick;
        paused = e.order.a == 1;
    }
    if (!paused) running += r.endTick - from;
    return running;
}

}  // namespace

bool loadReplayStart(GameState& g, const Replay& r, std::string* error) {
    auto staged = std::make_unique<GameState>(g);
    if (!decodeReplayState(*staged, r.start, error)) return false;
    // A replay cannot run longer than the battle it claims to hold.
    if (const auto limit = runningTickLimit(*staged)) {
        const std::int64_t running = runningTicks(*staged, r);
        if (running > *limit) {
            if (error)
                *error = "endTick: " + std::to_string(r.endTick) + " ticks (" + std::to_string(running) +
                         " of them running), but the operation's time limit decides the battle within " +
                         std::to_string(*limit) + " running ticks";
            return false;
        }
    }
    if (replayHash(*staged) != r.checkpoints.front().hash) {
        if (error)
            *error =
                "start state: it does not match the replay's first checkpoint (damaged, or recorded by "
                "another version of the game)";
        return false;
    }
    g = std::move(*staged);
    return true;
}

}  // namespace qel
