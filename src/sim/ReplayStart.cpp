// The start state of a replay: the save layout followed by what the next
// tick reads that a save does not hold, checked as the save loader checks.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "sim/Replay.h"
#include "sim/ReplayBytes.h"
#include "sim/StateHash.h"
#include "state/ByteIO.h"
#include "state/FilesSave.h"
#include "state/GlobalFields.h"

namespace qel {

using replay_bytes::getU32;
using replay_bytes::putU32;

namespace {

// The largest replay place of the globals list.
constexpr int kLastReplayPlace = [] {
    int last = 0;
    for (const GlobalField& f : kGlobals) last = f.replay > last ? f.replay : last;
    return last;
}();

constexpr int rowsAtPlace(int place) {
    int n = 0;
    for (const GlobalField& f : kGlobals) n += f.replay == place ? 1 : 0;
    return n;
}

// A per-side table: PerSide<std::array<T, N>>.
template <typename V>
constexpr bool kIsPerSideTable = [] {
    if constexpr (kIsStdArray<V>) {
        if constexpr (std::tuple_size_v<V> == kSides) return kIsStdArray<typename V::value_type>;
    }
    return false;
}();

// One value: an integer of the replay's widths, a text, or an array of them.
template <typename Io, typename V>
void transferValue(Io& io, V& v) {
    using T = std::remove_const_t<V>;
    if constexpr (kIsStdArray<T>) {
        for (auto& e : v) transferValue(io, e);
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        io.u8(v);
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
        io.s16(v);
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        io.u32(v);
    } else {
        static_assert(std::is_same_v<T, Text>, "a global the replay carries holds integers or texts");
        io.text(v);
    }
}

// The globals marked ReplayStart, by their place in the list.
template <typename Io, typename State>
void transferGlobals(Io& io, State& g) {
    for (int place = 1; place <= kLastReplayPlace; ++place) {
        if (rowsAtPlace(place) == 1) {
            forEachGlobal(g, [&](const GlobalField& f, auto& v, auto tag) {
                if constexpr (decltype(tag)::replay != 0)
                    if (f.replay == place) transferValue(io, v);
            });
            continue;
        }
        // Per-side tables sharing a place: side by side, the tables of one
        // length element by element (the lengths in the order of the list).
        std::vector<std::size_t> lengths;
        forEachGlobal(g, [&](const GlobalField& f, auto& v, auto) {
            if constexpr (kIsPerSideTable<std::remove_const_t<std::remove_reference_t<decltype(v)>>>)
                if (f.replay == place && std::find(lengths.begin(), lengths.end(), v[0].size()) == lengths.end())
                    lengths.push_back(v[0].size());
        });
        for (std::size_t s = 0; s < kSides; ++s)
            for (std::size_t length : lengths)
                for (std::size_t j = 0; j < length; ++j)
                    forEachGlobal(g, [&](const GlobalField& f, auto& v, auto) {
                        if constexpr (kIsPerSideTable<std::remove_const_t<std::remove_reference_t<decltype(v)>>>)
                            if (f.replay == place && v[s].size() == length) transferValue(io, v[s][j]);
                    });
    }
}

// Everything after the save layout, in one order for both directions: the
// globals, then the parts of records a save leaves out.
template <typename Io, typename State>
void transferExtras(Io& io, State& g) {
    transferGlobals(io, g);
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
std::optional<Problem> checkExtras(const GameState& g,
                                   const std::array<std::int16_t, kSides * kSlots>& rawHeadings) {
    std::optional<Problem> why;
    auto check = [&](long v, long lo, long hi, const char* field) {
        if (why || (v >= lo && v <= hi)) return;
        why = Problem{"start state", field, 0, 0,
                      std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi)};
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

std::vector<std::uint8_t> encodeReplayState(const GameState& g) {
    std::vector<std::uint8_t> out = encodeSaveFile(g);
    WriteIo io;
    transferExtras(io, g);
    out.insert(out.end(), io.w.data().begin(), io.w.data().end());
    return out;
}

bool decodeReplayState(GameState& g, const std::vector<std::uint8_t>& bytes, Problem* problem) {
    auto fail = [&](const std::string& why) { return report(problem, Problem{"start state", {}, 0, 0, why}); };
    if (bytes.size() < kSaveFileSize) return fail("truncated (" + std::to_string(bytes.size()) + " bytes)");
    auto staged = std::make_unique<GameState>(g);
    const std::vector<std::uint8_t> save(bytes.begin(), bytes.begin() + kSaveFileSize);
    if (std::optional<Problem> p = decodeSaveLayout(*staged, save, "start state")) return report(problem, *p);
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
    if (std::optional<Problem> p = checkExtras(*staged, raw)) return report(problem, *p);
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

bool loadReplayStart(GameState& g, const Replay& r, Problem* problem) {
    auto staged = std::make_unique<GameState>(g);
    if (!decodeReplayState(*staged, r.start, problem)) return false;
    // A replay cannot run longer than the battle it claims to hold.
    if (const auto limit = runningTickLimit(*staged)) {
        const std::int64_t running = runningTicks(*staged, r);
        if (running > *limit)
            return report(problem, Problem{{}, "endTick", 0, 0,
                                           std::to_string(r.endTick) + " ticks (" + std::to_string(running) +
                                               " of them running), but the operation's time limit decides the "
                                               "battle within " + std::to_string(*limit) + " running ticks"});
    }
    if (replayHash(*staged) != r.checkpoints.front().hash)
        return report(problem, Problem{"start state", {}, 0, 0,
                                       "it does not match the replay's first checkpoint (damaged, or recorded "
                                       "by another version of the game)"});
    g = std::move(*staged);
    return true;
}

}  // namespace qel
