// One simulation step (three ticks, headless) at the heaviest load: both
// sides five fleets of 500 ships and five batteries, in contact. Measured side
// by side with one plain pass that reads every ship record of all twenty
// units, one pass after every step; the counter "ratio" is the median step
// time / the median pass time (thread CPU time).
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

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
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
    // Every step is followed by one plain pass, timed apart: both are
    // measured over the same stretch of the run, whatever else the shared
    // machine is doing meanwhile.
    std::vector<double> stepTimes, passTimes;
    long steps = 0;
    for (auto _ : state) {
        if (steps % 40 == 39) *g = *start;  // keep the load at its peak
        const double t0 = cpuSeconds();
        for (int t = 0; t < 3; ++t) SimulationTick(*g, host);
        const double dt = cpuSeconds() - t0;
        state.SetIterationTime(dt);
        stepTimes.push_back(dt);
        const double p0 = cpuSeconds();
        benchmark::DoNotOptimize(plainPass(*g));
        passTimes.push_back(cpuSeconds() - p0);
        ++steps;
    }
    const double pass = median(passTimes);
    state.counters["plainPass_us"] = pass * 1e6;
    state.counters["step_us"] = median(stepTimes) * 1e6;
    state.counters["ratio"] = pass > 0 ? median(stepTimes) / pass : 0;
    state.counters["ships"] = g->fleetShips[0] + g->fleetShips[1];
    state.counters["shotsPerStep"] =
        steps > 0 ? static_cast<double>(host.shotsDrawn) / static_cast<double>(steps) : 0;
}
BENCHMARK(BM_SimulationStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
