/*
 * Reads, writes, records and plays back operation replays. A file is an 18-byte header (marker,
 * format version, unpacked size, CRC-32 of the unpacked content) followed by zlib-packed content:
 * scenario, operation, decided flag, end tick, end hash, the start state, the orders stamped with
 * the number of ticks run when they were given, and state hashes at each multiple of
 * kReplayCheckpointTicks from tick 0. The start state is a save file followed by the fields the
 * save lacks. ReplayRecorder builds a Replay while the game ticks. ReplayPlayer and verifyReplay
 * give its orders back before the same ticks and compare replayHash at every checkpoint and at the
 * end.
 */
#include "sim/Replay.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>

#include "sim/Simulation.h"
#include "sim/StateHash.h"
#include "state/ByteIO.h"
#include "state/FilesIo.h"
#include "state/FilesSave.h"

namespace qel {

namespace {

// The first eight bytes of every replay; decodeReplay rejects a file that does not begin with
// them.
constexpr std::array<std::uint8_t, 8> kMagic = {'Q', 'E', 'L', 'V', 'R', 'P', 'L', 0x1A};
// Marker 8 + version 2 + unpacked size 4 + CRC 4 = 18 bytes. The packed content starts right
// after.
constexpr std::size_t kHeaderBytes = 8 + 2 + 4 + 4;
// The uncompressed payload: the start state (under 1 MB) and the orders; a
// file claiming more is refused before anything is unpacked.
constexpr std::uint32_t kMaxPayloadBytes = 128u << 20;
// Tick 4 + kind 1 + a 4 + b 4 = 13 bytes per order. The count times this is checked against the
// remaining payload before any order is read.
constexpr std::size_t kEventBytes = 4 + 1 + 4 + 4;
// Tick 4 + hash 8 = 12 bytes per checkpoint.
constexpr std::size_t kCheckpointBytes = 4 + 8;

void putU32(ByteWriter& w, std::uint32_t v) {
    // Written through the signed writer; getU32 casts back, so every 32-bit pattern comes back
    // unchanged.
    w.s32(static_cast<std::int32_t>(v));
}
std::uint32_t getU32(ByteReader& r) {
    return static_cast<std::uint32_t>(r.s32());
}
void putU64(ByteWriter& w, std::uint64_t v) {
    // Low word first, then high: 0x0000000100000002 is written as 2, then 1. getU64 reassembles it
    // in the same order.
    putU32(w, static_cast<std::uint32_t>(v));
    putU32(w, static_cast<std::uint32_t>(v >> 32));
}
std::uint64_t getU64(ByteReader& r) {
    const std::uint64_t lo = getU32(r);
    return lo | (static_cast<std::uint64_t>(getU32(r)) << 32);
}

// The fields after the save layout, in one order for both directions.
template <typename Io, typename State>
void transferExtras(Io& io, State& g) {
    // This one template is used for both writing (WriteIo) and reading (ReadIo), so the two
    // directions cannot disagree on field order. A new field must be added here, in one place, and
    // the format version raised.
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

// Adapts ByteWriter to the interface transferExtras calls; it takes values.
struct WriteIo {
    ByteWriter w;
    void u8(std::uint8_t v) { w.u8(v); }
    void s16(std::int16_t v) { w.s16(v); }
    void u32(std::uint32_t v) { putU32(w, v); }
    void text(const Text& t) { w.text(t); }
};

// Adapts ByteReader to the same interface, storing through references into the staged state.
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
        // Only the first out-of-range field is reported; later checks leave `why` as it is.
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
    // A start state must be an undecided operation in progress: outcome -1 and gameMode 2.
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

// Clears the view, window size, game speed and redraw flags before hashing and restores them
// afterwards. Two runs that differ only in how the window showed them therefore hash equally. The
// state is written to meanwhile, which is why it is taken non-const.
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
    // The save layout comes first, so decodeReplayState can hand the first kSaveFileSize bytes to
    // the save decoder unchanged.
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
    // Everything is decoded into a copy, so `g` is untouched by any failure.
    auto staged = std::make_unique<GameState>(g);
    const std::vector<std::uint8_t> save(bytes.begin(), bytes.begin() + kSaveFileSize);
    std::string why;
    if (!decodeSaveFile(*staged, save, "start state", &why)) {
        const std::string suffix = "; the save was not loaded";
        // The save decoder's trailing "; the save was not loaded" is dropped, since no save is
        // being loaded here.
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
    // Keeps the headings the save check produced, before transferExtras overwrites them with the
    // raw values stored after the save.
    for (int i = 0; i < kSides * kSlots; ++i)
        checked[static_cast<size_t>(i)] = staged->unit(i / kSlots, i % kSlots).orderedHeading();
    transferExtras(io, *staged);
    // A short read means the extras end early. Leftover bytes mean the data holds more than the
    // extras; both are refused.
    if (r.shortRead()) return fail("truncated after the saved state");
    if (!r.atEnd()) return fail(std::to_string(rest.size() - r.position()) + " bytes too many");
    std::array<std::int16_t, kSides * kSlots> raw{};
    for (int i = 0; i < kSides * kSlots; ++i) {
        std::int16_t& h = staged->unit(i / kSlots, i % kSlots).orderedHeading();
        raw[static_cast<size_t>(i)] = h;
        // A raw heading in 0..360, such as 360, is kept. A raw value outside that range, such as
        // 400 or -5, falls back to the value from the save's check.
        if (h < 0 || h > 360) h = checked[static_cast<size_t>(i)];
    }
    why = checkExtras(*staged, raw);
    if (!why.empty()) return fail(why);
    // The copy replaces `g` only after every check has passed.
    g = std::move(*staged);
    return true;
}

std::vector<std::uint8_t> encodeReplay(const Replay& r) {
    ByteWriter p;
    // The content is written field by field in the order decodeReplay reads it.
    p.u8(r.scenario);
    p.u8(r.operation);
    p.u8(r.decided ? 1 : 0);
    putU32(p, r.endTick);
    putU64(p, r.endHash);
    putU32(p, static_cast<std::uint32_t>(r.start.size()));
    for (auto b : r.start) p.u8(b);
    putU32(p, static_cast<std::uint32_t>(r.events.size()));
    for (const ReplayEvent& e : r.events) {
        putU32(p, e.tick);
        p.u8(static_cast<std::uint8_t>(e.order.kind));
        p.s32(e.order.a);
        p.s32(e.order.b);
    }
    putU32(p, static_cast<std::uint32_t>(r.checkpoints.size()));
    for (const ReplayCheckpoint& c : r.checkpoints) {
        putU32(p, c.tick);
        putU64(p, c.hash);
    }
    const std::vector<std::uint8_t>& payload = p.data();
    // compressBound gives the largest packed size, so `packed` can hold the result. It is then
    // shrunk to the size compress2 reports, at level 6.
    uLongf packedSize = compressBound(static_cast<uLong>(payload.size()));
    std::vector<std::uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, payload.data(), static_cast<uLong>(payload.size()), 6);
    packed.resize(packedSize);

    ByteWriter out;
    for (auto b : kMagic) out.u8(b);
    out.s16(static_cast<std::int16_t>(kReplayVersion));
    // The header stores the unpacked size and the CRC-32 of the unpacked content, both checked
    // after unpacking.
    putU32(out, static_cast<std::uint32_t>(payload.size()));
    putU32(out, static_cast<std::uint32_t>(crc32(0L, payload.data(), static_cast<uInt>(payload.size()))));
    std::vector<std::uint8_t> file = std::move(out.data());
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

std::optional<Replay> decodeReplay(const std::vector<std::uint8_t>& bytes, const std::string& fileName,
                                   std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Replay> {
        if (error) *error = fileName + ": " + why;
        return std::nullopt;
    };
    if (bytes.size() < kHeaderBytes || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        return fail("not a Qelvarin replay");
    ByteReader h(bytes);
    h.skip(kMagic.size());
    const auto version = static_cast<std::uint16_t>(h.s16());
    if (version != kReplayVersion)
        return fail("replay format version " + std::to_string(version) + ", this program reads version " +
                    std::to_string(kReplayVersion));
    const std::uint32_t size = getU32(h), crc = getU32(h);
    // The claimed size is capped before the buffer is allocated, so a damaged header cannot ask
    // for a huge allocation.
    if (size > kMaxPayloadBytes)
        return fail("claims " + std::to_string(size) + " bytes of content, too many");
    std::vector<std::uint8_t> payload(size);
    uLongf got = size;
    const int z = uncompress(payload.data(), &got, bytes.data() + kHeaderBytes,
                             static_cast<uLong>(bytes.size() - kHeaderBytes));
    // Unpacking must fill exactly the claimed size. Less or more means the header and the content
    // disagree.
    if (z != Z_OK || got != size) return fail("damaged (the content cannot be unpacked)");
    if (crc32(0L, payload.data(), static_cast<uInt>(payload.size())) != crc)
        return fail("damaged (checksum mismatch)");

    Replay r;
    ByteReader p(payload);
    r.scenario = p.u8();
    r.operation = p.u8();
    const std::uint8_t decided = p.u8();
    if (decided > 1) return fail("decided: " + std::to_string(decided) + " is outside 0..1");
    r.decided = decided == 1;
    r.endTick = getU32(p);
    // Capped so the tick count fits a signed 32-bit value.
    if (r.endTick > 0x7FFFFFFFu) return fail("endTick: " + std::to_string(r.endTick) + " is too large");
    r.endHash = getU64(p);
    const std::uint32_t startSize = getU32(p);
    // has() confirms the whole start state is present before it is copied out.
    if (!p.has(startSize)) return fail("truncated in the start state");
    r.start.assign(payload.begin() + static_cast<std::ptrdiff_t>(p.position()),
                   payload.begin() + static_cast<std::ptrdiff_t>(p.position() + startSize));
    p.skip(startSize);
    const std::uint32_t events = getU32(p);
    // The count is widened before multiplying, so a large count cannot wrap. Once the check
    // passes, the reads in the loop cannot run short.
    if (!p.has(static_cast<std::size_t>(events) * kEventBytes)) return fail("truncated in the orders");
    r.events.reserve(events);
    for (std::uint32_t i = 0; i < events; ++i) {
        ReplayEvent e;
        e.tick = getU32(p);
        const std::uint8_t kind = p.u8();
        e.order.a = p.s32();
        e.order.b = p.s32();
        const std::string at = "order " + std::to_string(i) + ": ";
        if (kind < 1 || kind > kOrderKinds) return fail(at + "unknown kind " + std::to_string(kind));
        e.order.kind = static_cast<OrderKind>(kind);
        if (e.tick > r.endTick) return fail(at + "tick " + std::to_string(e.tick) + " is after the end");
        // Equal ticks are allowed, since several orders may be given before one tick; a decreasing
        // tick is refused.
        if (!r.events.empty() && e.tick < r.events.back().tick) return fail(at + "out of tick order");
        r.events.push_back(e);
    }
    const std::uint32_t checkpoints = getU32(p);
    if (!p.has(static_cast<std::size_t>(checkpoints) * kCheckpointBytes))
        return fail("truncated in the checkpoints");
    for (std::uint32_t i = 0; i < checkpoints; ++i) {
        ReplayCheckpoint c;
        c.tick = getU32(p);
        c.hash = getU64(p);
        const std::string at = "checkpoint " + std::to_string(i) + ": ";
        // Checkpoint i must sit at tick i × kReplayCheckpointTicks exactly: 0, then every
        // interval. Any gap or extra entry is refused.
        const std::uint32_t expected = i * kReplayCheckpointTicks;
        if (c.tick != expected)
            return fail(at + "tick " + std::to_string(c.tick) + ", expected " + std::to_string(expected));
        if (c.tick > r.endTick) return fail(at + "after the end");
        r.checkpoints.push_back(c);
    }
    // At least the tick-0 checkpoint is required, because loadReplayStart compares the start state
    // against it.
    if (r.checkpoints.empty()) return fail("no start checkpoint");
    if (!p.atEnd()) return fail(std::to_string(payload.size() - p.position()) + " bytes after the content");
    return r;
}

bool writeReplayFile(const std::filesystem::path& path, const Replay& r, std::string* error) {
    return writeFileAtomically(path, encodeReplay(r), error);
}

std::optional<Replay> readReplayFile(const std::filesystem::path& path, std::string* error) {
    std::string why;
    // The size limit is passed to readFileBytes, so a file larger than that is refused. Error
    // messages name only the file, not its folder.
    auto bytes = readFileBytes(path, &why, kReplayMaxFileBytes);
    if (!bytes) {
        if (error) *error = why;
        return std::nullopt;
    }
    return decodeReplay(*bytes, path.filename().string(), error);
}

bool loadReplayStart(GameState& g, const Replay& r, std::string* error) {
    auto staged = std::make_unique<GameState>(g);
    if (!decodeReplayState(*staged, r.start, error)) return false;
    // The decoded start state must hash to checkpoint 0. Otherwise the orders would be played on a
    // different state than the one recorded.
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

// ---------------------------------------------------------------- recorder

void ReplayRecorder::start(GameState& g) {
    // Starts a fresh Replay and stores the start state with its tick-0 checkpoint. lastSeed_ takes
    // the current seed, so only later changes are recorded as Seed orders.
    replay_ = Replay{};
    replay_.scenario = g.scenario;
    replay_.operation = g.operation;
    replay_.start = encodeReplayState(g);
    replay_.checkpoints.push_back({0, replayHash(g)});
    lastSeed_ = g.random.seed;
    active_ = true;
}

void ReplayRecorder::order(const GameState& g, const Order& o) {
    if (!active_) return;
    lastSeed_ = g.random.seed;
    auto& ev = replay_.events;
    // Orders are stamped with the number of ticks completed, and playback applies them before the
    // next tick. Consecutive view orders within one tick collapse into the last, so a radar drag
    // records one event per tick.
    if (o.kind == OrderKind::View && !ev.empty() && ev.back().tick == replay_.endTick &&
        ev.back().order.kind == OrderKind::View) {
        ev.back().order = o;
        return;
    }
    ev.push_back({replay_.endTick, o});
}

void ReplayRecorder::beforeTick(const GameState& g) {
    // A seed changed since the last tick or order, for example outside the battle, is recorded as
    // a Seed order at the current tick, so playback sets it before the same tick.
    if (!active_ || g.random.seed == lastSeed_) return;
    replay_.events.push_back({replay_.endTick, Order::seed(g.random.seed)});
    lastSeed_ = g.random.seed;
}

void ReplayRecorder::afterTick(GameState& g) {
    if (!active_) return;
    ++replay_.endTick;
    // Taking the seed after the tick means changes the tick itself makes are not recorded as
    // orders.
    lastSeed_ = g.random.seed;
    // The checkpoint ticks match what decodeReplay expects, each a multiple of
    // kReplayCheckpointTicks.
    if (replay_.endTick % kReplayCheckpointTicks == 0)
        replay_.checkpoints.push_back({replay_.endTick, replayHash(g)});
}

Replay ReplayRecorder::snapshot(GameState& g, bool decided) const {
    // Works on a copy, so recording can continue. A pending seed change is added to the copy only.
    Replay r = replay_;
    if (g.random.seed != lastSeed_) r.events.push_back({r.endTick, Order::seed(g.random.seed)});
    r.decided = decided;
    r.endHash = replayHash(g);
    return r;
}

Replay ReplayRecorder::finish(GameState& g, bool decided) {
    // Records any pending seed change before the end hash is taken. The recorder is then inactive
    // until start is called again.
    beforeTick(g);
    replay_.decided = decided;
    replay_.endHash = replayHash(g);
    active_ = false;
    return std::move(replay_);
}

Replay ReplayRecorder::finishAtLastCheckpoint() {
    const ReplayCheckpoint last = replay_.checkpoints.back();
    auto& ev = replay_.events;
    // Orders stamped at the checkpoint's tick or later would apply after that checkpoint's state.
    // Dropping them makes the end state equal to the checkpoint, so its hash serves as the end
    // hash.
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
    // Applies every order stamped at or before the ticks run so far. Playback continues past a
    // refused order, keeping only the first message.
    while (nextEvent_ < r_->events.size() && r_->events[nextEvent_].tick <= ticks_) {
        const ReplayEvent& e = r_->events[nextEvent_++];
        std::string why;
        if (!applyOrder(g, e.order, &why) && !refused)
            refused = "order at tick " + std::to_string(e.tick) + " (" + describeOrder(e.order) + "): " + why;
    }
    return refused;
}

std::optional<ReplayCheckpoint> ReplayPlayer::afterTick(GameState& g, std::uint64_t* actual) {
    ++ticks_;
    // Compares hashes only on the tick of the next expected checkpoint. On a mismatch it returns
    // the expected checkpoint, and `actual` receives the hash found.
    if (nextCheckpoint_ >= r_->checkpoints.size() || r_->checkpoints[nextCheckpoint_].tick != ticks_)
        return std::nullopt;
    const ReplayCheckpoint& c = r_->checkpoints[nextCheckpoint_++];
    const std::uint64_t h = replayHash(g);
    if (actual) *actual = h;
    if (h != c.hash) return c;
    return std::nullopt;
}

std::optional<ReplayCheckpoint> ReplayPlayer::finish(GameState& g, std::uint64_t* actual) {
    // Applies the orders stamped at the end tick, then compares with endHash. A mismatch is
    // reported as a checkpoint at endTick.
    applyDue(g);
    const std::uint64_t h = replayHash(g);
    if (actual) *actual = h;
    if (h != r_->endHash) return ReplayCheckpoint{r_->endTick, r_->endHash};
    return std::nullopt;
}

ReplayVerdict verifyReplay(const Replay& r, GameState& g, HeadlessHost& host) {
    ReplayVerdict v;
    ReplayPlayer player(std::make_shared<const Replay>(r));
    auto refused = [&](const std::optional<std::string>& why) {
        if (why && v.refusedOrder.empty()) v.refusedOrder = *why;
    };
    while (!player.atEnd()) {
        refused(player.applyDue(g));
        const bool undecided = g.outcome == -1;
        SimulationTick(g, host);
        // decidedAt is operationTime read right after the tick that moved the outcome away from
        // -1.
        if (undecided && g.outcome != -1) v.run.decidedAt = g.operationTime;
        if (auto bad = player.afterTick(g, &v.actualHash)) {
            v.differs = bad;
            break;
        }
    }
    if (!v.differs) {
        refused(player.applyDue(g));
        v.differs = player.finish(g, &v.actualHash);
    }
    // Three ticks make a step, rounded up: 7 ticks give (7 + 2) / 3 = 3 steps.
    v.run.steps = static_cast<long>((player.ticks() + 2) / 3);
    if (g.outcome != -1)
        v.run.outcome = g.ownWins == 1 ? OperationOutcome::OwnWon : OperationOutcome::EnemyWon;
    // Verified only when no hash differed, no order was refused, and the host closed exactly when
    // the recording says it was decided.
    v.verified = !v.differs && v.refusedOrder.empty() && host.closed == r.decided;
    return v;
}

}  // namespace qel
