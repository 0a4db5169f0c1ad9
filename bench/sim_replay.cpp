// What recording a replay adds to the game: 300 ticks (one checkpoint's
// span) at the heaviest load, headless, without and with the recorder (its
// per-tick bookkeeping and the checkpoint hash at the 300th tick), an order
// recorded, and the start state taken at the first tick and written packed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "HeaviestBattle.h"
#include "sim/HeadlessHost.h"
#include "sim/Replay.h"
#include "sim/Simulation.h"
#include "state/GameState.h"
#include "state/StageSetup.h"

using namespace qel;

namespace {

void ticks(benchmark::State& state, bool record) {
    auto start = std::make_unique<GameState>();
    bench::heaviestBattle(*start);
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
    bench::heaviestBattle(*g);
    for (auto _ : state) benchmark::DoNotOptimize(replayHash(*g));
}

void BM_RecordOrder(benchmark::State& state) {
    auto g = std::make_unique<GameState>();
    bench::heaviestBattle(*g);
    ReplayRecorder rec;
    rec.start(*g);
    for (auto _ : state) rec.order(*g, Order::attack(true));
}

void BM_StartAndWrite(benchmark::State& state) {
    auto g = std::make_unique<GameState>();
    bench::heaviestBattle(*g);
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
