// One full tick of the game window at the heaviest load: both sides five
// fleets of 500 ships and five batteries, engaged, drawn into a 640 x 480
// map with the radar and the compass. The fastest game speed ticks every
// millisecond, so the median should stay well under 1 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QTemporaryDir>

#include "app/MainWindow.h"
#include "platform/Platform.h"
#include "sim/HeadlessHost.h"
#include "sim/Simulation.h"
#include "state/StageSetup.h"
#include "view/Drawing.h"

namespace {

using namespace qel;

// Both sides' forces face each other across the middle of the field, within
// fire range, so every tick moves, fires and draws at full load.
void heaviestLoad(GameState& g) {
    startUpState(g);
    g.scenario = 1;
    g.operation = 1;
    for (int t = 1; t <= kShipTypes; ++t) {
        ShipType& st = g.shipTypes[static_cast<size_t>(t)];
        st.attack() = 20;
        st.defence() = 20;
        st.mobility() = 4;
        st.durability() = 60;
        st.turnRate() = 10;
    }
    for (int s = 0; s < kSides; ++s) {
        g.fleetShipType[static_cast<size_t>(s)] = 1;
        g.batteryShipType[static_cast<size_t>(s)] = 2;
        for (int j = 0; j < kSlots; ++j) {
            CommanderRecord& c = g.roster[static_cast<size_t>(s)][static_cast<size_t>(j + 1)];
            c.status() = 1;
            c.leadership() = 500;
            c.attack() = 10;
            c.defence() = 10;
            c.mobility() = 4;
            UnitRecord& u = g.unit(s, j);
            u.inUse() = 1;
            u.commander() = static_cast<std::int16_t>(j + 1);
            u.shipCount() = isFleetSlot(j) ? 500 : 5;
            u.attackAllowed() = 1;
            u.target() = -1;
            const int row = isFleetSlot(j) ? j : j - 5;
            u.x() = static_cast<std::int16_t>(s == 0 ? 800 : 1100);
            if (isBatterySlot(j)) u.x() = static_cast<std::int16_t>(s == 0 ? 650 : 1250);
            u.y() = static_cast<std::int16_t>(700 + 150 * row);
            u.heading() = static_cast<std::int16_t>(s == 0 ? 270 : 90);
        }
    }
    g.winByAllFleets = {1, 1};
    finishStageSetUp(g, 640, 480);
    // The view shows the front line.
    g.viewX = 630;
    g.viewY = 600;
}

void BM_WindowTick(benchmark::State& state) {
    QTemporaryDir dir;
    platform::setModalHook([](QDialog&) { return int(QDialog::Accepted); });
    TForm1 form(std::filesystem::path(dir.path().toStdString()));
    // Map view 640 x 480: the client leaves 5 and 8 pixels of frame, the
    // command panel and the bottom bar.
    form.client->resize(640 + 5 + 208, 480 + 8 + 20);
    form.create_panel(1);
    form.FormResize();
    GameState& g = form.game();
    heaviestLoad(g);
    form.layoutBattleScreen();
    const GameState start = g;
    long ticks = 0;
    for (auto _ : state) {
        form.Timer1Timer();
        if (++ticks % 90 == 0) {
            // Keep the load: the battle is set back before the fleets thin out.
            state.PauseTiming();
            g = start;
            state.ResumeTiming();
        }
    }
    state.counters["map_w"] = g.viewWidth;
    state.counters["map_h"] = g.viewHeight;
}
BENCHMARK(BM_WindowTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The drawing steps alone, on the same load, for the breakdown.
void BM_DrawSteps(benchmark::State& state) {
    QTemporaryDir dir;
    view::TPal pal;
    pal.buildPalette(std::filesystem::path(dir.path().toStdString()));
    *pal.Bitmap(1) = QImage(640, 480, QImage::Format_RGB32);
    *pal.Bitmap(2) = QImage(200, 200, QImage::Format_RGB32);
    *pal.Bitmap(5) = QImage(200, 200, QImage::Format_RGB32);
    *pal.Bitmap(3) = QImage(79, 63, QImage::Format_RGB32);
    GameState g;
    heaviestLoad(g);
    view::drawRadarBackground(g, pal);
    const int step = static_cast<int>(state.range(0));
    view::BatteryFlags none{};
    for (auto _ : state) {
        switch (step) {
            case 0:
                view::drawTerrain(g, pal);
                break;
            case 1:
                view::drawShips(g, pal);
                break;
            case 2:
                view::drawBatteries(g, pal, none, none, false);
                break;
            case 3:
                view::drawRadar(g, pal, false);
                break;
            case 4:
                view::drawCompass(g, pal, {40, 40, 8});
                break;
        }
    }
    static const char* const names[] = {"terrain", "ships", "batteries", "radar", "compass"};
    state.SetLabel(names[step]);
}
BENCHMARK(BM_DrawSteps)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The same ticks without a window, for the share of the drawing.
void BM_HeadlessTick(benchmark::State& state) {
    GameState g;
    heaviestLoad(g);
    const GameState start = g;
    HeadlessHost host;
    long ticks = 0;
    for (auto _ : state) {
        SimulationTick(g, host);
        if (++ticks % 90 == 0) {
            state.PauseTiming();
            g = start;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_HeadlessTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
