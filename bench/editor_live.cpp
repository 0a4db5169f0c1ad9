// The stage editor's two waits: opening a campaign of five operations (the
// bundled scenario 1: every source read and checked, the icons and music
// built, the first operation set up and drawn) and a live estimate of 200
// runs after an edit (compile into the scratch folder, check, the series on
// every core, back on the window's thread). Goals: under 1 s and under 2 s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <filesystem>

#include "EditorWindow.h"

namespace {

using namespace qel::editor;

void BM_OpenFiveOperationCampaign(benchmark::State& state) {
    for (auto _ : state) {
        EditorWindow w;
        w.resize(1280, 900);
        if (!w.openFolder(QStringLiteral(QEL_SOURCE_DIR "/campaign"))) {
            state.SkipWithError("the bundled campaign did not open");
            return;
        }
        benchmark::DoNotOptimize(w.document());
    }
}
BENCHMARK(BM_OpenFiveOperationCampaign)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LiveEstimate200Runs(benchmark::State& state) {
    EditorWindow w;
    w.resize(1280, 900);
    if (!w.openFolder(QStringLiteral(QEL_SOURCE_DIR "/campaign"))) {
        state.SkipWithError("the bundled campaign did not open");
        return;
    }
    w.balance().setRuns(200);
    QSignalSpy done(&w.balance(), &BalanceRunner::finished);
    // The estimate requested by opening is let finish first.
    w.runBalanceNow();
    done.wait(600000);
    for (auto _ : state) {
        done.clear();
        w.runBalanceNow();
        if (!done.wait(600000)) {
            state.SkipWithError("no estimate");
            return;
        }
    }
    state.counters["ownWinRate"] = done.last().first().value<BalanceResult>().summary.value("ownWinRate", 0.0);
}
BENCHMARK(BM_LiveEstimate200Runs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
