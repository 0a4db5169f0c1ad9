// Structure-aware mutators of the save, replay and stage targets. Byte-level
// mutation of an 857,856-byte save rarely hits a field that matters and
// never sets it to the value just past its limit; these mutators change one
// field (or a few related ones) at a time, found through the record tables,
// with the values a reader must handle: at, inside and just past each limit,
// counts that disagree with their lists, list entries out of range or
// repeated, and texts of every length.
//
// Where each field lies in the save layout and in a replay's start state is
// found by probing: a field of the battle's state is changed and the encoded
// bytes compared, so the mutators follow the encoders without a second
// description of the layout.
#include <array>
#include <cstring>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string_view>

#include "Targets.h"
#include "state/FilesSave.h"
#include "state/FilesUnitStage.h"
#include "state/RecordFields.h"
#include "state/ValueLimits.h"

namespace qel::fuzz {

namespace {

class Rng {
public:
    explicit Rng(unsigned seed) : r_(seed) {}
    std::uint32_t operator()(std::uint32_t n) { return n == 0 ? 0 : static_cast<std::uint32_t>(r_() % n); }
    std::uint32_t raw() { return static_cast<std::uint32_t>(r_()); }

private:
    std::mt19937 r_;
};

// A value for a field bounded by `limit` (nullptr: any 16-bit word): a bound,
// one past it, one inside it, the replacement, or anywhere in the range;
// now and then one of the values every count and index meets.
long long pickValue(const ValueLimit* limit, Rng& rng) {
    static constexpr long long common[] = {0, 1, -1, 2, 59, 60, 61, 255, 256, 359, 360, 499, 500, 501, 1000, 1001,
                                           1999, 2000, 32767, -32768};
    if (!limit || rng(6) == 0) {
        if (rng(4) == 0) return static_cast<std::int16_t>(rng.raw());
        return common[rng(std::size(common))];
    }
    switch (rng(8)) {
        case 0: return limit->lo;
        case 1: return limit->hi;
        case 2: return limit->lo - 1;
        case 3: return limit->hi + 1;
        case 4: return limit->lo + 1;
        case 5: return limit->hi - 1;
        case 6: return limit->replacement;
        default: {
            const unsigned long long span = static_cast<unsigned long long>(limit->hi - limit->lo) + 1;
            return limit->lo + static_cast<long long>(rng.raw() % (span == 0 ? 1 : span));
        }
    }
}

const ValueLimit* shipLimit(std::string_view name) {
    using namespace limits;
    if (name == "heading" || name == "stationHeading" || name == "relativeHeading") return &kHeading;
    if (name == "x" || name == "y" || name == "stationX" || name == "stationY") return &kPosition;
    if (name == "alive" || name == "shotPending") return &kInUse;
    if (name == "type") return &kShipType;
    if (name == "turnRate") return &kSavedShipTurnRate;
    if (name == "attack") return &kAttack;
    if (name == "defence") return &kDefence;
    if (name == "speed" || name == "halfSpeed") return &kMobility;
    if (name == "durability" || name == "maxDurability") return &kDurability;
    if (name == "shotUnit") return &kSlot;
    if (name == "shotShip") return &kOrderEntry;
    return nullptr;
}

const ValueLimit* unitLimit(std::string_view name) {
    using namespace limits;
    if (name == "heading" || name == "orderedHeading") return &kHeading;
    if (name == "x" || name == "y" || name == "destX" || name == "destY") return &kPosition;
    if (name == "shipCount") return &kShipCount;
    if (name == "slot") return &kSlot;
    if (name == "target") return &kTarget;
    if (name == "formation") return &kFormation;
    if (name == "commander") return &kCommander;
    if (name == "turnRate") return &kTurnRate;
    if (name == "speed" || name == "halfSpeed") return &kMobility;
    if (name == "inUse" || name == "attackAllowed" || name == "autoHeading" || name == "headingFixed" ||
        name == "direct")
        return &kInUse;
    return nullptr;
}

using Encoder = Bytes (*)(const GameState&);

// Where changing a field of the battle state changes the encoded bytes.
std::optional<std::size_t> probe(Encoder encode, const Bytes& base,
                                 const std::function<void(GameState&)>& change) {
    auto g = std::make_unique<GameState>(battleState());
    change(*g);
    const Bytes b = encode(*g);
    if (b.size() != base.size()) return std::nullopt;
    const auto diff = std::mismatch(base.begin(), base.end(), b.begin());
    if (diff.first == base.end()) return std::nullopt;
    return static_cast<std::size_t>(diff.first - base.begin());
}

// One kind of field of the layout: indexed by side, record and item (ship
// or list entry), with one entry per word. Where the layout is a regular
// array the offsets follow from strides; otherwise each place is probed
// once when first used.
struct Family {
    std::array<int, 3> counts;  // how many sides, records, items
    int firstItem = 0;          // the first item the layout holds
    struct Word {
        int index;                 // the word (or byte) poked
        const ValueLimit* limit;
        std::optional<std::size_t> origin;  // its offset at (0, 0, firstItem)
    };
    std::vector<Word> words;
    int bytes = 2;  // 2: a 16-bit word; 1: a text's length byte
    std::function<void(GameState&, int, int, int, int)> poke;
    std::array<std::ptrdiff_t, 3> stride{};
    bool linear = false;
    Encoder encode = nullptr;
    const Bytes* base = nullptr;
    mutable std::map<std::array<int, 4>, std::optional<std::size_t>> probed;

    std::optional<std::size_t> offset(const Word& w, int a, int b, int c) const {
        if (!w.origin) return std::nullopt;
        if (linear)
            return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*w.origin) + a * stride[0] + b * stride[1] +
                                            (c - firstItem) * stride[2]);
        const std::array<int, 4> key{a, b, c, w.index};
        auto it = probed.find(key);
        if (it == probed.end())
            it = probed.emplace(key, probe(encode, *base, [&](GameState& g) { poke(g, a, b, c, w.index); })).first;
        return it->second;
    }
};

// Finds the words' origins and tries strides, checked at two other places.
void locate(Family& f, Encoder encode, const Bytes& base) {
    f.encode = encode;
    f.base = &base;
    for (auto& w : f.words)
        w.origin = probe(encode, base, [&](GameState& g) { f.poke(g, 0, 0, f.firstItem, w.index); });
    const Family::Word* first = nullptr;
    for (const auto& w : f.words)
        if (w.origin && !first) first = &w;
    if (!first) return;
    for (int axis = 0; axis < 3; ++axis) {
        const int lowest = axis == 2 ? f.firstItem : 0;
        if (f.counts[axis] - lowest < 2) continue;
        std::array<int, 3> at{0, 0, f.firstItem};
        at[axis] = lowest + 1;
        const auto o = probe(encode, base, [&](GameState& g) { f.poke(g, at[0], at[1], at[2], first->index); });
        if (!o) return;
        f.stride[axis] = static_cast<std::ptrdiff_t>(*o) - static_cast<std::ptrdiff_t>(*first->origin);
    }
    f.linear = true;
    const std::array<std::array<int, 3>, 2> checks = {
        std::array<int, 3>{f.counts[0] - 1, f.counts[1] - 1, f.counts[2] - 1},
        std::array<int, 3>{f.counts[0] - 1, f.counts[1] / 2, (f.counts[2] + f.firstItem) / 2}};
    for (const auto& c : checks) {
        const auto want = f.offset(*first, c[0], c[1], c[2]);
        const auto got = probe(encode, base, [&](GameState& g) { f.poke(g, c[0], c[1], c[2], first->index); });
        if (got != want) f.linear = false;
    }
}

// The record families of the save layout (and of a replay's start state,
// which begins with it), located for one encoder, with the battle's bytes.
struct Layout {
    Bytes base;
    std::vector<Family> families;
};

void flip(std::int16_t& v) {
    v = static_cast<std::int16_t>(v ^ 0x5A5A);
}

std::unique_ptr<Layout> locateLayout(Encoder encode) {
    auto layout = std::make_unique<Layout>();
    layout->base = encode(battleState());
    std::vector<Family>& out = layout->families;

    Family ships{{kSides, kSlots, kMaxShips + 1}, 1, {}, 2,
                 [](GameState& g, int s, int j, int i, int w) {
                     flip(g.unit(s, j).ships[static_cast<std::size_t>(i)].w[static_cast<std::size_t>(w)]);
                 }};
    for (const WordField& f : fields::kShip) ships.words.push_back({f.word, shipLimit(f.name), {}});
    out.push_back(std::move(ships));

    Family units{{kSides, kSlots, 1}, 0, {}, 2,
                 [](GameState& g, int s, int j, int, int w) { flip(g.unit(s, j).block().w[static_cast<std::size_t>(w)]); }};
    for (const WordField& f : fields::kUnitBlock) units.words.push_back({f.word, unitLimit(f.name), {}});
    out.push_back(std::move(units));

    Family order{{kSides, kSlots, kMaxShips + 1}, 1, {{0, &limits::kOrderEntry, {}}}, 2,
                 [](GameState& g, int s, int j, int k, int) { flip(g.unit(s, j).order[static_cast<std::size_t>(k)]); }};
    out.push_back(std::move(order));

    Family commanders{{kSides, kRosterSize + 1, 1}, 1, {}, 2,
                      [](GameState& g, int s, int c, int, int w) {
                          flip(g.roster[static_cast<std::size_t>(s)][static_cast<std::size_t>(c)].w[static_cast<std::size_t>(w)]);
                      }};
    for (const RecordField& f : fields::kCommander) commanders.words.push_back({f.word, f.limit, {}});
    out.push_back(std::move(commanders));

    // The length bytes of the unit and commander names.
    Family unitNames{{kSides, kSlots, 1}, 0, {{0, nullptr, {}}}, 1,
                     [](GameState& g, int s, int j, int, int) { g.unit(s, j).name.bytes[0] ^= 0x5A; }};
    out.push_back(std::move(unitNames));
    Family commanderNames{{kSides, kRosterSize + 1, 1}, 1, {{0, nullptr, {}}}, 1,
                          [](GameState& g, int s, int c, int, int) {
                              g.roster[static_cast<std::size_t>(s)][static_cast<std::size_t>(c)].name.bytes[0] ^= 0x5A;
                          }};
    out.push_back(std::move(commanderNames));

    for (Family& f : out) locate(f, encode, layout->base);
    std::erase_if(out, [](const Family& f) {
        return std::none_of(f.words.begin(), f.words.end(), [](const Family::Word& w) { return w.origin.has_value(); });
    });
    return layout;
}

struct Edit {
    std::uint32_t at;
    Bytes bytes;
};

std::vector<Edit> parseEdits(const std::uint8_t* data, std::size_t size) {
    std::vector<Edit> edits;
    for (std::size_t i = 1; i + 4 <= size;) {
        Edit e;
        e.at = data[i] | (data[i + 1] << 8) | (static_cast<std::uint32_t>(data[i + 2]) << 16);
        const std::size_t n = data[i + 3];
        i += 4;
        for (std::size_t k = 0; k < n && i < size; ++k, ++i) e.bytes.push_back(data[i]);
        edits.push_back(std::move(e));
    }
    return edits;
}

// Writes the edits back behind the first byte; the oldest are dropped until
// they fit.
std::size_t writeEdits(std::uint8_t* data, std::size_t maxSize, std::uint8_t first, std::vector<Edit> edits) {
    auto size = [&] {
        std::size_t n = 1;
        for (const Edit& e : edits) n += 4 + e.bytes.size();
        return n;
    };
    while (!edits.empty() && size() > maxSize) edits.erase(edits.begin());
    if (maxSize == 0) return 0;
    std::size_t i = 0;
    data[i++] = first;
    for (const Edit& e : edits) {
        data[i++] = static_cast<std::uint8_t>(e.at);
        data[i++] = static_cast<std::uint8_t>(e.at >> 8);
        data[i++] = static_cast<std::uint8_t>(e.at >> 16);
        data[i++] = static_cast<std::uint8_t>(e.bytes.size());
        for (std::uint8_t b : e.bytes) data[i++] = b;
    }
    return i;
}

Bytes little(long long v, int bytes) {
    Bytes b;
    for (int k = 0; k < bytes; ++k) b.push_back(static_cast<std::uint8_t>(static_cast<unsigned long long>(v) >> (8 * k)));
    return b;
}

// A new edit of one field of one record, or of a few related ones.
std::vector<Edit> fieldEdits(const Layout& layout, Rng& rng) {
    std::vector<Edit> out;
    if (layout.families.empty()) return out;
    const Family& f = layout.families[rng(static_cast<std::uint32_t>(layout.families.size()))];
    std::vector<const Family::Word*> words;
    for (const auto& w : f.words)
        if (w.origin) words.push_back(&w);
    if (words.empty()) return out;
    const Family::Word& w = *words[rng(static_cast<std::uint32_t>(words.size()))];
    // Mostly records in play: the first fleets, the ships at the front of the list.
    auto index = [&](int count, int lowest) {
        if (count - lowest <= 1) return lowest;
        const auto span = static_cast<std::uint32_t>(count - lowest);
        const std::uint32_t how = rng(4);
        if (how == 0) return count - 1;
        if (how == 1) return lowest + static_cast<int>(rng(std::min<std::uint32_t>(span, 3)));
        return lowest + static_cast<int>(rng(span));
    };
    const int a = index(f.counts[0], 0), b = index(f.counts[1], 0), c = index(f.counts[2], f.firstItem);
    const auto place = f.offset(w, a, b, c);
    if (!place) return out;
    const std::size_t at = *place;
    if (f.bytes == 1) {
        // A text: its length, and a last byte that starts a two-byte character.
        static constexpr int lengths[] = {0, 1, 2, 15, 16, 254, 255};
        const int n = lengths[rng(std::size(lengths))];
        out.push_back({static_cast<std::uint32_t>(at), {static_cast<std::uint8_t>(n)}});
        if (n > 0 && rng(2) == 0) out.push_back({static_cast<std::uint32_t>(at + n), {0x81}});
        return out;
    }
    const std::uint32_t how = rng(6);
    if (how == 0 && f.counts[2] > 1) {
        // The same word copied from another item of the record (a repeated
        // list entry, two ships alike).
        const auto from = f.offset(w, a, b, index(f.counts[2], f.firstItem));
        const Bytes& base = layout.base;
        if (from && *from + 1 < base.size())
            out.push_back({static_cast<std::uint32_t>(at), {base[*from], base[*from + 1]}});
        return out;
    }
    if (how == 1) {
        // Several records at once: the same word of every item or record.
        const int n = 2 + static_cast<int>(rng(6));
        const long long v = pickValue(w.limit, rng);
        for (int k = 0; k < n; ++k) {
            const int cc = f.counts[2] > 1 ? std::min(c + k, f.counts[2] - 1) : 0;
            const int bb = f.counts[2] > 1 ? b : std::min(b + k, f.counts[1] - 1);
            if (const auto o = f.offset(w, a, bb, cc)) out.push_back({static_cast<std::uint32_t>(*o), little(v, 2)});
        }
        return out;
    }
    out.push_back({static_cast<std::uint32_t>(at), little(pickValue(w.limit, rng), 2)});
    return out;
}

// The shared body of the save and replay mutators. `extra` adds edits of
// what lies beyond the layout (a replay's events); it may return none.
std::size_t mutateEdits(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed,
                        ByteMutator bytes, const Layout& layout,
                        const std::function<std::vector<Edit>(Rng&)>& extra) {
    Rng rng(seed);
    // Whole files, and now and then any input, get libFuzzer's byte mutations.
    if (size == 0 || data[0] == 0 || rng(8) == 0) return bytes(data, size, maxSize);
    std::vector<Edit> edits = parseEdits(data, size);
    const std::uint32_t op = rng(10);
    if (op < 2 && !edits.empty()) {
        edits.erase(edits.begin() + rng(static_cast<std::uint32_t>(edits.size())));
    } else if (op < 4 && !edits.empty()) {
        // A new value for a field already edited.
        Edit& e = edits[rng(static_cast<std::uint32_t>(edits.size()))];
        if (e.bytes.size() == 2) e.bytes = little(pickValue(nullptr, rng), 2);
        else if (!e.bytes.empty()) e.bytes[rng(static_cast<std::uint32_t>(e.bytes.size()))] = static_cast<std::uint8_t>(rng.raw());
    } else {
        std::vector<Edit> more = rng(4) == 0 ? extra(rng) : std::vector<Edit>{};
        if (more.empty()) more = fieldEdits(layout, rng);
        for (Edit& e : more) edits.push_back(std::move(e));
    }
    return writeEdits(data, maxSize, data[0], std::move(edits));
}

}  // namespace

std::size_t mutateSave(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed, ByteMutator bytes) {
    static const std::unique_ptr<Layout> layout = locateLayout(&encodeSaveFile);
    return mutateEdits(data, size, maxSize, seed, bytes, *layout, [](Rng&) { return std::vector<Edit>{}; });
}

std::size_t mutateReplay(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed,
                         ByteMutator bytes) {
    static const std::unique_ptr<Layout> layout = locateLayout(&encodeReplayState);
    // An event's tick, order kind and arguments, at and past what a battle allows.
    auto events = [](Rng& rng) {
        std::vector<Edit> out;
        const Replay& r = battleReplay();
        if (r.events.empty()) return out;
        const std::size_t e = rng(static_cast<std::uint32_t>(r.events.size()));
        const std::size_t at = r.start.size() + 16 * e;
        static constexpr long long ticks[] = {0, 1, 299, 300, 301, kReplayMaxTicks, kReplayMaxTicks + 1LL,
                                              0x7FFFFFFF, 0xFFFFFFFF};
        static constexpr long long arguments[] = {-1, 0, 1, 2, 4, 5, 9, 10, 20, 21, 359, 360, 361, 499, 500, 501,
                                                  1999, 2000, 2001, -2147483648LL, 2147483647};
        switch (rng(4)) {
            case 0: {
                const long long t = rng(2) ? ticks[rng(std::size(ticks))] : r.endTick + static_cast<long long>(rng(3)) - 1;
                out.push_back({static_cast<std::uint32_t>(at), little(t, 4)});
                break;
            }
            case 1: out.push_back({static_cast<std::uint32_t>(at + 4), little(rng(2) ? rng(16) : 255, 4)}); break;
            default:
                out.push_back({static_cast<std::uint32_t>(at + 8 + 4 * rng(2)),
                               little(arguments[rng(std::size(arguments))], 4)});
                break;
        }
        return out;
    };
    return mutateEdits(data, size, maxSize, seed, bytes, *layout, events);
}

std::size_t mutateStage(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed,
                        ByteMutator bytes) {
    Rng rng(seed);
    if (size == 0 || rng(5) == 0) return bytes(data, size, maxSize);
    Diagnostics diag;
    StageFileData d = decodeStageFile(Bytes(data, data + size), "d1_1.dat", diag);
    const std::size_t s = rng(kSides);
    switch (rng(6)) {
        case 0:
        case 1:
        case 2: {
            // A value of a unit entry, bounded in play or out of it.
            StageUnitEntry& u = d.units[s][rng(kSlots)];
            const auto& f = fields::kStageUnit[rng(std::size(fields::kStageUnit))];
            u.*f.member = static_cast<std::int16_t>(pickValue(rng(2) ? f.inPlay : f.limit, rng));
            break;
        }
        case 3:
            d.timeLimit[s] = static_cast<std::int32_t>(rng(3) ? pickValue(&limits::kTimeLimit, rng)
                                                                : static_cast<std::int32_t>(rng.raw()));
            break;
        case 4: {
            static constexpr std::uint8_t flags[] = {0, 1, 2, 255};
            const std::uint8_t v = flags[rng(std::size(flags))];
            switch (rng(4)) {
                case 0: d.winByFlagship[s] = v; break;
                case 1: d.winByAllFleets[s] = v; break;
                case 2: d.winByTime[s] = v; break;
                default: d.winByBattery[s][rng(kBatteries)] = v; break;
            }
            if (rng(2)) (rng(2) ? d.fleetShipType : d.batteryShipType)[s] =
                static_cast<std::int16_t>(pickValue(rng(2) ? &limits::kShipType : &limits::kShipTypeInPlay, rng));
            break;
        }
        default: {
            // The music name or the second text: any length, names that leave
            // the folder, a cut two-byte character.
            Text& t = rng(2) ? d.music : d.text2;
            static constexpr std::string_view names[] = {"m1.mid", "../x.mid", "/etc/passwd", "a\\..\\..\\b.mid",
                                                         "music/m1.mid", ""};
            switch (rng(3)) {
                case 0: t.setSjis(names[rng(std::size(names))]); break;
                case 1: t.bytes[0] = static_cast<std::uint8_t>(rng(2) ? 255 : rng(256)); break;
                default:
                    if (t.bytes[0] > 0) t.bytes[t.bytes[0]] = 0x81;
                    break;
            }
            break;
        }
    }
    const Bytes out = encodeStageFile(d);
    if (out.size() > maxSize) return bytes(data, size, maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

}  // namespace qel::fuzz
