#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "sim/Fire.h"
#include "sim/StateHash.h"
#include "sim/Values.h"
#include "sim_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

class ShotCounter : public HeadlessHost {
public:
    int drawnPhase1 = 0, drawnPhase2 = 0;
    void drawShot(GameState&, int, int, int, int, int, int, int phase) override {
        (phase == 1 ? drawnPhase1 : drawnPhase2)++;
    }
};

// Own fleet 1 at the centre facing +y, enemy fleet 0 ahead of it, an enemy
// battery beside it.
void duel(GameState& g, int ownShips = 10, int enemyShips = 10) {
    setUpBattle(
        g, {{0, 1, 1000, 1000, ownShips, 0}, {1, 0, 1000, 1100, enemyShips, 180}, {1, 6, 1300, 1000, 2, 0}},
        77u, false);
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kSlots; ++j) g.unit(s, j).direct() = 1;
    }
}

// A pending shot of the own fleet's first ship at ship index `index` of the
// enemy unit in `slot`.
ShipRecord& aim(GameState& g, int slot, int index, int phase, int range, int aspect) {
    ShipRecord& f = g.unit(0, 1).shipAt(1);
    f.shotPending() = 1;
    f.shotPhase() = static_cast<std::int16_t>(phase);
    f.shotUnit() = static_cast<std::int16_t>(slot);
    f.shotShip() = static_cast<std::int16_t>(index);
    f.shotRange() = static_cast<std::int16_t>(range);
    f.shotAspect() = static_cast<std::int16_t>(aspect);
    return f;
}

}  // namespace

TEST(SimFire, TargetsNearestUnitInRangeAndArc) {
    GameState g;
    duel(g);
    g.unit(0, 1).autoHeading() = 1;
    chooseTargets(g);
    EXPECT_EQ(g.unit(0, 1).target(), 0);
    EXPECT_EQ(g.unit(0, 1).orderedHeading(), 0);  // turned toward it
    EXPECT_EQ(g.unit(1, 6).target(), 1);          // the battery fires all round
    // Exactly 90 degrees off the heading: a fleet cannot engage, a battery can.
    UnitRecord& enemy = g.unit(1, 0);
    enemy.x() = 900;
    enemy.y() = 1000;
    g.unit(1, 6).inUse() = 0;
    chooseTargets(g);
    EXPECT_EQ(g.unit(0, 1).target(), -1);
    EXPECT_EQ(g.unit(1, 0).target(), -1);  // facing up, the own fleet lies 90 degrees off
    // Out of range.
    enemy.x() = 1000;
    enemy.y() = 1280;
    chooseTargets(g);
    EXPECT_EQ(g.unit(0, 1).target(), -1);
    enemy.y() = 1279;
    chooseTargets(g);
    EXPECT_EQ(g.unit(0, 1).target(), 0);
}

TEST(SimFire, FastArcTestAgreesWithTheBearingTest) {
    for (int h = 0; h < 360; ++h) {
        for (int dx = -25; dx <= 25; ++dx) {
            for (int dy = -25; dy <= 25; ++dy) {
                for (int slot : {2, 7}) {
                    ASSERT_EQ(inFiringArcToward(slot, h, dx, dy), inFiringArc(slot, h, bearingTo(dx, dy)))
                        << h << " " << dx << "," << dy << " slot " << slot;
                }
            }
        }
    }
}

TEST(SimFire, DamageExamples) {
    struct Case {
        int targetSlot, range, aspect, defence, durabilityLeft;
    };
    // Attack 50 in the spread formation; defence in the close formation (factor 1).
    // The last two leave 49.5 and 48.5 points: rounded halves to even.
    for (Case c : {Case{0, 100, 0, 40, 50}, Case{0, 100, 180, 40, 20}, Case{6, 100, 180, 40, 50},
                   Case{0, 100, 0, 200, 56}, Case{6, 100, 0, 200, 56}, Case{0, 240, 0, 40, 53},
                   Case{0, 100, 90, 41, 35}, Case{0, 100, 0, 37, 50}, Case{0, 100, 0, 31, 48}}) {
        GameState g;
        duel(g);
        UnitRecord& own = g.unit(0, 1);
        own.formation() = 2;
        own.disorder() = 0;
        own.shipAt(1).attack() = 50;
        UnitRecord& t = g.unit(1, c.targetSlot);
        t.formation() = 1;
        t.disorder() = 0;
        const int index = t.order[1];
        t.ships[static_cast<size_t>(index)].defence() = static_cast<std::int16_t>(c.defence);
        t.ships[static_cast<size_t>(index)].durability() = 60;
        aim(g, c.targetSlot, index, 1, c.range, c.aspect);
        ShotCounter host;
        resolveShots(g, host);
        EXPECT_EQ(t.ships[static_cast<size_t>(index)].durability(), c.durabilityLeft)
            << "slot " << c.targetSlot << " range " << c.range << " aspect " << c.aspect << " def "
            << c.defence;
        EXPECT_EQ(own.shipAt(1).shotPending(), 0);
        EXPECT_EQ(host.drawnPhase1, 1);
    }
}

TEST(SimFire, ShotLivesTwoFireCallsAndFlagsHitBatteries) {
    GameState g;
    duel(g);
    UnitRecord& battery = g.unit(1, 6);
    const int index = battery.order[2];
    const int before = battery.ships[static_cast<size_t>(index)].durability();
    ShipRecord& f = aim(g, 6, index, 2, 300, 0);
    ShotCounter host;
    resolveShots(g, host);
    EXPECT_EQ(host.drawnPhase2, 1);
    EXPECT_EQ(battery.ships[static_cast<size_t>(index)].durability(), before);
    EXPECT_EQ(f.shotPending(), 1);
    EXPECT_EQ(f.shotPhase(), 1);
    EXPECT_EQ(g.batteryHit[1][2], 1);
    resolveShots(g, host);
    EXPECT_LT(battery.ships[static_cast<size_t>(index)].durability(), before);
    EXPECT_EQ(f.shotPending(), 0);
}

TEST(SimFire, ShotAtALostShipOrUnitIsDropped) {
    GameState g;
    duel(g);
    UnitRecord& t = g.unit(1, 0);
    const int index = t.order[3];
    t.ships[static_cast<size_t>(index)].alive() = 0;
    ShipRecord& f = aim(g, 0, index, 1, 100, 0);
    ShotCounter host;
    resolveShots(g, host);
    EXPECT_EQ(f.shotPending(), 0);
    EXPECT_EQ(host.drawnPhase1, 0);
    // A damaged save naming no real ship is dropped the same way.
    aim(g, 12, 900, 1, 100, 0);
    resolveShots(g, host);
    EXPECT_EQ(f.shotPending(), 0);
}

TEST(SimFire, ShotsPerFireCall) {
    struct Case {
        int ships, fewest, most;
    };
    for (Case c : {Case{1, 0, 1}, Case{30, 0, 2}, Case{120, 2, 3}}) {
        int most = 0, fewest = 99;
        for (std::uint32_t seed = 1; seed <= 120; ++seed) {
            GameState g;
            duel(g, c.ships, 10);
            UnitRecord& own = g.unit(0, 1);
            own.attackAllowed() = 1;
            own.target() = 0;
            g.unit(1, 6).inUse() = 0;
            g.unit(1, 0).attackAllowed() = 0;
            g.random.seed = seed;
            // The number of shots as the fire step draws it.
            Random r = g.random;
            const double q = c.ships / 60.0;
            int shots = roundToInt(q);
            if (q < 1 && r.nextReal() < 1.1 * q) shots = 1;
            if (r.next(100) < 50) ++shots;
            shots = std::min(shots, c.ships);
            ShotCounter host;
            battle(g, host);
            int fired = 0;
            for (int k = 1; k <= own.shipCount(); ++k) fired += own.shipAt(k).shotPending();
            EXPECT_LE(fired, shots);
            if (shots > 0) {
                EXPECT_GE(fired, 1);
            }
            EXPECT_EQ(host.drawnPhase2, fired);  // drawn in the call that fires them
            most = std::max(most, shots);
            fewest = std::min(fewest, shots);
            for (int k = 1; k <= own.shipCount(); ++k) {
                if (own.shipAt(k).shotPending()) {
                    EXPECT_EQ(own.shipAt(k).reload(), 16);
                }
            }
        }
        EXPECT_EQ(most, c.most) << c.ships;
        EXPECT_EQ(fewest, c.fewest) << c.ships;
    }
}

TEST(SimFire, ReloadingOrBusyShipsDoNotFire) {
    GameState g;
    duel(g, 5, 10);
    UnitRecord& own = g.unit(0, 1);
    own.attackAllowed() = 1;
    own.target() = 0;
    for (int k = 1; k <= 5; ++k) own.shipAt(k).reload() = 3;
    ShotCounter host;
    battle(g, host);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(own.shipAt(k).shotPending(), 0);
    countDownReloads(g);
    EXPECT_EQ(own.shipAt(1).reload(), 2);
    own.shipAt(1).reload() = 0;
    countDownReloads(g);
    EXPECT_EQ(own.shipAt(1).reload(), 0);
}

TEST(SimFire, RemovalCompactsTheListAndCountsFleetShips) {
    GameState g;
    duel(g, 6, 10);
    UnitRecord& u = g.unit(0, 1);
    std::vector<int> before(u.order.begin() + 1, u.order.begin() + 7);
    u.shipAt(2).durability() = 0;
    u.shipAt(3).durability() = -3;
    u.shipAt(6).durability() = 0;
    const int lost2 = before[1], lost3 = before[2];
    removeLostShips(g);
    EXPECT_EQ(u.shipCount(), 3);
    EXPECT_EQ(g.fleetShips[0], g.initialFleetShips[0] - 3);
    EXPECT_EQ(u.order[1], before[0]);
    EXPECT_EQ(u.order[2], before[3]);
    EXPECT_EQ(u.order[3], before[4]);
    EXPECT_EQ(u.ships[static_cast<size_t>(lost2)].alive(), 0);
    EXPECT_EQ(u.ships[static_cast<size_t>(lost3)].alive(), 0);
    EXPECT_EQ(u.inUse(), 1);
    EXPECT_EQ(g.panelRefreshRequest, 0);
}

// The tick's one pass that removes lost ships and counts the reloads down
// leaves the state as the two steps one after the other: the same list, the
// reloads of the ships that stay counted down (negative ones to 0), the lost
// ships' reloads untouched, a unit that lost every ship out of play.
TEST(SimFire, RemovalWithReloadsIsRemovalThenCountDown) {
    GameState fused;
    duel(fused, 6, 10);
    UnitRecord& u = fused.unit(0, 1);
    const std::int16_t reloads[] = {0, 5, -2, 1, 16, 3};
    for (int k = 1; k <= 6; ++k) u.shipAt(k).reload() = reloads[k - 1];
    u.shipAt(2).durability() = 0;
    u.shipAt(5).durability() = -1;
    const int lost = u.order[2];
    UnitRecord& enemy = fused.unit(1, 0);
    for (int k = 1; k <= enemy.shipCount(); ++k) {
        enemy.shipAt(k).reload() = 4;
        enemy.shipAt(k).durability() = 0;
    }
    auto apart = std::make_unique<GameState>(fused);
    removeLostShips(fused, true);
    removeLostShips(*apart);
    countDownReloads(*apart);
    EXPECT_EQ(stateHash(fused), stateHash(*apart));
    EXPECT_EQ(u.shipCount(), 4);
    EXPECT_EQ(u.shipAt(1).reload(), 0);
    EXPECT_EQ(u.shipAt(2).reload(), 0);  // was -2
    EXPECT_EQ(u.ships[static_cast<size_t>(lost)].reload(), 5);
    EXPECT_EQ(enemy.inUse(), 0);
    EXPECT_EQ(enemy.ships[static_cast<size_t>(enemy.order[1])].reload(), 4);
}

TEST(SimFire, LossOfUnitsSetsTheVictoryFacts) {
    GameState g;
    setUpBattle(g,
                {{0, 0, 1000, 1000, 3, 0},
                 {0, 2, 1200, 1000, 3, 0},
                 {0, 6, 800, 800, 1, 0},
                 {0, 8, 700, 800, 1, 0},
                 {1, 0, 1000, 1200, 3, 180}},
                3u, false);
    g.winByBattery[1][1] = 1;  // the enemy wins by destroying own battery 2 (slot 6)
    g.selectedSlot = 2;
    g.tracking = 1;
    auto wipe = [&](int s, int j) {
        UnitRecord& u = g.unit(s, j);
        for (int k = 1; k <= u.shipCount(); ++k) u.shipAt(k).durability() = 0;
    };
    wipe(0, 8);  // a battery not named: counted, decides nothing
    removeLostShips(g);
    EXPECT_EQ(g.batteries[0], 1);
    EXPECT_EQ(g.batteryTargetDestroyed[1], 0);
    EXPECT_EQ(g.panelRefreshRequest, 1);
    EXPECT_EQ(g.infoListStale, 1);
    EXPECT_EQ(g.roster[0][9].status(), -1);
    EXPECT_EQ(g.roster[0][9].unitSlot(), -1);
    wipe(0, 6);
    removeLostShips(g);
    EXPECT_EQ(g.batteryTargetDestroyed[1], 1);
    // The selected fleet is lost: the selection returns to the flagship fleet.
    wipe(0, 2);
    removeLostShips(g);
    EXPECT_EQ(g.selectedSlot, 0);
    EXPECT_EQ(g.tracking, 0);
    EXPECT_EQ(g.allFleetsDestroyed[1], 0);
    EXPECT_EQ(g.flagshipDestroyed[1], 0);
    wipe(0, 0);
    removeLostShips(g);
    EXPECT_EQ(g.flagshipDestroyed[1], 1);
    EXPECT_EQ(g.allFleetsDestroyed[1], 1);
    EXPECT_EQ(g.fleetShips[0], 0);
    EXPECT_EQ(g.unit(0, 0).inUse(), 0);
    EXPECT_EQ(g.roster[0][1].status(), -1);
    EXPECT_EQ(g.flagshipDestroyed[0], 0);
}

TEST(SimFire, RepairOnlyWhenHoldingFire) {
    GameState g;
    duel(g, 12, 10);
    UnitRecord& u = g.unit(0, 1);
    for (int k = 1; k <= 12; ++k) u.shipAt(k).durability() = 50;
    u.shipAt(2).durability() = u.shipAt(2).maxDurability();  // nothing to repair: not counted
    u.attackAllowed() = 1;
    repairShips(g);
    EXPECT_EQ(u.shipAt(1).durability(), 50);
    u.attackAllowed() = 0;
    repairShips(g);
    std::vector<int> d;
    for (int k = 1; k <= 12; ++k) d.push_back(u.shipAt(k).durability());
    EXPECT_EQ(d, (std::vector<int>{51, 60, 51, 51, 50, 50, 50, 50, 50, 50, 50, 50}));
}

// One ship firing, draw by draw: the number of shots (the real draw, then the
// bonus), the firing ship, the 80 % switch among the enemy units close to the
// nearest one and its pick, then three drawn ships of the chosen unit of which
// the nearest is hit. Followed with a copy of the generator over many seeds.
TEST(SimFire, OneShotDrawsInOrder) {
    int switched = 0, kept = 0, silent = 0;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        GameState g;
        // Enemy fleet 0 nearest ahead, fleet 2 within 56 of it, fleet 3 in
        // range but 150 further: only 0 and 2 share the shots.
        setUpBattle(g,
                    {{0, 1, 1000, 1000, 1, 0},
                     {1, 0, 1000, 1100, 10, 0},
                     {1, 2, 1030, 1120, 10, 90},
                     {1, 3, 1000, 1250, 10, 0}},
                    5u, false);
        UnitRecord& own = g.unit(0, 1);
        own.attackAllowed() = 1;
        own.target() = 0;
        for (int j : {0, 2, 3}) g.unit(1, j).attackAllowed() = 0;
        g.random.seed = seed;
        const ShipRecord& f = own.shipAt(1);

        Random r = g.random;
        int shots = 0;  // one ship: a sixtieth, rounded to 0
        if (r.nextReal() < 1.1 / 60.0) shots = 1;
        if (r.next(100) < 50) ++shots;
        shots = std::min(shots, 1);
        int chosen = -1, hitShip = -1;
        double hitDist = kFleetRange;
        if (shots == 1) {
            EXPECT_EQ(r.next(1), 0);  // the firing ship
            chosen = 0;
            const int close[] = {0, 2};
            if (r.next(100) < 80) chosen = close[r.next(2)];
            const UnitRecord& t = g.unit(1, chosen);
            for (int tries = 0; tries < 3; ++tries) {
                const int index = t.order[static_cast<size_t>(r.next(t.shipCount()) + 1)];
                const ShipRecord& s = t.ships[static_cast<size_t>(index)];
                const double d = std::hypot(s.x() - f.x(), s.y() - f.y());
                if (d < hitDist) {
                    hitDist = d;
                    hitShip = index;
                }
            }
        }

        HeadlessHost host;
        battle(g, host);
        EXPECT_EQ(g.random.seed, r.seed) << "seed " << seed << ": a different number of draws";
        if (shots == 0) {
            EXPECT_EQ(f.shotPending(), 0);
            ++silent;
            continue;
        }
        ASSERT_NE(hitShip, -1);
        EXPECT_EQ(f.shotPending(), 1) << seed;
        EXPECT_EQ(f.shotUnit(), chosen) << seed;
        EXPECT_EQ(f.shotShip(), hitShip) << seed;
        EXPECT_EQ(f.shotRange(), roundToInt(hitDist)) << seed;
        (chosen == 2 ? switched : kept)++;
    }
    // Every path was taken.
    EXPECT_GT(switched, 0);
    EXPECT_GT(kept, 0);
    EXPECT_GT(silent, 0);
}
