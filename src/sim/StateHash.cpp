#include "sim/StateHash.h"

#include <type_traits>

namespace qel {

namespace {

class Fnv1a {
public:
    void byte(std::uint8_t b) {
        h_ ^= b;
        h_ *= 0x100000001b3ull;
    }
    template <typename T>
    void value(T v) {
        static_assert(std::is_integral_v<T>);
        auto u = static_cast<std::make_unsigned_t<T>>(v);
        for (size_t i = 0; i < sizeof(T); ++i) byte(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    template <typename T, size_t N>
    void values(const std::array<T, N>& a) {
        for (const T& v : a) value(v);
    }
    template <typename T, size_t N, size_t M>
    void values(const std::array<std::array<T, N>, M>& a) {
        for (const auto& row : a) values(row);
    }
    void text(const Text& t) {
        byte(static_cast<std::uint8_t>(t.length()));
        for (char c : t.sjis()) byte(static_cast<std::uint8_t>(c));
    }
    std::uint64_t result() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

}  // namespace

std::uint64_t stateHash(const GameState& g) {
    Fnv1a h;
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kSlots; ++j) {
            const UnitRecord& u = g.unit(s, j);
            h.values(u.w);
            h.values(u.order);
            for (const ShipRecord& sh : u.ships) h.values(sh.w);
        }
    }
    for (const auto& side : g.roster) {
        for (const CommanderRecord& c : side) {
            h.values(c.w);
            h.value(c.portrait);
        }
    }
    for (const ShipType& t : g.shipTypes) h.values(t.w);

    h.value(g.scenario);
    h.value(g.operation);
    h.value(g.operationCount);
    h.value(g.gameMode);
    h.values(g.stageMap);
    h.values(g.fleetShipType);
    h.values(g.batteryShipType);

    h.values(g.winByFlagship);
    h.values(g.winByAllFleets);
    h.values(g.winByBattery);
    h.values(g.winByTime);
    h.values(g.timeLimit);
    h.values(g.flagshipDestroyed);
    h.values(g.batteryTargetDestroyed);
    h.values(g.allFleetsDestroyed);
    h.value(g.operationTime);
    h.value(g.outcome);
    h.value(g.ownWins);
    h.value(g.enemyWins);

    h.values(g.initialFleetShips);
    h.values(g.fleetShips);
    h.values(g.initialBatteries);
    h.values(g.batteries);

    h.value(g.viewX);
    h.value(g.viewY);
    h.value(g.viewWidth);
    h.value(g.viewHeight);
    h.value(g.tracking);
    h.value(g.gameSpeed);
    h.value(g.selectedSlot);
    h.value(g.paused);
    h.value(g.mapRedrawRequest);
    h.value(g.panelRefreshRequest);
    h.value(g.infoListStale);
    h.text(g.currentMusic);

    h.values(g.rebuildFormation);
    h.values(g.rebuildThreshold);
    h.values(g.formationCooldown);
    h.values(g.courseCooldown);
    h.values(g.batteryHit);
    h.values(g.simPhases);
    h.values(g.drawPhases);
    h.value(g.tickPhase);

    h.value(g.random.seed);
    return h.result();
}

}  // namespace qel
