// What recording a replay adds to the game: 300 ticks (one checkpoint's
// span) at the heaviest load, headless, without and with the recorder (its
// per-tick bookkeeping and the checkpoint hash at the 300th tick), an order
// recorded, and the start state taken at the first tick and written packed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "sim/HeadlessHost.h"
#include "sim/Replay.h"
#include "sim/Simulation.h"
#include "state/GameState.h"
#include "state/StageSetup.h"

using namespace qel;

namespace {

void heaviestBattle(GameState& g) {
    resetUnits(g);
    ShipType& fleet = g.shipTypes[1];
    fleet.attack() = 12;
    fleet.defence() = 8;
    fleet.mobility() = 3;
    fleet.durability() = 400;
    fleet.turnRate() = 20;
    ShipType& gun = g.shipTypes[2];
    gun.attack() = 16;
    gun.defence() = 12;
    gun.durability() = 2000;
    for (int s = 0; s < kSides; ++s) {
        g.fleetShipType[static_cast<size_t>(s)] = 1;
        g.batteryShipType[static_cast<size_t>(s)] = 2;
        for (int c = 1; c <= kRosterSize; ++c) {
            CommanderRecord& r = g.roster[static_cast<size_t>(s)][static_cast<size_t>(c)];
            r.attack() = 5;
            r.defence() = 5;
            r.mobility() = 2;
            r.leadership() = 500;
            r.status() = 1;
        }
        for (int j = 0; j < kSlots; ++j) {
            UnitRecord& u = g.unit(s, j);
            const bool fleetSlot = isFleetSlot(j);
            const int column = fleetSlot ? j : j - 5;
            u.x() = static_cast<std::int16_t>(600 + column * 200);
            u.y() = static_cast<std::int16_t>(s == 0 ? (fleetSlot ? 1090 : 1300) : (fleetSlot ? 910 : 700));
            u.heading() = static_cast<std::int16_t>(s == 0 ? 180 : 0);
            u.shipCount() = static_cast<std::int16_t>(fleetSlot ? 500 : 5);
            u.inUse() = 1;
            u.commander() = static_cast<std::int16_t>(j + 1);
        }
    }
    g.random.seed = 4242u;
    finishStageSetUp(g, 640, 480);
    for (int j = 0; j < kSlots; ++j) g.unit(0, j).direct() = 0;
}

void ticks(benchmark::State& state, bool record) {
    auto start = std::make_unique<GameState>();
    heaviestBattle(*start);
    auto g = std::make_unique<GameState>();
    HeadlessHost host;
    ReplayRecorder rec;
    for (auto _ : state) {
        state.PauseTiming();
        *g = *start;
        host = HeadlessHost{};
        if (record) rec.start(*g);
        state.ResumeTiming();
        for (std::uint32_t t = 0; t < kReplayCheckpointTicks; ++t) {
            if (record) rec.beforeTick(*g);
            SimulationTick(*g, host);
            if (record) rec.afterTick(*g);
        }
        benchmark::DoNotOptimize(g->random.seed);
    }
    state.SetLabel(record ? "300 ticks, recorded" : "300 ticks");
}

void BM_TicksPlain(benchmark::State& state) {
    ticks(state, false);
}
void BM_TicksRecorded(benchmark::State& state) {
    ticks(state, true);
}

void BM_ReplayHash(benchmark::State& state) {
    auto g = std::make_unique<GameState>();
    heaviestBattle(*g);
    for (auto _ : state) benchmark::DoNotOptimize(replayHash(*g));
}

void BM_RecordOrder(benchmark::State& state) {
    auto g = std::make_unique<GameState>();
    heaviestBattle(*g);
    ReplayRecorder rec;
    rec.start(*g);
    for (auto _ : state) rec.order(*g, Order::attack(true));
}

void BM_StartAndWrite(benchmark::State& state) {
    auto g = std::make_unique<GameState>();
    heaviestBattle(*g);
    std::size_t bytes = 0;
    for (auto _ : state) {
        ReplayRecorder rec;
        rec.start(*g);
        const auto file = encodeReplay(rec.finish(*g, false));
        bytes = file.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["fileBytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(BM_TicksPlain)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TicksRecorded)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ReplayHash)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordOrder)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_StartAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
