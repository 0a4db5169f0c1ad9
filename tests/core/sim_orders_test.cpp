// The player's orders as values: each order's effects against the fields it
// must and must not change, the orders refused, and the replay of a battle
// fought with orders (recording, verification, damaged files).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>

#include "sim/Orders.h"
#include "sim/Organize.h"
#include "sim/Replay.h"
#include "sim/StateDiff.h"
#include "sim/StateHash.h"
#include "sim/Values.h"
#include "state/FilesSave.h"
#include "sim_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// Builds a fresh four-fleet battle each call, so every case starts from the same state: side 0
// holds slots 0 and 1 on the left, facing +x (270), and side 1 holds slots 0 and 1 at x 1400,
// facing −x (90).
std::unique_ptr<GameState> battle() {
    auto g = std::make_unique<GameState>();
    // delegateAll is false, so the fixture does not clear direct() on side 0's fleets; the
    // "delegate" case relies on the order itself setting it to 0.
    setUpBattle(*g,
                {{0, 0, 600, 1000, 120, 270},
                 {0, 1, 650, 900, 40, 270},
                 {1, 0, 1400, 1000, 100, 90},
                 {1, 1, 1400, 800, 60, 90}},
                7, false);
    // Gives both sides the flagship and all-fleets victory conditions, so a recorded battle can be
    // decided and close the host.
    flagshipOrAllFleets(*g);
    return g;
}

// The fields an order may write, copied from `from` into `to`.
using Fields = std::function<void(GameState& to, const GameState& from)>;

// Copies one field of side 0's slot-0 fleet from the state before the order back into the state
// after it, undoing that field's write so the hash comparison sees only the other fields.
#define FLEET_FIELD(name) [](GameState& t, const GameState& f) { t.unit(0, 0).name() = f.unit(0, 0).name(); }
// Does the same for a plain member of GameState rather than a fleet field.
#define GLOBAL(name) [](GameState& t, const GameState& f) { t.name = f.name; }

// One order under test. prepare runs on the state before the order, so both copies share it.
// expect receives both states. writes lists every field the order is allowed to touch. A null
// prepare or expect is skipped, and an empty writes list means the order must change nothing
// hashed.
struct Case {
    const char* what;
    std::function<void(GameState&)> prepare;  // before the order
    Order order;
    std::function<void(const GameState& before, const GameState& after)> expect;
    std::vector<Fields> writes;  // everything else must stay as it was
};

}  // namespace

// For each case, the order is applied to a copy and its effects are checked. Every allowed field
// is then restored from the original, so equal hashes prove the order wrote nothing else. This
// relies on stateHash seeing every simulated field, which the golden hash test checks for a
// sample.
TEST(Orders, EachOrderWritesExactlyItsFields) {
    const std::vector<Case> cases = {
        {"select",
         nullptr,
         Order::select(1),
         [](const GameState&, const GameState& a) {
             // Selecting a fleet also asks for a map redraw.
             EXPECT_EQ(a.selectedSlot, 1);
             EXPECT_EQ(a.mapRedrawRequest, 1);
         },
         {GLOBAL(selectedSlot), GLOBAL(mapRedrawRequest)}},
        {"select the selected fleet", nullptr, Order::select(0), nullptr, {}},
        {"course turns a normal-mode fleet toward it",
         nullptr,
         Order::course(600, 700),
         [](const GameState&, const GameState& a) {
             // The fleet stands at (600, 1000), so the point (600, 700) lies straight along −y.
             // With heading 0 meaning +y, that gives an ordered heading of 180.
             EXPECT_EQ(a.unit(0, 0).destX(), 600);
             EXPECT_EQ(a.unit(0, 0).destY(), 700);
             EXPECT_EQ(a.unit(0, 0).orderedHeading(), 180);  // straight up
         },
         {FLEET_FIELD(destX), FLEET_FIELD(destY), FLEET_FIELD(orderedHeading)}},
        {"course on a fixed heading",
         [](GameState& g) { g.unit(0, 0).headingFixed() = 1; },
         Order::course(900, 1000),
         [](const GameState&, const GameState& a) { EXPECT_EQ(a.unit(0, 0).destX(), 900); },
         {FLEET_FIELD(destX), FLEET_FIELD(destY)}},
        {"course on automatic heading with a target",
         [](GameState& g) {
             // With automatic heading and a target, the course order leaves orderedHeading alone
             // and sets only the destination.
             g.unit(0, 0).autoHeading() = 1;
             g.unit(0, 0).target() = 1;
         },
         Order::course(300, 1000),
         nullptr,
         {FLEET_FIELD(destX), FLEET_FIELD(destY)}},
        {"course on automatic heading without a target",
         [](GameState& g) {
             // With no target (−1), the fleet turns toward the course instead. From (600, 1000) to
             // (300, 1000) is −x, which is heading 90.
             g.unit(0, 0).autoHeading() = 1;
             g.unit(0, 0).target() = -1;
         },
         Order::course(300, 1000),
         [](const GameState&, const GameState& a) { EXPECT_EQ(a.unit(0, 0).orderedHeading(), 90); },
         {FLEET_FIELD(destX), FLEET_FIELD(destY), FLEET_FIELD(orderedHeading)}},
        {"heading leaves a fixed mode for the normal one",
         [](GameState& g) { g.unit(0, 0).headingFixed() = 1; },
         Order::heading(180),
         [](const GameState&, const GameState& a) {
             // A heading order clears headingFixed and asks for a panel refresh. autoHeading is
             // listed as writable because the order may clear it as well.
             EXPECT_EQ(a.unit(0, 0).orderedHeading(), 180);
             EXPECT_EQ(a.unit(0, 0).headingFixed(), 0);
             EXPECT_EQ(a.panelRefreshRequest, 1);
         },
         {FLEET_FIELD(orderedHeading), FLEET_FIELD(headingFixed), FLEET_FIELD(autoHeading),
          GLOBAL(panelRefreshRequest)}},
        {"formation change raises the disorder",
         nullptr,
         Order::formation(1),
         [](const GameState&, const GameState& a) {
             // A real formation change marks side 0's slot 0 for a formation rebuild and raises
             // disorder to at least 40.
             EXPECT_EQ(a.unit(0, 0).formation(), 1);
             EXPECT_GE(a.unit(0, 0).disorder(), 40);
             EXPECT_EQ(a.rebuildFormation[0][0], 1);
         },
         {FLEET_FIELD(formation), FLEET_FIELD(disorder), GLOBAL(rebuildFormation)}},
        {"the same formation only re-lays the fleet",
         nullptr,
         Order::formation(0),
         [](const GameState&, const GameState& a) { EXPECT_EQ(a.rebuildFormation[0][0], 1); },
         {GLOBAL(rebuildFormation)}},
        {"fixed heading holds the heading of the moment",
         [](GameState& g) { g.unit(0, 0).heading() = 123; },
         Order::headingMode(kHeadingFixed),
         [](const GameState&, const GameState& a) {
             // Fixing the heading copies the current heading (123) into orderedHeading, so the
             // fleet holds the heading it has at that moment.
             EXPECT_EQ(a.unit(0, 0).headingFixed(), 1);
             EXPECT_EQ(a.unit(0, 0).orderedHeading(), 123);
         },
         {FLEET_FIELD(headingFixed), FLEET_FIELD(autoHeading), FLEET_FIELD(orderedHeading)}},
        {"automatic heading",
         [](GameState& g) { g.unit(0, 0).headingFixed() = 1; },
         Order::headingMode(kHeadingAuto),
         [](const GameState&, const GameState& a) {
             // Switching to automatic heading clears the fixed flag, so the two modes never remain
             // set together.
             EXPECT_EQ(a.unit(0, 0).autoHeading(), 1);
             EXPECT_EQ(a.unit(0, 0).headingFixed(), 0);
         },
         {FLEET_FIELD(headingFixed), FLEET_FIELD(autoHeading)}},
        {"hold fire",
         nullptr,
         Order::attack(false),
         [](const GameState&, const GameState& a) { EXPECT_EQ(a.unit(0, 0).attackAllowed(), 0); },
         {FLEET_FIELD(attackAllowed)}},
        {"delegate",
         nullptr,
         Order::command(false),
         [](const GameState&, const GameState& a) { EXPECT_EQ(a.unit(0, 0).direct(), 0); },
         {FLEET_FIELD(direct)}},
        {"tracking",
         nullptr,
         Order::tracking(true),
         [](const GameState&, const GameState& a) { EXPECT_EQ(a.tracking, 1); },
         {GLOBAL(tracking), GLOBAL(mapRedrawRequest)}},
        {"view is clamped and ends tracking",
         [](GameState& g) { g.tracking = 1; },
         Order::view(1950, -40),
         [](const GameState& b, const GameState& a) {
             // The view is clamped to the 2000-wide field: x 1950 becomes 2000 minus the view
             // width, and y −40 becomes 0.
             EXPECT_EQ(a.viewX, 2000 - b.viewWidth);
             EXPECT_EQ(a.viewY, 0);
             EXPECT_EQ(a.tracking, 0);
         },
         {GLOBAL(viewX), GLOBAL(viewY), GLOBAL(tracking), GLOBAL(mapRedrawRequest)}},
        {"pause",
         nullptr,
         Order::pause(true),
         [](const GameState&, const GameState& a) { EXPECT_EQ(a.paused, 1); },
         {GLOBAL(paused), GLOBAL(blinkPhase)}},
    };
    // Each case gets its own battle, so one order's effects cannot leak into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto before = battle();
        if (c.prepare) c.prepare(*before);
        auto after = std::make_unique<GameState>(*before);
        Problem why;
        // applyOrder returns false when it refuses an order and fills why; every order in this
        // table must be accepted.
        ASSERT_TRUE(applyOrder(*after, c.order, &why)) << why;
        if (c.expect) c.expect(*before, *after);
        // The restore runs after expect, so expect still sees the order's writes.
        for (const Fields& f : c.writes) f(*after, *before);
        // Any difference left at this point is a write outside the case's writes list.
        EXPECT_EQ(stateHash(*after), stateHash(*before)) << "a field outside the order's changed";
        // blinkPhase is compared on its own after the restore, so it must stay unchanged for every
        // case that does not list it.
        EXPECT_EQ(after->blinkPhase, before->blinkPhase);
    }
}

// The split and merge orders must do exactly what the core functions splitFleet and mergeFleet do,
// and nothing more.
TEST(Orders, SplitAndMergeAreTheCoreFunctions) {
    auto g = battle();
    // Roster entry 5 of side 0 becomes a commander attached to fleet slot 0 who leads no unit
    // (unitSlot −1), so splitCandidates has someone to offer.
    g->roster[0][5].fleetSlot() = 0;  // a free commander of the flagship fleet
    g->roster[0][5].unitSlot() = -1;
    g->roster[0][5].leadership() = 30;
    const auto candidates = splitCandidates(*g, 0);
    ASSERT_FALSE(candidates.empty());
    auto viaFunction = std::make_unique<GameState>(*g);
    // splitFleet returns a negative value on failure; otherwise the split went ahead.
    ASSERT_GE(splitFleet(*viaFunction, 0, candidates[0], 20), 0);
    ASSERT_TRUE(applyOrder(*g, Order::split(candidates[0], 20)));
    EXPECT_EQ(stateHash(*g), stateHash(*viaFunction));

    // The merge order acts on the selected fleet, so the direct path merges from slot 1. It also
    // copies the selection and redraw request that the select order wrote on the order path.
    ASSERT_TRUE(applyOrder(*g, Order::select(1)));
    ASSERT_TRUE(mergeFleet(*viaFunction, 1, 0, 5));
    viaFunction->selectedSlot = 1;
    viaFunction->mapRedrawRequest = 1;
    ASSERT_TRUE(applyOrder(*g, Order::merge(0, 5)));
    EXPECT_EQ(stateHash(*g), stateHash(*viaFunction));
}

// Each refused order must fail with a message containing its reason and leave the state's hash
// untouched.
TEST(Orders, OrdersTheWindowCouldNotGiveChangeNothing) {
    struct Refused {
        const char* what;
        Order order;
        const char* reason;
    };
    // Slot 3 is unused, a course at x 2001 lies past the 2000-wide field, and 361 is past the
    // 0–360 heading range (360 itself is accepted, as kOrders uses it). Splitting 120 ships asks
    // for all of fleet 0's ships.
    const std::vector<Refused> refused = {
        {"a fleet not in play", Order::select(3), "not in play"},
        {"a slot outside the fleets", Order::select(5), "outside"},
        {"a course off the field", Order::course(2001, 5), "outside"},
        {"a heading past 360", Order::heading(361), "outside"},
        {"a fourth formation", Order::formation(3), "outside"},
        {"a fourth heading mode", Order::headingMode(-1), "outside"},
        {"attack 2", Order{OrderKind::Attack, 2, 0}, "outside"},
        {"a split under the player", Order::split(1, 10), "cannot lead"},
        {"a split of every ship", Order::split(3, 120), "outside"},
        {"a merge with a fleet far away", Order::merge(1, 5), "cannot join"},
        {"an unknown kind", Order{static_cast<OrderKind>(40), 0, 0}, "unknown"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        auto g = battle();
        // This shared setup gives every case a free commander (entry 3) for splits and moves fleet
        // 1 out of joining range, so each refusal comes from the order's own values.
        g->roster[0][3].fleetSlot() = 0;
        g->roster[0][3].unitSlot() = -1;
        g->unit(0, 1).x() = 1500;  // out of joining range
        const std::uint64_t before = stateHash(*g);
        Problem why;
        EXPECT_FALSE(applyOrder(*g, r.order, &why));
        EXPECT_NE(why.text().find(r.reason), std::string::npos) << why;
        // A refused order must write nothing, not even a partial change.
        EXPECT_EQ(stateHash(*g), before);
    }
    // Orders to a fleet no longer in play are refused as well.
    auto g = battle();
    // Slot 0 is the selected fleet, so taking it out of play makes even an otherwise valid attack
    // order fail.
    g->unit(0, 0).inUse() = 0;
    EXPECT_FALSE(applyOrder(*g, Order::attack(false)));
}

// ---------------------------------------------------------------- replays

namespace {

// A battle with orders at fixed ticks, recorded; returns the replay.
Replay recordBattle(GameState& g, int ticks, const std::vector<ReplayEvent>& orders, std::uint64_t* endHash,
                    std::uint32_t maxTicks = kReplayMaxTicks, ReplayStates* states = nullptr) {
    // Runs up to ticks ticks and stops early once the host closes. Orders due at or before a tick
    // are applied before it, and only the accepted ones are recorded.
    HeadlessHost host;
    ReplayRecorder rec(maxTicks);
    rec.keepStates(states);
    rec.start(g);
    std::size_t next = 0;
    for (int t = 0; t < ticks && !host.closed; ++t) {
        // Requires orders sorted by tick: next only moves forward, so an order listed after a
        // later one would be applied late.
        for (; next < orders.size() && orders[next].tick <= static_cast<std::uint32_t>(t); ++next)
            if (applyOrder(g, orders[next].order)) rec.order(g, orders[next].order);
        // The recorder brackets every tick with beforeTick and afterTick, and must see them in
        // that order around SimulationTick.
        rec.beforeTick(g);
        SimulationTick(g, host);
        rec.afterTick(g);
    }
    // Whether the host closed is passed to finish; the time-limit test reads it back as decided.
    Replay r = rec.finish(g, host.closed);
    if (endHash) *endHash = replayHash(g);
    return r;
}

// Sorted by tick, as recordBattle requires. The three view orders are two drags, two at tick 301
// and one at tick 302. The seed change at 610 and the orders at 700 lie past a 600-tick recorder
// limit.
const std::vector<ReplayEvent> kOrders = {
    {0, Order::course(1000, 1000)},
    {0, Order::formation(2)},
    {10, Order::select(1)},
    {10, Order::heading(360)},
    {40, Order::pause(true)},
    {47, Order::pause(false)},
    {300, Order::headingMode(kHeadingAuto)},
    {301, Order::view(50, 50)},
    {301, Order::view(900, 900)},
    {302, Order::view(10, 10)},
    {610, Order::seed(12345)},
    {700, Order::select(0)},
    {700, Order::attack(false)},
};

}  // namespace

// Records 800 ticks, round-trips the replay through bytes, and verifies it. It then alters one
// order and checks that verification names the first checkpoint that differs and what differs
// there.
TEST(Replays, ARecordedBattleVerifiesAndATamperedOneNamesItsCheckpoint) {
    auto g = battle();
    auto start = std::make_unique<GameState>(*g);
    std::uint64_t endHash = 0;
    ReplayStates states;
    const Replay r = recordBattle(*g, 800, kOrders, &endHash, kReplayMaxTicks, &states);
    EXPECT_EQ(states.checkpoints.size(), r.checkpoints.size());
    EXPECT_EQ(r.endTick, 800u);
    // Checkpoints fall every 300 ticks from 0, so an 800-tick battle has them at 0, 300 and 600.
    EXPECT_EQ(r.checkpoints.size(), 3u);  // 0, 300, 600
    // The two view orders of one tick are one drag.
    EXPECT_EQ(std::count_if(r.events.begin(), r.events.end(),
                            [](const ReplayEvent& e) { return e.order.kind == OrderKind::View; }),
              2);

    // The name "x.qrp" only labels problems, and with a null problem sink a failure would leave an
    // empty optional.
    const Replay copy = *decodeReplay(encodeReplay(r), "x.qrp", nullptr);
    EXPECT_EQ(copy.events, r.events);
    EXPECT_EQ(copy.checkpoints, r.checkpoints);
    auto replayed = std::make_unique<GameState>();
    Problem error;
    ASSERT_TRUE(loadReplayStart(*replayed, copy, &error)) << error;
    // The loaded start must hash equal to the state before the first tick, so replaying begins
    // where the recording did.
    EXPECT_EQ(replayHash(*replayed), replayHash(*start));
    HeadlessHost host;
    const ReplayVerdict v = verifyReplay(copy, *replayed, host);
    EXPECT_TRUE(v.verified) << v.refusedOrder;
    EXPECT_EQ(v.actualHash, endHash);

    // Another course for the flagship fleet: the checkpoint at 300 differs,
    // and with the recording's states the verdict names what differs there.
    Replay tampered = copy;
    // The tick-0 course to (1000, 1000) now goes to (1000, 600). The start checkpoint at 0 still
    // matches, so the first mismatch comes at 300.
    for (auto& e : tampered.events)
        if (e.order.kind == OrderKind::Course) e.order.b = 600;
    auto again = std::make_unique<GameState>();
    ASSERT_TRUE(loadReplayStart(*again, tampered, &error));
    HeadlessHost host2;
    // Passing the recording's kept states lets the verdict list the differing fields, not just the
    // hashes.
    const ReplayVerdict bad = verifyReplay(tampered, *again, host2, &states);
    EXPECT_FALSE(bad.verified);
    ASSERT_TRUE(bad.differs);
    EXPECT_EQ(bad.differs->tick, 300u);
    const std::string named = joinLines(bad.differences);
    EXPECT_NE(named.find("unit[0][0].destY: expected 1000, actual 600"), std::string::npos) << named;
}

// The player shares its replay: it cannot be made from a bare reference, and
// it plays on after everyone else has let the replay go.
static_assert(!std::is_constructible_v<ReplayPlayer, const Replay&>);
// After replay.reset() the player is the only owner of the replay. It must play through all 400
// ticks with applyDue, afterTick and finish each returning false.
TEST(Replays, ThePlayerKeepsItsReplayAlive) {
    auto g = battle();
    std::uint64_t endHash = 0;
    auto replay = std::make_shared<Replay>(recordBattle(*g, 400, kOrders, &endHash));
    auto replayed = std::make_unique<GameState>();
    Problem error;
    ASSERT_TRUE(loadReplayStart(*replayed, *replay, &error)) << error;
    ReplayPlayer player(replay);
    replay.reset();
    HeadlessHost host;
    while (!player.atEnd()) {
        EXPECT_FALSE(player.applyDue(*replayed));
        SimulationTick(*replayed, host);
        EXPECT_FALSE(player.afterTick(*replayed));
    }
    EXPECT_FALSE(player.finish(*replayed));
    EXPECT_EQ(player.ticks(), 400u);
    // A 400-tick battle passes the checkpoints at 0 and 300.
    EXPECT_EQ(player.checkpointsPassed(), 2u);
}

TEST(Replays, TheStartStateRoundTripsAtAnyPointOfABattle) {
    auto g = battle();
    HeadlessHost host;
    // Heading 360 points the same way as 0; it must survive encoding as 360 for the hashes to stay
    // equal.
    g->unit(0, 0).orderedHeading() = 360;  // a compass click straight down
    for (int t = 0; t < 600 && !host.closed; ++t) {
        // 97 is not a multiple of 3, so the samples at 0, 97, …, 582 fall on every phase of the
        // three-tick step.
        if (t % 97 == 0) {
            auto copy = std::make_unique<GameState>();
            Problem error;
            ASSERT_TRUE(decodeReplayState(*copy, encodeReplayState(*g), &error)) << error;
            ASSERT_EQ(replayHash(*copy), replayHash(*g)) << "at tick " << t;
        }
        SimulationTick(*g, host);
    }
}

TEST(Replays, DamagedAndForeignFilesGetAClearMessage) {
    auto g = battle();
    // A short 30-tick recording supplies valid bytes, and each case below damages its own copy.
    const std::vector<std::uint8_t> good = encodeReplay(recordBattle(*g, 30, kOrders, nullptr));
    struct Damage {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* message;
    };
    const std::vector<Damage> damages = {
        {"empty", [](auto& b) { b.clear(); }, "not a Qelvarin replay"},
        {"a save file", [](auto& b) { b.assign(kSaveFileSize, 0); }, "not a Qelvarin replay"},
        {"a newer version", [](auto& b) { b[8] = 2; }, "version 2"},
        {"truncated", [](auto& b) { b.resize(b.size() / 2); }, "damaged"},
        {"a flipped byte", [](auto& b) { b[b.size() - 9] ^= 0x40; }, "damaged"},
        {"a huge size claimed", [](auto& b) { b[13] = 0x7F; }, "too many"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        auto bytes = good;
        d.damage(bytes);
        Problem error;
        EXPECT_FALSE(decodeReplay(bytes, "r.qrp", &error));
        // Every message begins with the file name and ": ".
        EXPECT_NE(error.text().find("r.qrp: "), std::string::npos) << error;
        EXPECT_NE(error.text().find(d.message), std::string::npos) << error;
    }

    // A well-formed file whose start state is out of range, or whose orders
    // run backwards, is refused as well.
    Replay r = *decodeReplay(good, "r.qrp", nullptr);
    Replay badState = r;
    // The byte kSaveFileSize + 4 of the start state is tickPhase, and 9 must be rejected as out of
    // range for that field.
    badState.start[kSaveFileSize + 4] = 9;  // tickPhase
    auto target = std::make_unique<GameState>();
    Problem error;
    EXPECT_FALSE(loadReplayStart(*target, badState, &error));
    EXPECT_NE(error.text().find("tickPhase"), std::string::npos) << error;
    // A save layout the save loader refuses: its problem, named in the start
    // state, without what a refused save file adds.
    auto outOfRange = std::make_unique<GameState>(*g);
    outOfRange->scenario = 200;
    Replay badSave = r;
    badSave.start = encodeReplayState(*outOfRange);
    EXPECT_FALSE(loadReplayStart(*target, badSave, &error));
    EXPECT_EQ(error.file, "start state");
    EXPECT_EQ(error.field, "scenario");
    EXPECT_EQ(error.text().rfind("start state: scenario: 200 is outside ", 0), 0u) << error;
    EXPECT_EQ(error.text().find("not loaded"), std::string::npos) << error;
    Replay badHash = r;
    // The first checkpoint must hash equal to the start state; any other value is refused on load.
    badHash.checkpoints[0].hash ^= 1;
    EXPECT_FALSE(loadReplayStart(*target, badHash, &error));
    EXPECT_NE(error.text().find("first checkpoint"), std::string::npos) << error;
    Replay backwards = r;
    ASSERT_GE(backwards.events.size(), 3u);
    // The 30-tick recording has orders at ticks 0 and 10, so swapping the first and last makes the
    // ticks run backwards.
    std::swap(backwards.events.front(), backwards.events.back());
    EXPECT_FALSE(decodeReplay(encodeReplay(backwards), "r.qrp", &error));
    EXPECT_NE(error.text().find("order"), std::string::npos) << error;
}

// A replay holds no more than the battle it claims: an end tick, orders or
// checkpoints beyond what any battle, or this operation's time limit, allows
// are refused when the file is read, before a tick is run; and verification
// stops where the re-run battle ends.
TEST(Replays, ClaimsBeyondTheBattleAreRefusedBeforeAnythingRuns) {
    auto g = battle();
    const Replay r = recordBattle(*g, 30, kOrders, nullptr);
    struct Claim {
        const char* what;
        std::function<void(Replay&)> change;
        const char* message;
    };
    // Ten hours is 36000000 ticks. Ticks 0 to 900 need the checkpoints at 0, 300, 600 and 900,
    // which is 4. Ticks 0 to 30 are 31 ticks, so 31 times the per-tick limit gives 31000 orders,
    // and one more must be refused.
    const std::vector<Claim> claims = {
        {"2,147,483,647 ticks", [](Replay& x) { x.endTick = 2147483647u; },
         "endTick: 2147483647 ticks, more than the 36000000"},
        {"one tick more than ten hours", [](Replay& x) { x.endTick = kReplayMaxTicks + 1; },
         "more than the 36000000"},
        {"ticks without their checkpoints", [](Replay& x) { x.endTick = 900; },
         "checkpoints: 1, a battle of 900 ticks has 4"},
        {"more orders than ticks can hold",
         [](Replay& x) { x.events.assign(31 * kReplayMaxOrdersPerTick + 1, ReplayEvent{0, Order::select(0)}); },
         "orders: 31001, more than the 31000"},
    };
    for (const Claim& c : claims) {
        SCOPED_TRACE(c.what);
        Replay bad = r;
        c.change(bad);
        Problem error;
        EXPECT_FALSE(decodeReplay(encodeReplay(bad), "r.qrp", &error));
        EXPECT_EQ(error.file, "r.qrp");
        EXPECT_NE(error.text().find(c.message), std::string::npos) << error;
    }

    // An operation the enemy wins when the clock reaches its time limit.
    auto timed = battle();
    timed->winByTime[0] = 1;
    // The limit is 40 steps past the current clock, so the battle closes long before the
    // 100000-tick cap.
    timed->timeLimit[0] = timed->operationTime + 40;
    auto start = std::make_unique<GameState>(*timed);
    const Replay whole = recordBattle(*timed, 100000, {}, nullptr);
    ASSERT_TRUE(whole.decided);
    auto loaded = std::make_unique<GameState>();
    Problem error;
    ASSERT_TRUE(loadReplayStart(*loaded, whole, &error)) << error;
    HeadlessHost host;
    EXPECT_TRUE(verifyReplay(whole, *loaded, host).verified);

    // The same battle claiming to run 300 ticks longer: beyond its time limit.
    Replay longer = whole;
    longer.endTick += 300;
    // Adding 300 ticks crosses exactly one checkpoint boundary; for example, an end tick of 130
    // becomes 430 and needs one at 300. The added checkpoint keeps the count valid, so the only
    // remaining fault is the time limit.
    longer.checkpoints.push_back({longer.endTick / kReplayCheckpointTicks * kReplayCheckpointTicks, 0});
    auto target = std::make_unique<GameState>();
    EXPECT_FALSE(loadReplayStart(*target, longer, &error));
    EXPECT_EQ(error.field, "endTick");
    EXPECT_NE(error.message.find("time limit"), std::string::npos) << error;
    // Paused ticks do not count toward the limit.
    Replay paused = longer;
    // Ticks 5 to 400 are paused, which is more than the 300 added ticks, so the longer claim fits
    // the limit again.
    paused.events.insert(paused.events.begin(), {{5, Order::pause(true)}, {400, Order::pause(false)}});
    EXPECT_TRUE(loadReplayStart(*target, paused, &error)) << error;

    // Verification of the longer claim stops where the battle closed.
    auto rerun = std::make_unique<GameState>(*start);
    HeadlessHost host2;
    const ReplayVerdict v = verifyReplay(longer, *rerun, host2);
    EXPECT_FALSE(v.verified);
    EXPECT_EQ(v.closedAt, whole.endTick);
    // Verification stops at the close. Each step is three ticks, so the number of steps is the end
    // tick divided by 3 and rounded up.
    EXPECT_EQ(v.run.steps, static_cast<long>((whole.endTick + 2) / 3));

    // The recorder stops at its limit (here 600 ticks instead of ten hours),
    // so what the game writes always reads back and verifies.
    auto capped = battle();
    auto cappedStart = std::make_unique<GameState>(*capped);
    // With a recorder limit of 600, the orders at ticks 610 and 700 are never recorded, and the
    // replay ends undecided at tick 600.
    const Replay atLimit = *decodeReplay(encodeReplay(recordBattle(*capped, 800, kOrders, nullptr, 600)), "r.qrp",
                                         &error);
    EXPECT_EQ(atLimit.endTick, 600u);
    EXPECT_FALSE(atLimit.decided);
    EXPECT_TRUE(std::all_of(atLimit.events.begin(), atLimit.events.end(),
                            [](const ReplayEvent& e) { return e.tick < 600; }));
    HeadlessHost host3;
    EXPECT_TRUE(verifyReplay(atLimit, *cappedStart, host3).verified);
}
