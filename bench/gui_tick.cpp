// The window tick's cost at the heaviest load (bench/HeaviestBattle.h: both
// sides five fleets of 500 ships and five batteries, in contact), side by
// side in one run: the full window tick (640 x 480 map, radar, compass, the
// panels), the headless tick of the same battle, each drawing step alone, and
// the radar as the window draws it (cached background, stamped labels)
// against a full redraw. Run with
//   --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The goal: the window tick within twice the headless tick.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QTemporaryDir>
#include <memory>

#include "HeaviestBattle.h"
#include "app/MainWindow.h"
#include "platform/Platform.h"
#include "sim/HeadlessHost.h"
#include "sim/Simulation.h"
#include "view/Compass.h"
#include "view/MapView.h"
#include "view/Radar.h"

namespace {

using namespace qel;

// Ticks after which the battle is set back, before the fleets thin out.
constexpr long kTicksPerRound = 90;

// The heaviest battle closed in and firing (as bench_sim_step measures it),
// the map view on the middle of the front.
std::unique_ptr<GameState> heaviestInContact() {
    auto g = std::make_unique<GameState>();
    bench::heaviestBattle(*g);
    HeadlessHost host;
    for (int i = 0; i < 3 * 20; ++i) SimulationTick(*g, host);
    g->viewX = 1000 - 320;
    g->viewY = 1000 - 240;
    return g;
}

void BM_WindowTick(benchmark::State& state) {
    QTemporaryDir dir;
    platform::setModalHook([](QDialog&) { return int(QDialog::Accepted); });
    MainWindow form(std::filesystem::path(dir.path().toStdString()));
    // Map view 640 x 480: the client leaves 5 and 8 pixels of frame, the
    // command panel and the bottom bar.
    form.centralWidget()->resize(640 + 5 + 208, 480 + 8 + 20);
    form.showScreen(Screen::Battle);
    GameState& g = form.game();
    const std::unique_ptr<GameState> start = heaviestInContact();
    g = *start;
    form.battle().layout();
    g.viewX = start->viewX;
    g.viewY = start->viewY;
    long ticks = 0;
    for (auto _ : state) {
        form.battle().tick();
        if (++ticks % kTicksPerRound == 0) {
            state.PauseTiming();
            g = *start;
            state.ResumeTiming();
        }
    }
    state.counters["map_w"] = g.viewWidth;
    state.counters["map_h"] = g.viewHeight;
}
BENCHMARK(BM_WindowTick)->Unit(benchmark::kMicrosecond);

// The same ticks without a window.
void BM_HeadlessTick(benchmark::State& state) {
    const std::unique_ptr<GameState> start = heaviestInContact();
    auto g = std::make_unique<GameState>(*start);
    HeadlessHost host;
    long ticks = 0;
    for (auto _ : state) {
        SimulationTick(*g, host);
        if (++ticks % kTicksPerRound == 0) {
            state.PauseTiming();
            *g = *start;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_HeadlessTick)->Unit(benchmark::kMicrosecond);

// Bitmaps 1, 2, 3 and 5 at the window's sizes.
void sizeBitmaps(view::BitmapStore& pal) {
    pal.image(qel::view::Image::Map) = QImage(640, 480, QImage::Format_RGB32);
    pal.image(qel::view::Image::Radar) = QImage(200, 200, QImage::Format_RGB32);
    pal.image(qel::view::Image::RadarBackground) = QImage(200, 200, QImage::Format_RGB32);
    pal.image(qel::view::Image::Compass) = QImage(79, 63, QImage::Format_RGB32);
}

// The drawing steps alone, on the same load, for the breakdown.
void BM_DrawSteps(benchmark::State& state) {
    QTemporaryDir dir;
    view::BitmapStore pal;
    pal.buildPalette(std::filesystem::path(dir.path().toStdString()));
    sizeBitmaps(pal);
    const std::unique_ptr<GameState> g = heaviestInContact();
    const int step = static_cast<int>(state.range(0));
    view::BatteryFlags none{};
    for (auto _ : state) {
        switch (step) {
            case 0:
                view::drawTerrain(*g, pal);
                break;
            case 1:
                view::drawShips(*g, pal);
                break;
            case 2:
                view::drawBatteries(*g, pal, none, none, false);
                break;
            case 3:
                view::drawCompass(*g, pal, {40, 40, 8});
                break;
        }
    }
    static const char* const names[] = {"terrain", "ships", "batteries", "compass"};
    state.SetLabel(names[step]);
}
BENCHMARK(BM_DrawSteps)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The radar as the window draws it each tick (range 0: background from the
// cache, labels and discs stamped) and drawn in full (range 1: background,
// then every moving part through the painter). Arg 1 of the pair shows the
// range circles.
void BM_Radar(benchmark::State& state) {
    QTemporaryDir dir;
    view::BitmapStore pal;
    pal.buildPalette(std::filesystem::path(dir.path().toStdString()));
    sizeBitmaps(pal);
    const std::unique_ptr<GameState> g = heaviestInContact();
    const bool full = state.range(0) == 1;
    const bool detailed = state.range(1) == 1;
    view::RadarPainter painter;
    for (auto _ : state) {
        if (full) {
            view::drawRadarBackground(*g, pal);
            view::drawRadar(*g, pal, detailed);
        } else {
            painter.draw(*g, pal, detailed);
        }
    }
    state.SetLabel(std::string(full ? "full redraw" : "cached") + (detailed ? ", range circles" : ""));
}
BENCHMARK(BM_Radar)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QEL_NO_AUDIO", "1");
    QApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("標準ゴシック"), QStringLiteral("IPAGothic"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
