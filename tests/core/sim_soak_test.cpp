#include <gtest/gtest.h>

#include <array>
#include <string>

#include "sim/Operation.h"
#include "sim_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// The invariants every simulation step must keep; returns the first broken
// one, or an empty string. wasInUse holds the units in play at the previous
// check, so that a target lost in this step is still accepted.
std::string brokenInvariant(const GameState& g,
                            const std::array<std::array<bool, kSlots>, kSides>& wasInUse) {
    for (int s = 0; s < kSides; ++s) {
        int fleetShips = 0;
        for (int j = 0; j < kSlots; ++j) {
            const UnitRecord& u = g.unit(s, j);
            const std::string where = "side " + std::to_string(s) + " slot " + std::to_string(j) + ": ";
            if (u.inUse() != 1) continue;
            const int n = u.shipCount();
            if (n < 1 || n > kMaxShips) return where + "ship count " + std::to_string(n);
            if (isFleetSlot(j)) fleetShips += n;
            std::array<bool, kMaxShips + 1> listed{};
            for (int k = 1; k <= n; ++k) {
                const int i = u.order[static_cast<size_t>(k)];
                if (i < 1 || i > kMaxShips || listed[static_cast<size_t>(i)])
                    return where + "order entry " + std::to_string(i);
                listed[static_cast<size_t>(i)] = true;
            }
            for (int i = 0; i <= kMaxShips; ++i) {
                const ShipRecord& sh = u.ships[static_cast<size_t>(i)];
                if (sh.alive() != (listed[static_cast<size_t>(i)] ? 1 : 0))
                    return where + "alive flag of ship " + std::to_string(i);
                if (!listed[static_cast<size_t>(i)]) continue;
                if (sh.durability() > sh.maxDurability()) return where + "durability above maximum";
                if (sh.heading() < 0 || sh.heading() > 359)
                    return where + "ship heading " + std::to_string(sh.heading());
            }
            if (u.disorder() < 0 || u.disorder() > 60)
                return where + "disorder " + std::to_string(u.disorder());
            if (u.heading() < 0 || u.heading() > 359) return where + "heading " + std::to_string(u.heading());
            if (isFleetSlot(j) && (u.x() < 0 || u.x() > kFieldSize || u.y() < 0 || u.y() > kFieldSize)) {
                return where + "centre off the field";
            }
            const int t = u.target();
            if (t != -1) {
                if (t < 0 || t >= kSlots) return where + "target " + std::to_string(t);
                if (g.unit(1 - s, t).inUse() != 1 &&
                    !wasInUse[static_cast<size_t>(1 - s)][static_cast<size_t>(t)]) {
                    return where + "target long gone " + std::to_string(t);
                }
            }
        }
        if (fleetShips != g.fleetShips[static_cast<size_t>(s)])
            return "fleetShips of side " + std::to_string(s);
    }
    return {};
}

// A layout drawn from its own generator (the game's generator is only used by
// the battle itself): each side 2..5 fleets and 0..5 batteries in its half.
std::vector<UnitEntry> randomLayout(std::uint32_t layoutSeed) {
    Random r;
    r.seed = layoutSeed * 2654435761u;
    std::vector<UnitEntry> units;
    for (int s = 0; s < kSides; ++s) {
        const int fleets = 2 + r.next(4);
        for (int j = 0; j < fleets; ++j) {
            const int x = 100 + r.next(1800);
            const int y = s == 0 ? 1100 + r.next(850) : 50 + r.next(850);
            units.push_back({s, j, x, y, 1 + r.next(r.next(4) == 0 ? 400 : 90), r.next(360)});
        }
        const int batteries = r.next(6);
        for (int b = 0; b < batteries; ++b) {
            const int x = 100 + r.next(1800);
            const int y = s == 0 ? 1000 + r.next(900) : 100 + r.next(900);
            units.push_back({s, 5 + b, x, y, 1 + r.next(6), 0});
        }
    }
    return units;
}

}  // namespace

TEST(SimSoak, ComputerBattlesKeepTheInvariants) {
    int decided = 0, ownWon = 0;
    for (std::uint32_t battle = 1; battle <= 30; ++battle) {
        GameState g;
        setUpBattle(g, randomLayout(battle), battle * 7919u);
        flagshipOrAllFleets(g);
        g.winByBattery[battle % 2][battle % 5] = 1;
        if (battle % 3 == 0) {
            g.winByTime[1] = 1;
            g.timeLimit[1] = 250;
        }
        for (int c = 0; c < kMapCells * kMapCells; c += 1 + static_cast<int>(battle)) {
            g.stageMap[static_cast<size_t>(c)] = static_cast<std::uint8_t>(c % 5);
        }
        HeadlessHost host;
        std::array<std::array<bool, kSlots>, kSides> wasInUse{};
        for (int step = 0; step < 700 && !host.closed; ++step) {
            for (int s = 0; s < kSides; ++s) {
                for (int j = 0; j < kSlots; ++j) {
                    wasInUse[static_cast<size_t>(s)][static_cast<size_t>(j)] = g.unit(s, j).inUse() == 1;
                }
            }
            runSteps(g, host, 1);
            const std::string broken = brokenInvariant(g, wasInUse);
            ASSERT_EQ(broken, "") << "battle " << battle << " step " << step;
        }
        EXPECT_EQ(host.beeps, 0) << "battle " << battle;
        if (host.closed) ++decided;
        if (host.closed && host.closedWon) ++ownWon;
    }
    // The battles are real fights: most of them come to a decision.
    EXPECT_GE(decided, 20);
    std::printf("%d of 30 battles decided, %d won by the own side\n", decided, ownWon);
}
