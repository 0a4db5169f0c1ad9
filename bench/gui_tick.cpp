// The window tick's cost at the heaviest load (bench/HeaviestBattle.h: both
// sides five fleets of 500 ships and five batteries, in contact), side by
// side in one run: the full window tick (640 x 480 map, radar, compass, the
// panels; the map drawn on the map thread or on the tick's own), the headless
// tick of the same battle, the window tick shown on a
// screen at x1, x2 and x3 (the drawing plus painting the window, images
// scaled pixel for pixel; the counter paint_us is the painting), each drawing
// step alone (the map also as the window draws it frame by frame), and the radar
// as the window draws it (cached background, stamped labels) against a full
// redraw. Run with
//   --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The goals: the window tick within twice the headless tick; the x2 and x3
// ticks no dearer than the x1 tick plus the larger painting. The window ticks
// are timed in wall time, their CPU time taken over the whole process.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBackingStore>
#include <QDialog>
#include <QFile>
#include <QFont>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <chrono>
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
    // First argument 1: the map drawn on the map thread while the tick goes
    // on (as the game does on a machine of two processors or more); 0: on
    // the tick's own thread. Second argument 1: frames paced to a 60 Hz
    // display, as the game runs (at most one map drawn per 16.7 ms, the
    // frames taken meanwhile replaced unseen); 0: every frame drawn.
    form.battle().mapPainter().setThreaded(state.range(0) == 1);
    const bool paced = state.range(1) == 1;
    form.battle().setFramePacing(std::chrono::microseconds(paced ? 16667 : 0));
    GameState& g = form.game();
    const std::unique_ptr<GameState> start = heaviestInContact();
    g = *start;
    form.battle().layout();
    g.viewX = start->viewX;
    g.viewY = start->viewY;
    long ticks = 0;
    const long framesBefore = form.battle().mapPainter().painter().framesDrawn();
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
    state.counters["map_thread"] = form.battle().mapPainter().threaded() ? 1 : 0;
    state.counters["paced"] = paced ? 1 : 0;
    state.counters["frames_drawn_per_s"] =
        benchmark::Counter(static_cast<double>(form.battle().mapPainter().painter().framesDrawn() - framesBefore),
                           benchmark::Counter::kIsRate);
}
// CPU time is the whole process's: the map thread's drawing (and waiting) counts.
BENCHMARK(BM_WindowTick)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Counts the paint events of one widget.
class PaintCounter : public QObject {
public:
    long paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The window tick as the player sees it: the window is shown on a screen of
// device pixel ratio 1, 2 or 3 (the window scale: Qt lays the window out in
// game pixels and paints it that many times larger), and each tick is
// followed by the painting of what it updated (map, radar, compass, panels)
// into the window's backing store.
void BM_WindowTickOnScreen(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    QScreen* screen = nullptr;
    for (QScreen* s : QGuiApplication::screens())
        if (qRound(s->devicePixelRatio()) == scale) screen = s;
    if (!screen) {
        state.SkipWithError("no screen of that scale");
        return;
    }
    QTemporaryDir dir;
    platform::setModalHook([](QDialog&) { return int(QDialog::Accepted); });
    MainWindow form(std::filesystem::path(dir.path().toStdString()));
    form.centralWidget()->resize(640 + 5 + 208, 480 + 8 + 20);
    form.showScreen(Screen::Battle);
    form.show();
    form.windowHandle()->setScreen(screen);
    form.move(screen->geometry().topLeft() + QPoint(20, 20));
    QCoreApplication::processEvents();
    // The whole window grown until its client area gives the 640 x 480 map.
    const QSize client(640 + 5 + 208, 480 + 8 + 20);
    form.resize(form.size() + client - form.centralWidget()->size());
    QCoreApplication::processEvents();
    GameState& g = form.game();
    const std::unique_ptr<GameState> start = heaviestInContact();
    g = *start;
    form.battle().layout();
    g.viewX = start->viewX;
    g.viewY = start->viewY;
    QCoreApplication::processEvents();
    PaintCounter mapPaints;
    form.findChild<QWidget*>(QStringLiteral("mapView"))->installEventFilter(&mapPaints);
    long ticks = 0;
    double painting = 0;
    for (auto _ : state) {
        form.battle().tick();
        const auto t0 = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        painting += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        if (++ticks % kTicksPerRound == 0) {
            state.PauseTiming();
            g = *start;
            state.ResumeTiming();
        }
    }
    state.counters["dpr"] = form.devicePixelRatio();
    state.counters["paint_us"] = ticks > 0 ? painting / static_cast<double>(ticks) : 0;
    state.counters["window_px_w"] = form.backingStore()->size().width() * form.devicePixelRatio();
    state.counters["map_paints_per_tick"] = ticks > 0 ? static_cast<double>(mapPaints.paints) / ticks : 0;
    state.counters["map_w"] = g.viewWidth;
    state.counters["map_h"] = g.viewHeight;
}
BENCHMARK(BM_WindowTickOnScreen)->DenseRange(1, 3)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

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
    view::MapPainter painter;
    long draws = 0;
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
                // A bar that changes at every drawing: the compass drawn.
                view::drawCompass(*g, pal, {(++draws % 2) != 0 ? 40.0 : 41.0, 40, 8});
                break;
            case 6:
                // Nothing it shows changed: the picture is kept.
                view::drawCompass(*g, pal, {40, 40, 8});
                break;
            case 4:
                // The map as the window draws it: the terrain put back under
                // the last frame, then ships and batteries.
                painter.drawTerrain(*g, pal);
                painter.drawShips(*g, pal);
                painter.drawBatteries(*g, pal, none, none, false);
                break;
            case 5:
                // The same three steps from scratch.
                view::drawTerrain(*g, pal);
                view::drawShips(*g, pal);
                view::drawBatteries(*g, pal, none, none, false);
                break;
        }
    }
    static const char* const names[] = {"terrain",           "ships",       "batteries",        "compass",
                                        "map frame by frame", "map in full", "compass unchanged"};
    state.SetLabel(names[step]);
}
BENCHMARK(BM_DrawSteps)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

// The radar as the window draws it each tick (range 0: background from the
// cache, labels, discs and triangles stamped) and drawn in full (range 1:
// background, then every moving part through the painter). Arg 1 of the pair shows the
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
    // Three off-screen screens side by side, of device pixel ratio 1, 2 and 3.
    QTemporaryDir screens;
    const QString config = screens.path() + QStringLiteral("/screens.json");
    {
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        QByteArray json = "{\"screens\": [";
        for (int s = 1; s <= 3; ++s)
            json += QByteArray(s > 1 ? "," : "") + "{\"name\": \"x" + QByteArray::number(s) +
                    "\", \"x\": " + QByteArray::number((s - 1) * 4000) +
                    ", \"y\": 0, \"width\": 4000, \"height\": 3000, \"logicalDpi\": 96, "
                    "\"logicalBaseDpi\": 96, \"dpr\": " +
                    QByteArray::number(s) + "}";
        json += "]}";
        f.write(json);
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    qputenv("QEL_NO_AUDIO", "1");
    QApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("標準ゴシック"), QStringLiteral("IPAGothic"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
