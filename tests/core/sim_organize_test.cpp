// Fleet split and merge: the offered choices, the moves of ships and
// commanders, and the state's invariants after every change, also in the
// middle of running battles.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "sim/Organize.h"
#include "sim_fixture.h"
#include "state/FilesSave.h"

using namespace qel;
using namespace qel::testing;

namespace {

// Everything a split or merge must keep true. Returns the first broken rule.
std::string brokenInvariant(const GameState& g) {
    // Each side is checked separately, and the first broken rule on either side ends the check.
    for (int s = 0; s < kSides; ++s) {
        int ships = 0;
        std::set<int> leaders;
        for (int j = 0; j < kSlots; ++j) {
            const UnitRecord& u = g.unit(s, j);
            const std::string f = "unit[" + std::to_string(s) + "][" + std::to_string(j) + "]";
            // Any inUse value other than 1 counts as out of play, and such a record may hold no
            // live ship at any index.
            if (u.inUse() != 1) {
                for (int k = 1; k <= kMaxShips; ++k)
                    if (u.ships[static_cast<size_t>(k)].alive() != 0)
                        return f + ": out of play with a live ship";
                continue;
            }
            if (u.shipCount() < 1 || u.shipCount() > kMaxShips)
                return f + ": " + std::to_string(u.shipCount()) + " ships";
            // The stored slot word must equal the record's own index j.
            if (u.slot() != j) return f + ": slot word " + std::to_string(u.slot());
            std::set<int> listed;
            for (int k = 1; k <= u.shipCount(); ++k) {
                const int idx = u.order[static_cast<size_t>(k)];
                // Order entries 1..shipCount must be distinct in-range ship indices; a repeated
                // index fails because the set insert reports no insertion.
                if (idx < 1 || idx > kMaxShips || !listed.insert(idx).second) return f + ": bad order";
                if (u.ships[static_cast<size_t>(idx)].alive() != 1) return f + ": listed ship not alive";
                if (u.ships[static_cast<size_t>(idx)].type() < 1) return f + ": listed ship not equipped";
            }
            // The reverse check: a live ship at any index must appear in the order list, so the
            // list and the live ships match exactly.
            for (int k = 1; k <= kMaxShips; ++k)
                if (u.ships[static_cast<size_t>(k)].alive() != 0 && !listed.count(k))
                    return f + ": live ship outside the order";
            // Only fleet slots add to the side's ship total and must have a commander; other
            // in-play units are checked only for their ships.
            if (isFleetSlot(j)) {
                ships += u.shipCount();
                if (u.commander() < 1 || u.commander() > kRosterSize) return f + ": commander";
                if (!leaders.insert(u.commander()).second) return f + ": commander leads two fleets";
                const CommanderRecord& c =
                    g.roster[static_cast<size_t>(s)][static_cast<size_t>(u.commander())];
                // Only side 0's commanders are checked for both their unit slot and fleet slot
                // pointing back at this fleet.
                if (s == 0 && (c.unitSlot() != j || c.fleetSlot() != j)) return f + ": commander's slots";
            }
        }
        // fleetShips must equal the sum over in-play fleet slots, so a split or merge may move
        // ships between fleets but must not change the total.
        if (g.fleetShips[static_cast<size_t>(s)] != ships)
            return "fleetShips[" + std::to_string(s) + "] " +
                   std::to_string(g.fleetShips[static_cast<size_t>(s)]) + " but " + std::to_string(ships) +
                   " in play";
    }
    if (g.selectedSlot >= kFleetSlots) return "selectedSlot";
    // A save of the state must load again.
    auto copy = std::make_unique<GameState>();
    Problem error;
    // Encoding and decoding a copy catches states that break rules only the save loader enforces.
    // An empty return means every check passed.
    if (!decodeSaveFile(*copy, encodeSaveFile(g), "s1.dat", &error)) return "save refused: " + error.text();
    return {};
}

// Own fleets at the given slots, positions and ship counts; own commanders
// 2..12 otherwise free, attached to the flagship fleet.
void fleets(GameState& g, std::vector<UnitEntry> own) {
    // The appended entry puts one 20-ship unit on side 1, so every setup has an opponent.
    own.push_back({1, 0, 1000, 200, 20, 0});
    setUpBattle(g, own, 7u, false);
    // Commanders 2..12 that lead no unit are attached to fleet 0, so they show up as split
    // candidates of the flagship fleet.
    for (int c = 2; c <= 12; ++c) {
        CommanderRecord& r = g.roster[0][static_cast<size_t>(c)];
        if (r.unitSlot() == -1) r.fleetSlot() = 0;
    }
}

// Turns a brace list into a std::vector<int> so EXPECT_EQ can compare it with splitCandidates'
// result.
std::vector<int> ints(std::initializer_list<int> l) {
    return l;
}

}  // namespace

// splitSlotFor must return the lowest free fleet slot above 0, or -1 when the parent has a single
// ship or no slot is free. Slot 0 is never handed out.
TEST(Organize, SplitChoicesAndTheNewSlot) {
    struct Case {
        const char* what;
        std::vector<UnitEntry> own;
        int parent, slot;
        std::vector<int> candidates;
    } cases[] = {
        {"two ships can split", {{0, 0, 1000, 1500, 2, 180}}, 0, 1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"one ship cannot", {{0, 0, 1000, 1500, 1, 180}}, 0, -1, {}},
        {"slots 0, 1, 3 in play: slot 2",
         {{0, 0, 1000, 1500, 50, 180}, {0, 1, 800, 1500, 50, 180}, {0, 3, 600, 1500, 50, 180}},
         0,
         2,
         {3, 5, 6, 7, 8, 9, 10, 11, 12}},  // commanders 2 and 4 lead fleets 1 and 3
        {"all five in play",
         {{0, 0, 900, 1500, 9, 0},
          {0, 1, 900, 1400, 9, 0},
          {0, 2, 900, 1300, 9, 0},
          {0, 3, 900, 1200, 9, 0},
          {0, 4, 900, 1100, 9, 0}},
         0,
         -1,
         {}},
        // The flagship fleet's slot stays free for it even after it is lost.
        {"slot 0 free, 1..3 taken: slot 4",
         {{0, 1, 900, 1400, 9, 0}, {0, 2, 900, 1300, 9, 0}, {0, 3, 900, 1200, 9, 0}},
         1,
         4,
         {}},
        {"slot 0 free, 1..4 taken: none",
         {{0, 1, 900, 1400, 9, 0}, {0, 2, 900, 1300, 9, 0}, {0, 3, 900, 1200, 9, 0}, {0, 4, 900, 1100, 9, 0}},
         1,
         -1,
         {}},
    };
    for (const Case& c : cases) {
        auto g = std::make_unique<GameState>();
        fleets(*g, c.own);
        EXPECT_EQ(splitSlotFor(*g, c.parent), c.slot) << c.what;
        // Only the parent-0 cases list candidates, because fleets() attaches the free commanders
        // to fleet 0.
        if (c.parent == 0) {
            EXPECT_EQ(splitCandidates(*g, c.parent), c.candidates) << c.what;
        }
    }
}

// Each excluded commander is set up for a different reason, and the expected list leaves out
// exactly 4, 5, 6, 7 and 13.
TEST(Organize, SplitOffersOnlyCommandersWhoCanLeadShips) {
    auto g = std::make_unique<GameState>();
    fleets(*g, {{0, 0, 1000, 1500, 100, 180}});
    GameState& s = *g;
    s.roster[0][3].leadership() = 30;
    s.roster[0][4].leadership() = 0;  // can lead no ship: never offered
    s.roster[0][5].status() = -1;     // lost in an earlier operation
    s.roster[0][6].fleetSlot() = 2;   // attached to another fleet
    s.roster[0][7].unitSlot() = 3;    // leads a unit already
    s.roster[0][13].fleetSlot() = 0;  // beyond the fleet commanders
    EXPECT_EQ(splitCandidates(s, 0), ints({2, 3, 8, 9, 10, 11, 12}));
    // The maximum is the smaller of the commander's leadership and the parent's ships minus one:
    // 30 for commander 3, 100 - 1 = 99 for commander 2.
    EXPECT_EQ(splitMaximum(s, 0, 3), 30);   // leadership caps
    EXPECT_EQ(splitMaximum(s, 0, 2), 99);   // the parent keeps one ship
    // Each refused split must return -1 and change nothing, which the next two checks confirm.
    EXPECT_EQ(splitFleet(s, 0, 4, 1), -1);  // not offered: nothing changes
    EXPECT_EQ(splitFleet(s, 0, 3, 31), -1);
    EXPECT_EQ(splitFleet(s, 0, 2, 0), -1);
    EXPECT_EQ(splitFleet(s, 0, 1, 5), -1);  // the player's own commander
    EXPECT_EQ(s.unit(0, 0).shipCount(), 100);
    EXPECT_EQ(s.unit(0, 1).inUse(), 0);
    // The return value is the new fleet's slot, here 1, the lowest free one.
    EXPECT_EQ(splitFleet(s, 0, 3, 30), 1);
    EXPECT_EQ(s.unit(0, 1).shipCount(), 30);
    EXPECT_EQ(s.unit(0, 0).shipCount(), 70);
    EXPECT_EQ(brokenInvariant(s), "");
}

TEST(Organize, SplitMovesTheLastShipsBehindTheParent) {
    auto g = std::make_unique<GameState>();
    fleets(*g, {{0, 0, 1000, 1500, 12, 90}});
    GameState& s = *g;
    UnitRecord& u = s.unit(0, 0);
    u.disorder() = 10;
    u.attackAllowed() = 1;
    u.formation() = 1;
    // Mark the ships by durability in list order; put the order out of index order.
    std::reverse(u.order.begin() + 1, u.order.begin() + 13);
    for (int k = 1; k <= 12; ++k) u.shipAt(k).durability() = static_cast<std::int16_t>(100 + k);
    // The x of the last listed ship, which must end up on the moved ship in the new fleet.
    const std::int16_t before = u.shipAt(12).x();
    ASSERT_EQ(splitFleet(s, 0, 2, 5), 1);
    const UnitRecord& w = s.unit(0, 1);
    EXPECT_EQ(u.shipCount(), 7);
    EXPECT_EQ(w.shipCount(), 5);
    // The parent keeps the first 7 ships in list order, durabilities 101..107.
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(u.shipAt(k).durability(), 100 + k);
    // The 5 moved ships, list positions 8..12, are stored at indices 1..5 with order i -> i.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(w.order[static_cast<size_t>(i)], i);
        EXPECT_EQ(w.ships[static_cast<size_t>(i)].durability(), 107 + i);
    }
    EXPECT_EQ(w.ships[5].x(), before);
    // Heading 90 faces -x: 20 behind is +x.
    EXPECT_EQ(w.destX(), u.x() + 20);
    EXPECT_EQ(w.destY(), u.y());
    // The new fleet copies disorder and heading, but its attack permission and formation are
    // reset, and it has no target.
    EXPECT_EQ(w.disorder(), 10);
    EXPECT_EQ(w.heading(), 90);
    EXPECT_EQ(w.orderedHeading(), 90);
    EXPECT_EQ(w.attackAllowed(), 0);
    EXPECT_EQ(w.formation(), 0);
    EXPECT_EQ(w.direct(), 1);
    EXPECT_EQ(w.target(), -1);
    EXPECT_EQ(w.commander(), 2);
    EXPECT_EQ(s.roster[0][2].unitSlot(), 1);
    EXPECT_EQ(s.roster[0][2].fleetSlot(), 1);
    // Both fleets are flagged for a formation rebuild.
    EXPECT_EQ(s.rebuildFormation[0][0], 1);
    EXPECT_EQ(s.rebuildFormation[0][1], 1);
    // The total stays 12, because the ships only moved between fleet slots.
    EXPECT_EQ(s.fleetShips[0], 12);
    EXPECT_EQ(brokenInvariant(s), "");

    // Heading 0 faces down the map: 20 behind is up.
    auto h = std::make_unique<GameState>();
    fleets(*h, {{0, 0, 1000, 1500, 12, 0}});
    ASSERT_EQ(splitFleet(*h, 0, 2, 1), 1);
    // 1500 - 20 = 1480 while x stays at 1000.
    EXPECT_EQ(h->unit(0, 1).destX(), 1000);
    EXPECT_EQ(h->unit(0, 1).destY(), 1480);
}

// Each case sets the distance, the receiver's room (leadership and ships) and the giving fleet's
// size, then checks the offered targets and the maximum merge count.
TEST(Organize, MergeChoicesDistanceRoomAndMaximum) {
    struct Case {
        const char* what;
        int dx, receiverShips, leadership, parent, parentShips;
        std::vector<int> candidates;
        int maximum;
    } cases[] = {
        {"199 units away", 199, 10, 500, 1, 12, {0}, 12},
        {"200 units away", 200, 10, 500, 1, 12, {}, 0},
        {"diagonal inside", 141, 10, 500, 1, 12, {0}, 12},  // 141² + 141² < 40000
        {"room for 5 of 12", 0, 25, 30, 1, 12, {0}, 5},
        {"full receiver", 0, 30, 30, 1, 12, {}, 0},
        // A leadership above 500 still leaves only what a fleet can hold.
        {"500-ship cap", 0, 495, 900, 1, 12, {0}, 5},
        {"whole fleet fits", 0, 10, 500, 1, 12, {0}, 12},
    };
    for (const Case& c : cases) {
        auto g = std::make_unique<GameState>();
        // Only the diagonal case moves the giver off the receiver's row.
        const int dy = std::string(c.what) == "diagonal inside" ? 141 : 0;
        fleets(*g, {{0, 0, 800, 1500, c.receiverShips, 0},
                    {0, c.parent, 800 + c.dx, 1500 + dy, c.parentShips, 0}});
        // Commander 1 leads the receiving fleet 0, so this leadership limits how many ships it can
        // hold.
        g->roster[0][1].leadership() = static_cast<std::int16_t>(c.leadership);
        g->unit(0, 0).shipCount() = static_cast<std::int16_t>(c.receiverShips);
        EXPECT_EQ(mergeCandidates(*g, c.parent), c.candidates) << c.what;
        EXPECT_EQ(mergeMaximum(*g, c.parent, 0), c.maximum) << c.what;
        // Asking for one ship more than the maximum must fail, which for a maximum of 0 means a
        // single ship.
        EXPECT_FALSE(mergeFleet(*g, c.parent, 0, c.maximum + 1)) << c.what;
    }
    // The flagship fleet never gives away its last ship.
    auto g = std::make_unique<GameState>();
    fleets(*g, {{0, 0, 800, 1500, 12, 0}, {0, 2, 800, 1450, 10, 0}});
    // Fleet 0 may give at most 11 of its 12 ships, keeping one.
    EXPECT_EQ(mergeMaximum(*g, 0, 2), 11);
    EXPECT_FALSE(mergeFleet(*g, 0, 2, 12));
    g->unit(0, 0).shipCount() = 1;
    // With only one live ship left, the flagship fleet can give nothing, so no target is offered.
    for (int k = 2; k <= 12; ++k) g->unit(0, 0).shipAt(k).alive() = 0;
    EXPECT_TRUE(mergeCandidates(*g, 0).empty());
}

TEST(Organize, MergeFiveOfTwelveRenumbersAndMixesDisorder) {
    auto g = std::make_unique<GameState>();
    fleets(*g, {{0, 0, 800, 1500, 40, 0}, {0, 1, 850, 1500, 12, 0}, {0, 2, 900, 1550, 7, 0}});
    GameState& s = *g;
    s.selectedSlot = 1;
    UnitRecord& u = s.unit(0, 1);
    UnitRecord& v = s.unit(0, 2);
    u.disorder() = 10;
    v.disorder() = 0;
    for (int k = 1; k <= 12; ++k) u.shipAt(k).durability() = static_cast<std::int16_t>(200 + k);
    // The receiver's live ships are scattered over its records.
    std::reverse(v.order.begin() + 1, v.order.begin() + 41);
    for (int k = 1; k <= 7; ++k) v.shipAt(k).alive() = 1;
    for (int k = 8; k <= 40; ++k) v.shipAt(k).alive() = 0;
    for (int k = 1; k <= 7; ++k) v.shipAt(k).durability() = static_cast<std::int16_t>(300 + k);
    for (int k = 1; k <= kMaxShips; ++k)
        if (v.ships[static_cast<size_t>(k)].alive() == 0) v.ships[static_cast<size_t>(k)].w.fill(0);
    // A copy of the receiver's block from before the merge, to show that its commander and heading
    // are kept.
    const UnitBlock block = v.block();

    ASSERT_TRUE(mergeFleet(s, 1, 2, 5));
    EXPECT_EQ(u.shipCount(), 7);
    EXPECT_EQ(v.shipCount(), 12);
    // The giver loses its first 5 listed ships; the remaining ones, durabilities 206..212, move up
    // to list positions 1..7.
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(u.shipAt(k).durability(), 205 + k);
    // The receiver is renumbered so order i -> i: its own 7 ships first (301..307), then the 5
    // arrivals (201..205).
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(v.order[static_cast<size_t>(i)], i);
        EXPECT_EQ(v.ships[static_cast<size_t>(i)].durability(), i <= 7 ? 300 + i : 200 + (i - 7));
    }
    // Disorder is the ship-weighted mean with integer division: (10·5 + 0·7) / 12 = 4.
    EXPECT_EQ(v.disorder(), (10 * 5 + 0 * 7) / 12);
    EXPECT_EQ(v.commander(), block.commander());
    EXPECT_EQ(v.heading(), block.heading());
    // The selection stays on slot 1, because that fleet still holds ships.
    EXPECT_EQ(s.selectedSlot, 1);
    EXPECT_EQ(s.rebuildFormation[0][1], 1);
    EXPECT_EQ(s.rebuildFormation[0][2], 1);
    EXPECT_EQ(brokenInvariant(s), "");
}

// Merging all 7 ships takes fleet 3 out of play, so the selection, its commander and its attached
// reserve must all move to the receiver.
TEST(Organize, AWholeFleetJoinsAndHandsOverItsCommanders) {
    auto g = std::make_unique<GameState>();
    fleets(*g, {{0, 0, 800, 1500, 40, 0}, {0, 1, 850, 1500, 12, 0}, {0, 3, 900, 1550, 7, 0}});
    GameState& s = *g;
    s.selectedSlot = 3;
    s.roster[0][9].fleetSlot() = 3;  // a reserve commander attached to fleet 3
    s.unit(0, 3).disorder() = 30;
    s.unit(0, 1).disorder() = 0;
    ASSERT_EQ(mergeMaximum(s, 3, 1), 7);
    ASSERT_TRUE(mergeFleet(s, 3, 1, 7));
    EXPECT_EQ(s.unit(0, 3).inUse(), 0);
    EXPECT_EQ(s.unit(0, 1).shipCount(), 19);
    // 30 × 7 / 19 = 210 / 19 = 11, the receiver's 12 ships adding 0.
    EXPECT_EQ(s.unit(0, 1).disorder(), 30 * 7 / 19);
    EXPECT_EQ(s.selectedSlot, 1);
    const CommanderRecord& old = s.roster[0][4];  // fleet 3's commander
    EXPECT_EQ(old.unitSlot(), -1);
    EXPECT_EQ(old.fleetSlot(), 1);
    EXPECT_EQ(s.roster[0][9].fleetSlot(), 1);
    EXPECT_EQ(brokenInvariant(s), "");
    // The commander who lost the fleet can take ships of the joined fleet again.
    const auto back = splitCandidates(s, 1);
    EXPECT_NE(std::find(back.begin(), back.end(), 4), back.end());
    // Slot 2 is the lowest free fleet slot, since 0 and 1 are in use and 3 was just freed.
    ASSERT_EQ(splitFleet(s, 1, 4, 3), 2);
    EXPECT_EQ(brokenInvariant(s), "");
}

// Splits and merges chosen among the offered arguments in the middle of
// running battles: every change keeps the invariants, and the battle goes on.
TEST(Organize, SplitsAndMergesDuringBattlesKeepTheState) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        auto g = std::make_unique<GameState>();
        // The seed passed to setUpBattle varies with the loop seed, so each round sets up a
        // different battle.
        setUpBattle(*g, standardBattle(), seed * 7919u, true);
        flagshipOrAllFleets(*g);
        GameState& s = *g;
        for (int c = 2; c <= 12; ++c) {
            CommanderRecord& r = s.roster[0][static_cast<size_t>(c)];
            // Free commanders are spread over fleets 0..3, so several fleets have split
            // candidates.
            if (r.unitSlot() == -1) r.fleetSlot() = static_cast<std::int16_t>(c % 4);
        }
        ASSERT_EQ(brokenInvariant(s), "");
        Random pick;
        pick.seed = seed;
        HeadlessHost host;
        int changes = 0;
        // The loop runs until 600 steps have passed or the host has closed.
        for (int step = 1; step <= 600 && !host.closed; ++step) {
            runSteps(s, host, 1);
            // Every fourth step makes one change, chosen with equal odds between a split and a
            // merge of a randomly picked fleet slot.
            if (step % 4 != 0) continue;
            const int slot = pick.next(kFleetSlots);
            if (pick.next(2) == 0) {
                const auto cs = splitCandidates(s, slot);
                if (cs.empty()) continue;
                const int c = cs[static_cast<size_t>(pick.next(static_cast<int>(cs.size())))];
                // The count is 1 plus a value drawn against the offered maximum, so at least one
                // ship always moves.
                const int n = 1 + pick.next(splitMaximum(s, slot, c));
                // A successful split returns a new slot of at least 1, never -1 or the flagship
                // slot 0.
                ASSERT_GE(splitFleet(s, slot, c, n), 1);
            } else {
                const auto ts = mergeCandidates(s, slot);
                if (ts.empty()) continue;
                const int t = ts[static_cast<size_t>(pick.next(static_cast<int>(ts.size())))];
                const int n = 1 + pick.next(mergeMaximum(s, slot, t));
                ASSERT_TRUE(mergeFleet(s, slot, t, n));
            }
            ++changes;
            ASSERT_EQ(brokenInvariant(s), "") << "seed " << seed << " step " << step;
        }
        // At least 5 changes per seed, so the invariant checks were really exercised.
        EXPECT_GE(changes, 5) << "seed " << seed;
        EXPECT_EQ(brokenInvariant(s), "") << "seed " << seed;
    }
}
