// One simulation step (three ticks, headless) at the heaviest load: both
// sides five fleets of 500 ships and five batteries, in contact. Measured side
// by side with one plain pass that reads every ship record of all twenty
// units; the counter "ratio" is step time / pass time (thread CPU time).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "HeaviestBattle.h"
#include "sim/HeadlessHost.h"
#include "sim/Simulation.h"
#include "state/GameState.h"
#include "state/StageSetup.h"

using namespace qel;

namespace {

// Thread CPU time in seconds: the machine is shared, and wall time would
// count the moments this thread is not running.
double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::uint64_t plainPass(const GameState& g) {
    std::uint64_t sum = 0;
    for (int s = 0; s < kSides; ++s) {
        for (int j = 0; j < kSlots; ++j) {
            const UnitRecord& u = g.unit(s, j);
            for (const ShipRecord& sh : u.ships) {
                for (std::int16_t w : sh.w) sum += static_cast<std::uint16_t>(w);
            }
        }
    }
    return sum;
}

double plainPassSeconds(const GameState& g) {
    std::vector<double> times;
    for (int i = 0; i < 201; ++i) {
        const double t0 = cpuSeconds();
        benchmark::DoNotOptimize(plainPass(g));
        times.push_back(cpuSeconds() - t0);
    }
    std::nth_element(times.begin(), times.begin() + 100, times.end());
    return times[100];
}

void BM_PlainPassOverShips(benchmark::State& state) {
    auto g = std::make_unique<GameState>();
    bench::heaviestBattle(*g);
    for (auto _ : state) benchmark::DoNotOptimize(plainPass(*g));
}
BENCHMARK(BM_PlainPassOverShips)->Unit(benchmark::kMicrosecond);

void BM_SimulationStep(benchmark::State& state) {
    auto start = std::make_unique<GameState>();
    bench::heaviestBattle(*start);
    {
        // Close in and open fire before measuring.
        HeadlessHost host;
        for (int i = 0; i < 3 * 20; ++i) SimulationTick(*start, host);
    }
    auto g = std::make_unique<GameState>(*start);
    HeadlessHost host;
    const double pass = plainPassSeconds(*g);
    double total = 0;
    long steps = 0;
    for (auto _ : state) {
        if (steps % 40 == 39) *g = *start;  // keep the load at its peak
        const double t0 = cpuSeconds();
        for (int t = 0; t < 3; ++t) SimulationTick(*g, host);
        const double dt = cpuSeconds() - t0;
        state.SetIterationTime(dt);
        total += dt;
        ++steps;
    }
    state.counters["plainPass_us"] = pass * 1e6;
    state.counters["ratio"] = steps > 0 ? (total / static_cast<double>(steps)) / pass : 0;
    state.counters["ships"] = g->fleetShips[0] + g->fleetShips[1];
    state.counters["shotsPerStep"] =
        steps > 0 ? static_cast<double>(host.shotsDrawn) / static_cast<double>(steps) : 0;
}
BENCHMARK(BM_SimulationStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
