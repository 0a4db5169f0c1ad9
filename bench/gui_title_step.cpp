// One step of the 3D view's timer (caption, camera step with the keys, the
// whole picture of the star map) in each of its states. The timer runs every
// 40 ms, so a step of under 2 ms keeps the title at a few per cent of a core.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QTemporaryDir>

#include "app/MainWindow.h"
#include "flow/Camera.h"
#include "platform/Platform.h"

namespace {

using namespace qel;

enum State { kStars, kGrid, kUnits, kMarkers, kTitle };

// Both sides with five fleets of 500 ships and five batteries on the field,
// twenty operations on the map.
void campaignScene(GameState& g) {
    makeStars(g);
    for (int s = 0; s < kSides; ++s)
        for (int j = 0; j < kSlots; ++j) {
            UnitRecord& u = g.unit(s, j);
            u.inUse() = 1;
            u.shipCount() = isFleetSlot(j) ? 500 : 5;
            u.x() = static_cast<std::int16_t>(s == 0 ? 700 + 40 * j : 1300 - 40 * j);
            u.y() = static_cast<std::int16_t>(300 + 150 * j);
            u.heading() = static_cast<std::int16_t>(s == 0 ? 270 : 90);
        }
    g.operationCount = 20;
    g.operation = 7;
    Random r;
    for (int p = 1; p <= 20; ++p) {
        const double a = r.next(3600) * M_PI / 1800, b = r.next(1800) * M_PI / 1800;
        g.operationPoints[static_cast<size_t>(p)] = {20 * std::cos(a) * std::cos(b),
                                                     40 * std::cos(a) * std::sin(b), 20 * std::sin(a)};
    }
}

void BM_SceneStep(benchmark::State& state) {
    QTemporaryDir dir;
    platform::setModalHook([](QDialog&) { return int(QDialog::Accepted); });
    MainWindow form(std::filesystem::path(dir.path().toStdString()));
    form.stopViewTimer();  // the benchmark drives the steps itself
    GameState& g = form.game();
    campaignScene(g);
    const int which = static_cast<int>(state.range(0));
    static const double distance[] = {160.0, 65.0, 50.0, 80.0, 160.0};
    g.camera = Camera{};
    g.camera.distance = g.camera.targetDistance = distance[which];
    g.camera.viewMode = which == kTitle || which == kMarkers ? 0 : 1;
    g.gameMode = which == kTitle ? 0 : 1;
    for (auto _ : state) form.title().step();
    static const char* const names[] = {"stars only", "grid", "units (5 x 500 ships + 5 batteries a side)",
                                        "operation markers", "title state with caption"};
    state.SetLabel(names[which]);
}
BENCHMARK(BM_SceneStep)
    ->DenseRange(kStars, kTitle)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QEL_NO_AUDIO", "1");
    QApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("標準ゴシック"), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
