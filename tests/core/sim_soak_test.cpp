#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "../../bench/HeaviestBattle.h"
#include "sim/Invariants.h"
#include "sim/Operation.h"
#include "sim_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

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
        for (int step = 0; step < 700 && !host.closed; ++step) {
            const UnitsInPlay wasInUse = unitsInPlay(g);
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

// Each kind of damage is named by the check, and a fresh battle passes it.
TEST(SimSoak, TheInvariantCheckNamesEachBrokenFact) {
    struct Case {
        const char* expected;
        void (*breakIt)(GameState&);
    };
    const Case cases[] = {
        {"ship count", [](GameState& g) { g.unit(0, 1).shipCount() = 0; }},
        {"formation entry", [](GameState& g) { g.unit(0, 1).order[2] = g.unit(0, 1).order[1]; }},
        {"alive flag", [](GameState& g) { g.unit(1, 0).ships[0].alive() = 1; }},
        {"live ship", [](GameState& g) { g.unit(1, 3).ships[7].alive() = 1; }},
        {"durability above", [](GameState& g) {
             ShipRecord& s = g.unit(0, 0).ships[static_cast<size_t>(g.unit(0, 0).order[1])];
             s.durability() = static_cast<std::int16_t>(s.maxDurability() + 1);
         }},
        {"target 2 of the other side", [](GameState& g) { g.unit(0, 0).target() = 2; }},
        {"fleet ship counter", [](GameState& g) { ++g.fleetShips[1]; }},
        {"battery counter", [](GameState& g) { g.batteries[0] = 0; }},
        {"view origin", [](GameState& g) { g.viewX = static_cast<std::int16_t>(kFieldSize - g.viewWidth + 1); }},
    };
    const std::vector<UnitEntry> layout = {{0, 0, 1000, 1500, 40, 0}, {0, 1, 800, 1500, 30, 0},
                                           {0, 5, 1200, 1700, 3, 0},  {1, 0, 1000, 500, 40, 180},
                                           {1, 1, 700, 500, 20, 180}};
    auto freshStore = std::make_unique<GameState>();
    GameState& fresh = *freshStore;
    setUpBattle(fresh, layout, 11);
    ASSERT_EQ(brokenInvariant(fresh, unitsInPlay(fresh)), "");
    for (const Case& c : cases) {
        auto g = std::make_unique<GameState>(fresh);
        c.breakIt(*g);
        EXPECT_NE(brokenInvariant(*g, unitsInPlay(fresh)).find(c.expected), std::string::npos)
            << c.expected << ": " << brokenInvariant(*g, unitsInPlay(fresh));
    }
}

// The load the benchmarks measure (bench/HeaviestBattle.h): every fleet at the
// 500-ship limit, which the random layouts above never reach, so ship indices
// run to the top of their range in every step.
TEST(SimSoak, TheHeaviestBattleKeepsTheInvariants) {
    GameState g;
    bench::heaviestBattle(g);
    g.paused = 0;
    g.gameMode = kModeOperation;
    flagshipOrAllFleets(g);
    HeadlessHost host;
    for (int step = 0; step < 150 && !host.closed; ++step) {
        const UnitsInPlay wasInUse = unitsInPlay(g);
        runSteps(g, host, 1);
        ASSERT_EQ(brokenInvariant(g, wasInUse), "") << "step " << step;
    }
    EXPECT_EQ(host.beeps, 0);
    // The fixture is a battle in contact: both sides take damage within the run.
    for (int s = 0; s < kSides; ++s) {
        long damage = 0;
        for (int j = 0; j < kSlots; ++j) {
            const UnitRecord& u = g.unit(s, j);
            for (int k = 1; k <= kMaxShips; ++k) {
                const ShipRecord& sh = u.ships[static_cast<size_t>(k)];
                damage += sh.maxDurability() - sh.durability();
            }
        }
        EXPECT_GT(damage, 0) << "side " << s;
    }
}

// The watch that qelvarin-sim --check-invariants puts before every tick stops
// a run at the first step boundary after the state broke, naming the run, the
// tick and the fact.
TEST(SimSoak, TheWatchStopsARunAtTheFirstStepAfterTheStateBroke) {
    auto g = std::make_unique<GameState>();
    setUpBattle(*g, {{0, 0, 1000, 1500, 40, 0}, {1, 0, 1000, 500, 40, 180}}, 5);
    HeadlessHost host;
    InvariantWatch watch("test battle");
    try {
        runOperation(*g, host, 100, [&](GameState& s, long ticks) {
            if (ticks == 31) ++s.fleetShips[0];
            watch(s, ticks);
        });
        FAIL() << "the broken counter was not seen";
    } catch (const InvariantBroken& e) {
        EXPECT_NE(std::string(e.what()).find("test battle, after tick 33: side 0: fleet ship counter"),
                  std::string::npos)
            << e.what();
    }
}
