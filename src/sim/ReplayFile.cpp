// The replay file: a header (magic, version, size and checksum of the
// content) and the content packed by zlib.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

#include "sim/Replay.h"
#include "sim/ReplayBytes.h"
#include "state/ByteIO.h"
#include "state/FilesIo.h"

namespace qel {

using replay_bytes::getU32;
using replay_bytes::getU64;
using replay_bytes::putU32;
using replay_bytes::putU64;

namespace {

// decodeReplay compares a file's first eight bytes with these before it reads anything else, so a
// file of another kind is refused with one message.
constexpr std::array<std::uint8_t, 8> kMagic = {'Q', 'E', 'L', 'V', 'R', 'P', 'L', 0x1A};
// Magic, version, uncompressed payload size and payload checksum. The zlib stream begins right
// after, at byte 18.
constexpr std::size_t kHeaderBytes = 8 + 2 + 4 + 4;
// The uncompressed payload: the start state (under 1 MB) and the orders; a
// file claiming more is refused before anything is unpacked.
constexpr std::uint32_t kMaxPayloadBytes = 128u << 20;
// One encoded order: tick, kind, a and b. This must match the loop in encodeReplay, because
// decodeReplay checks the whole order block for truncation with it before its loop reads.
constexpr std::size_t kEventBytes = 4 + 1 + 4 + 4;
// One encoded checkpoint: a 4-byte tick and an 8-byte hash.
constexpr std::size_t kCheckpointBytes = 4 + 8;

}  // namespace

// The payload order (scenario, operation, decided, endTick, endHash, the start state with its
// length, the orders with their count, the checkpoints with their count) is exactly the order
// decodeReplay reads. Changing one side needs the other and a new kReplayVersion.
std::vector<std::uint8_t> encodeReplay(const Replay& r) {
    ByteWriter p;
    p.u8(r.scenario);
    p.u8(r.operation);
    p.u8(r.decided ? 1 : 0);
    putU32(p, r.endTick);
    putU64(p, r.endHash);
    putU32(p, static_cast<std::uint32_t>(r.start.size()));
    p.bytes(r.start);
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
    // compressBound is zlib's worst case for this input. compress2 lowers packedSize to the bytes
    // it actually wrote.
    uLongf packedSize = compressBound(static_cast<uLong>(payload.size()));
    std::vector<std::uint8_t> packed(packedSize);
    // With a buffer of compressBound bytes the only way to fail is to run out
    // of memory.
    const int z = compress2(packed.data(), &packedSize, payload.data(), static_cast<uLong>(payload.size()), 6);
    if (z == Z_MEM_ERROR) throw std::bad_alloc();
    if (z != Z_OK) throw std::logic_error("compress2 refused a buffer of compressBound bytes");
    // The packed buffer is cut from the worst-case size down to the real stream length.
    packed.resize(packedSize);

    ByteWriter out;
    for (auto b : kMagic) out.u8(b);
    out.s16(static_cast<std::int16_t>(kReplayVersion));
    // The uncompressed size lets the reader allocate the payload exactly. It also lets the reader
    // refuse a stream that unpacks to a different length.
    putU32(out, static_cast<std::uint32_t>(payload.size()));
    // The checksum covers the unpacked payload, not the packed bytes. A stream that unpacks
    // cleanly into wrong content is still caught.
    putU32(out, static_cast<std::uint32_t>(crc32(0L, payload.data(), static_cast<uInt>(payload.size()))));
    std::vector<std::uint8_t> file = std::move(out.data());
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

std::optional<Replay> decodeReplay(const std::vector<std::uint8_t>& bytes, const std::string& fileName,
                                   Problem* problem) {
    // Each check can return this directly: it reports the file name, the offending field and the
    // reason, then yields no replay.
    auto failAt = [&](const std::string& field, const std::string& why) -> std::optional<Replay> {
        report(problem, Problem{fileName, field, 0, 0, why});
        return std::nullopt;
    };
    auto fail = [&](const std::string& why) { return failAt({}, why); };
    // The length test comes first, so the magic comparison and the header reads below never run
    // past a short buffer.
    if (bytes.size() < kHeaderBytes || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        return fail("not a Qelvarin replay");
    ByteReader h(bytes);
    h.skip(kMagic.size());
    const auto version = static_cast<std::uint16_t>(h.s16());
    if (version != kReplayVersion)
        return fail("replay format version " + std::to_string(version) + ", this program reads version " +
                    std::to_string(kReplayVersion));
    const std::uint32_t size = getU32(h), crc = getU32(h);
    // The claimed size is bounded before it sizes the allocation. Without this, an 18-byte header
    // could ask for up to 4 GB.
    if (size > kMaxPayloadBytes)
        return fail("claims " + std::to_string(size) + " bytes of content, too many");
    std::vector<std::uint8_t> payload(size);
    uLongf got = size;
    const int z = uncompress(payload.data(), &got, bytes.data() + kHeaderBytes,
                             static_cast<uLong>(bytes.size() - kHeaderBytes));
    // zlib may report success on a stream shorter than claimed, so the unpacked length is compared
    // as well.
    if (z != Z_OK || got != size) return fail("damaged (the content cannot be unpacked)");
    if (crc32(0L, payload.data(), static_cast<uInt>(payload.size())) != crc)
        return fail("damaged (checksum mismatch)");

    Replay r;
    ByteReader p(payload);
    r.scenario = p.u8();
    r.operation = p.u8();
    const std::uint8_t decided = p.u8();
    // Any byte other than 0 or 1 is refused rather than read as true.
    if (decided > 1) return failAt("decided", std::to_string(decided) + " is outside 0..1");
    r.decided = decided == 1;
    r.endTick = getU32(p);
    if (r.endTick > kReplayMaxTicks)
        return failAt("endTick", std::to_string(r.endTick) + " ticks, more than the " +
                                     std::to_string(kReplayMaxTicks) +
                                     " of the longest battle a replay may hold (ten hours at the fastest speed)");
    r.endHash = getU64(p);
    const std::uint32_t startSize = getU32(p);
    // The start state's claimed length is checked against the remaining payload before the bytes
    // are copied out.
    if (!p.has(startSize)) return fail("truncated in the start state");
    r.start.assign(payload.begin() + static_cast<std::ptrdiff_t>(p.position()),
                   payload.begin() + static_cast<std::ptrdiff_t>(p.position() + startSize));
    p.skip(startSize);
    const std::uint32_t events = getU32(p);
    // This is computed in 64 bits. At endTick 36,000,000 the bound is 36,000,001 × 1000 =
    // 36,000,001,000, which does not fit in 32 bits. The +1 allows orders given at the end.
    const std::uint64_t maxEvents = (std::uint64_t{r.endTick} + 1) * kReplayMaxOrdersPerTick;
    if (events > maxEvents)
        return failAt("orders", std::to_string(events) + ", more than the " + std::to_string(maxEvents) +
                                    " a battle of " + std::to_string(r.endTick) + " ticks can hold");
    if (!p.has(static_cast<std::size_t>(events) * kEventBytes)) return fail("truncated in the orders");
    r.events.reserve(events);
    for (std::uint32_t i = 0; i < events; ++i) {
        ReplayEvent e;
        e.tick = getU32(p);
        const std::uint8_t kind = p.u8();
        e.order.a = p.s32();
        e.order.b = p.s32();
        const std::string at = "order " + std::to_string(i);
        // Kinds run from 1 to kOrderKinds; 0 is refused.
        if (kind < 1 || kind > kOrderKinds) return failAt(at, "unknown kind " + std::to_string(kind));
        e.order.kind = static_cast<OrderKind>(kind);
        if (e.tick > r.endTick) return failAt(at, "tick " + std::to_string(e.tick) + " is after the end");
        // Ticks must not decrease, but equal ticks are allowed, since several orders may share one
        // tick.
        if (!r.events.empty() && e.tick < r.events.back().tick) return failAt(at, "out of tick order");
        r.events.push_back(e);
    }
    const std::uint32_t checkpoints = getU32(p);
    // One at the start and one after every kReplayCheckpointTicks ticks.
    const std::uint32_t expectedCheckpoints = r.endTick / kReplayCheckpointTicks + 1;
    if (checkpoints != expectedCheckpoints)
        return failAt("checkpoints", std::to_string(checkpoints) + ", a battle of " + std::to_string(r.endTick) +
                                         " ticks has " + std::to_string(expectedCheckpoints));
    if (!p.has(static_cast<std::size_t>(checkpoints) * kCheckpointBytes))
        return fail("truncated in the checkpoints");
    for (std::uint32_t i = 0; i < checkpoints; ++i) {
        ReplayCheckpoint c;
        c.tick = getU32(p);
        c.hash = getU64(p);
        const std::string at = "checkpoint " + std::to_string(i);
        const std::uint32_t expected = i * kReplayCheckpointTicks;
        // Checkpoint i must sit exactly at tick i × 300, so the list is complete and evenly
        // spaced.
        if (c.tick != expected)
            return failAt(at, "tick " + std::to_string(c.tick) + ", expected " + std::to_string(expected));
        if (c.tick > r.endTick) return failAt(at, "after the end");
        r.checkpoints.push_back(c);
    }
    if (r.checkpoints.empty()) return fail("no start checkpoint");
    // Bytes left after the checkpoints are refused; the whole payload must be consumed.
    if (!p.atEnd()) return fail(std::to_string(payload.size() - p.position()) + " bytes after the content");
    return r;
}

bool writeReplayFile(const std::filesystem::path& path, const Replay& r, Problem* problem) {
    std::vector<std::uint8_t> bytes;
    try {
        // Only running out of memory while packing becomes a reported problem. Writing then goes
        // through writeFileAtomically.
        bytes = encodeReplay(r);
    } catch (const std::bad_alloc&) {
        return report(problem, Problem{path.string(), {}, 0, 0, "not enough memory to pack the replay"});
    }
    return writeFileAtomically(path, bytes, problem);
}

std::optional<Replay> readReplayFile(const std::filesystem::path& path, Problem* problem) {
    // The file is capped at 64 MB before reading; the unpacked payload may be up to 128 MB.
    auto bytes = readFileBytes(path, problem, kReplayMaxFileBytes);
    if (!bytes) return std::nullopt;
    // Messages name only the file's name, not its full path.
    return decodeReplay(*bytes, path.filename().string(), problem);
}

}  // namespace qel
