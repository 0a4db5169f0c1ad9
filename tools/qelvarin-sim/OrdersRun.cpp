/*
 * Turns an orders file into a tick-sorted list of scripted orders, feeds that list into a headless
 * operation run, and re-runs a recorded replay to check its hashes. readOrdersFile reads the bytes
 * and hands them to parseOrders, which parses the JSON while tracking the entry and field being
 * read, then builds each entry with parseEntry and checks the tick order. runWithOrders walks the
 * list with one cursor kept across ticks, giving each due order after selecting its fleet, and
 * passes given orders to an optional recorder. replayMain rebuilds the starting state from a
 * replay, verifies it and prints the result as JSON with an exit status.
 */
#include "OrdersRun.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "SimJson.h"
#include "common/Json.h"
#include "sim/Replay.h"
#include "sim/StateHash.h"
#include "state/FilesIo.h"

namespace qel::sim {

namespace {

// Orders files are small; anything larger is refused before it is parsed.
constexpr std::uintmax_t kMaxOrdersFileBytes = 16u << 20;

// Formats a 64-bit hash as exactly 16 lower-case hex digits, zero-padded, so hashes compare as
// text; the 17th byte holds the terminator.
std::string hex(std::uint64_t h) {
    char s[17];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(h));
    return s;
}

// One entry's fields; throws a message for anything malformed.
ScriptedOrder parseEntry(const nlohmann::json& e, std::size_t index) {
    // Reads a required whole number and checks it against lo..hi; every failure is thrown as a
    // std::string, which parseOrders turns into a Problem naming the entry.
    auto integer = [&](const char* field, long lo, long hi) -> long {
        if (!e.contains(field)) throw std::string("\"") + field + "\" is missing";
        const auto& v = e.at(field);
        if (!v.is_number_integer()) throw std::string("\"") + field + "\" is not a whole number";
        // An unsigned value above the signed range would turn negative in get<long>().
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(hi))
            throw std::string("\"") + field + "\" " + std::to_string(v.get<std::uint64_t>()) +
                " is outside " + std::to_string(lo) + ".." + std::to_string(hi);
        // Past the unsigned check the value fits a long, so a value below lo, such as tick -1
        // against 0, is refused by the range test here.
        const long n = v.get<long>();
        if (n < lo || n > hi)
            throw std::string("\"") + field + "\" " + std::to_string(n) + " is outside " +
                std::to_string(lo) + ".." + std::to_string(hi);
        return n;
    };
    auto boolean = [&](const char* field) -> bool {
        if (!e.contains(field)) throw std::string("\"") + field + "\" is missing";
        if (!e.at(field).is_boolean()) throw std::string("\"") + field + "\" is not true or false";
        return e.at(field).get<bool>();
    };
    // Returns the position of the text in `words`, not a game value; each caller maps that
    // position through its own array.
    auto word = [&](const char* field, std::initializer_list<const char*> words) -> int {
        if (!e.contains(field) || !e.at(field).is_string())
            throw std::string("\"") + field + "\" is missing or not a text";
        const std::string s = e.at(field).get<std::string>();
        int i = 0;
        for (const char* w : words) {
            if (s == w) return i;
            ++i;
        }
        throw std::string("\"") + field + "\" \"" + s + "\" is not one of the allowed words";
    };
    // The lambdas above run only when called, so this shape check still comes before any field is
    // read.
    if (!e.is_object()) throw std::string("not an object");
    ScriptedOrder o;
    o.entry = index;
    // Values outside what the window could give are read here and skipped
    // with a warning when the order comes due; only the shapes are refused.
    constexpr long kAny = 1L << 30;
    // tick is bounded to the signed 32-bit range; slot and the order fields to ±2^30 (kAny), which
    // keeps the i32 casts below lossless.
    o.tick = integer("tick", 0, 0x7FFFFFFF);
    o.slot = static_cast<int>(integer("slot", -kAny, kAny));
    if (!e.contains("order") || !e.at("order").is_string())
        throw std::string("\"order\" is missing or not a text");
    const std::string name = e.at("order").get<std::string>();
    const auto kind = orderKindNamed(name);
    auto i32 = [](long v) { return static_cast<std::int32_t>(v); };
    if (!kind) throw "unknown order \"" + name + "\"";
    // Each kind reads only its own fields; other keys in an entry are not looked at.
    switch (*kind) {
        case OrderKind::Course:
            o.order = Order::course(i32(integer("x", -kAny, kAny)), i32(integer("y", -kAny, kAny)));
            break;
        case OrderKind::Heading:
            o.order = Order::heading(i32(integer("degrees", -kAny, kAny)));
            break;
        // The file's word order close, normal, spread maps to field values 1, 0, 2, so "normal"
        // gives 0 and "close" gives 1.
        case OrderKind::Formation:
            // The unit's formation field: 0 normal, 1 close, 2 spread.
            o.order = Order::formation(
                std::array{1, 0, 2}[static_cast<size_t>(word("formation", {"close", "normal", "spread"}))]);
            break;
        // Word positions fixed, normal, auto map one to one onto the kHeading constants in that
        // order.
        case OrderKind::HeadingMode:
            o.order = Order::headingMode(
                std::array{kHeadingFixed, kHeadingNormal,
                           kHeadingAuto}[static_cast<size_t>(word("mode", {"fixed", "normal", "auto"}))]);
            break;
        case OrderKind::Attack:
            o.order = Order::attack(boolean("on"));
            break;
        case OrderKind::Command:
            // "direct" is position 0, so it gives command(true) and "delegate" gives
            // command(false).
            o.order = Order::command(word("mode", {"direct", "delegate"}) == 0);
            break;
        case OrderKind::Tracking:
            o.order = Order::tracking(boolean("on"));
            break;
        case OrderKind::View:
            o.order = Order::view(i32(integer("x", -kAny, kAny)), i32(integer("y", -kAny, kAny)));
            break;
        case OrderKind::Split:
            o.order =
                Order::split(i32(integer("commander", -kAny, kAny)), i32(integer("ships", -kAny, kAny)));
            break;
        case OrderKind::Merge:
            o.order = Order::merge(i32(integer("target", -kAny, kAny)), i32(integer("ships", -kAny, kAny)));
            break;
        default:
            // select is what "slot" does; pause and seed belong to replays.
            throw "unknown order \"" + name + "\"";
    }
    return o;
}

}  // namespace

// Returns every entry in file order, or nullopt after reporting one Problem whose field names the
// entry; the first malformed entry ends the parse.
std::optional<std::vector<ScriptedOrder>> parseOrders(const std::string& text, Problem* problem) {
    auto fail = [&](std::string field, std::string why) -> std::optional<std::vector<ScriptedOrder>> {
        report(problem, Problem{{}, std::move(field), 0, 0, std::move(why)});
        return std::nullopt;
    };
    // The parse follows the entries of the top-level array and the field of
    // each, so that a number too large for a double (1e400, a 400-digit
    // integer), which the library reports as out of range while parsing, is
    // named by its entry and field.
    using Event = nlohmann::json::parse_event_t;
    bool array = false;
    std::size_t entriesDone = 0;
    std::string field;
    // Depth 0 is the top-level value, 1 an entry, 2 a field of an entry; entriesDone counts
    // finished entries, so while entry k is being read it equals k. Returning true keeps every
    // value in the document.
    auto follow = [&](int depth, Event event, nlohmann::json& parsed) {
        if (depth == 0 && event == Event::array_start) array = true;
        if (depth == 1 && (event == Event::value || event == Event::object_end || event == Event::array_end))
            ++entriesDone;
        if (depth == 1 && event == Event::object_start) field.clear();
        if (depth == 2 && event == Event::key && parsed.is_string()) field = parsed.get<std::string>();
        return true;
    };
    nlohmann::json doc;
    try {
        // For [{"tick": 1e400}], array_start sets array, object_start clears field, the key sets
        // field to "tick", and the overflow is then reported as entry 0 with "\"tick\": not JSON:
        // ...".
        doc = nlohmann::json::parse(text, follow);
    } catch (const nlohmann::json::out_of_range& e) {
        const std::string why = std::string("not JSON: ") + e.what();
        // An out-of-range number outside any array has no entry to name.
        if (!array) return fail({}, why);
        return fail("entry " + std::to_string(entriesDone),
                    (field.empty() ? std::string() : "\"" + field + "\": ") + why);
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors give their line and column.
        return fail({}, std::string("not JSON: ") + e.what());
    }
    // An object or scalar at the top level parses but is refused here; an empty array yields an
    // empty list.
    if (!doc.is_array()) return fail({}, "not a JSON array of orders");
    std::vector<ScriptedOrder> orders;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        try {
            orders.push_back(parseEntry(doc[i], i));
        } catch (const std::string& why) {
            return fail("entry " + std::to_string(i), why);
        } catch (const nlohmann::json::exception& e) {
            // The checks above leave no library error reachable; one that slips
            // through still names the entry instead of ending the program.
            return fail("entry " + std::to_string(i), e.what());
        }
        // Equal ticks are allowed and keep their file order; runWithOrders depends on this order,
        // since its cursor never looks back.
        if (i > 0 && orders[i].tick < orders[i - 1].tick)
            return fail("entry " + std::to_string(i),
                        "tick " + std::to_string(orders[i].tick) +
                            " comes before the tick of the entry before it; the orders must be sorted by tick");
    }
    return orders;
}

std::optional<std::vector<ScriptedOrder>> readOrdersFile(const std::filesystem::path& path,
                                                         Problem* problem) {
    // Read errors and files over kMaxOrdersFileBytes are reported by readFileBytes itself.
    auto bytes = readFileBytes(path, problem, kMaxOrdersFileBytes);
    if (!bytes) return std::nullopt;
    Problem why;
    auto orders = parseOrders(std::string(bytes->begin(), bytes->end()), &why);
    // Only parse errors get the file name added here, since parseOrders sees just the text.
    if (!orders) {
        why.file = path.filename().string();
        report(problem, std::move(why));
    }
    return orders;
}

OperationRun runWithOrders(GameState& g, HeadlessHost& host, long maxSimSteps,
                           const std::vector<ScriptedOrder>& orders, const TickHooks& hooks,
                           ReplayRecorder* recorder, std::vector<RunWarning>* warnings) {
    // next is the index of the first order not yet given; it persists across ticks because the
    // per-tick lambda captures it by reference.
    std::size_t next = 0;
    // An order goes to the recorder only after applyOrder accepts it, so a recording holds just
    // the orders that took effect, selects included.
    auto give = [&](GameState& state, const Order& order, Problem* why) {
        if (!applyOrder(state, order, why)) return false;
        if (recorder) recorder->order(state, order);
        return true;
    };
    return runOperation(
        g, host, maxSimSteps,
        [&](GameState& state, long ticks) {
            // Every order with a tick at or below the current count is given before the tick, so
            // several may fall on one tick, and one whose tick has already passed is given at the
            // next call.
            for (; next < orders.size() && orders[next].tick <= ticks; ++next) {
                const ScriptedOrder& o = orders[next];
                Problem why;
                // The fleet button of the slot, unless it is already selected.
                bool given = o.slot == state.selectedSlot || give(state, Order::select(o.slot), &why);
                if (given) given = give(state, o.order, &why);
                if (given) continue;
                RunWarning w{"entry " + std::to_string(o.entry) + " (" + orderName(o.order.kind) + " at tick " +
                                 std::to_string(o.tick) + ", slot " + std::to_string(o.slot) + ") skipped",
                             why.text()};
                if (warnings)
                    warnings->push_back(std::move(w));
                else
                    std::cerr << "warning: " << w.what << ": " << w.why << "\n";
            }
            // beforeTick runs after the due orders, so the hook sees their effect on the state.
            if (hooks.beforeTick) hooks.beforeTick(state, ticks);
        },
        hooks.afterTick);
}

int replayMain(const std::filesystem::path& file, bool includeShips) {
    Problem error;
    const auto replay = readReplayFile(file, &error);
    // The fresh state is brought to its start-up values first; loadReplayStart then applies the
    // recording's start on top.
    auto g = std::make_unique<GameState>();
    startUpState(*g);
    if (!replay || !loadReplayStart(*g, *replay, &error)) {
        // The file name is prefixed only when the file was read; a read failure's message is
        // printed as is. Exit 2 covers both cases.
        std::cerr << "qelvarin-sim: " << (replay ? file.filename().string() + ": " : std::string()) << error
                  << "\n";
        return 2;
    }
    HeadlessHost host;
    const ReplayVerdict v = verifyReplay(*replay, *g, host);
    // The output has the shape of a battle run's JSON, plus the replay fields below.
    Json j = tools::globalsToJson(*g);
    j["units"] = tools::unitsToJson(*g, includeShips);
    j["rosters"] = rostersJson(*g);
    j.update(battleResultJson(*g, v.run, host));
    j["ticks"] = replay->endTick;
    j["replayHash"] = hex(v.actualHash);
    j["verified"] = v.verified;
    if (v.differs) {
        // A mismatch whose tick and expected hash are the recording's end ones is reported as the
        // end checkpoint; any other as periodic.
        const bool atEnd = v.differs->tick == replay->endTick && v.differs->hash == replay->endHash;
        j["differs"] = Json{{"checkpoint", atEnd ? "end" : "periodic"},
                            {"tick", v.differs->tick},
                            {"expected", hex(v.differs->hash)},
                            {"actual", hex(v.actualHash)}};
    }
    if (!v.refusedOrder.empty()) j["refusedOrder"] = v.refusedOrder;
    if (v.closedAt != 0) j["closedAt"] = v.closedAt;
    // host.closed says whether the re-run ended decided; it is compared with the recording's flag
    // even when the hashes agree.
    if (host.closed != replay->decided)
        j["decidedMismatch"] = std::string(replay->decided ? "the recording was decided, the re-run was not"
                                                           : "the re-run was decided, the recording was not");
    std::cout << j.dump(1) << "\n";
    // decidedMismatch does not change the exit status; only v.verified does.
    return v.verified ? 0 : 1;
}

}  // namespace qel::sim
