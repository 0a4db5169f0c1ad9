// qelvarin-preview: draws an operation of a campaign folder as the map and
// the radar of the battle screen show it at the start, without a window, into
// a PNG file. Run as 'qelvarin-data preview' (which starts this program) or
// on its own.
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/Canvas.h"
#include "state/FilesIo.h"
#include "state/FilesUnitStage.h"
#include "state/GameState.h"
#include "state/OperationJump.h"
#include "state/StageSetup.h"
#include "state/ValueLimits.h"
#include "view/BitmapStore.h"
#include "view/MapView.h"
#include "view/Radar.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "Usage: qelvarin-data preview DIR --scenario N --operation K OUT.png\n"
    "\n"
    "Draws operation K of scenario N of the campaign folder DIR as the battle screen\n"
    "shows it when the operation starts, without a window: the whole 2000 x 2000 field\n"
    "of the map with its terrain, every unit with its ships, box, label and range (as\n"
    "with the map's detailed information on), and the radar enlarged twice in the\n"
    "top right corner. The player is a new commander (leadership 120); the\n"
    "commanders who join in the earlier scripts have joined, and an operation\n"
    "without terrain of its own shows the terrain it inherits. Writes OUT.png\n"
    "(2000 x 2000 pixels) and says so; the folder DIR is not written to.\n";

[[noreturn]] void usage(const std::string& msg) {
    std::cerr << "qelvarin-preview: " << msg << "\n\n" << kUsage;
    std::exit(2);
}

int number(const std::string& s, const char* what) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !qel::limits::kScenario.contains(v))
        usage(std::string(what) + " takes a number " + qel::limits::kScenario.rangeText() + ", not '" + s + "'");
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir, out;
    int scenario = 0, operation = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--scenario" || a == "--operation") {
            if (i + 1 >= argc) usage(a + " needs a value");
            (a == "--scenario" ? scenario : operation) = number(argv[++i], a.c_str());
        } else if (a.starts_with("--")) {
            usage("unknown option '" + a + "'");
        } else if (dir.empty()) {
            dir = a;
        } else if (out.empty()) {
            out = a;
        } else {
            usage("too many arguments");
        }
    }
    if (dir.empty() || out.empty() || scenario == 0) usage("DIR, --scenario N and OUT.png are needed");
    if (!qel::isFolder(dir)) {
        std::cerr << "qelvarin-preview: no campaign folder at '" << dir.string() << "'\n";
        return 1;
    }
    // Drawing needs no display: the offscreen platform draws Japanese text properly.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    QGuiApplication app(qargc, argv);
    QFont::insertSubstitution(QStringLiteral("標準ゴシック"), QStringLiteral("IPAGothic"));

    auto g = std::make_unique<qel::GameState>();
    qel::Diagnostics diag;
    if (!qel::jumpToOperation(*g, dir, scenario, operation, diag)) {
        std::cerr << "qelvarin-preview: no unit file " << qel::unitFileName(scenario) << " or "
                  << qel::kFallbackUnitFileName << " in " << dir.string() << "\n";
        return 1;
    }
    g->random.seed = 1;
    if (!qel::enterOperation(*g, dir, diag)) {
        std::cerr << "qelvarin-preview: no stage file " << qel::stageFileName(scenario, operation) << " in "
                  << dir.string() << "\n";
        return 1;
    }
    for (const auto& w : diag.warnings) std::cerr << "warning: " << w << "\n";

    // The palette derives rc1_.bmp from rc1.bmp in the folder it is given: it is given a
    // scratch copy, so previewing never writes into the campaign folder.
    // A copy that fails (a full temporary folder) would draw the units without their
    // icons and still report success, so it is an error. The derived strip the palette
    // writes into the scratch folder is not needed afterwards: its failure is ignored.
    std::error_code ec;
    const fs::path scratch = fs::temp_directory_path(ec) /
                             ("qelvarin-preview-" + std::to_string(QCoreApplication::applicationPid()));
    qel::view::BitmapStore pal;
    {
        std::string why;
        if (scratch.parent_path().empty())
            why = "no temporary folder: " + ec.message();
        else if (!fs::create_directories(scratch, ec) && ec)
            why = scratch.string() + ": " + ec.message();
        for (const char* f : {"rc1.bmp", "rc1m.bmp"})
            if (why.empty() && !qel::pathAbsent(dir / f) &&
                !fs::copy_file(dir / f, scratch / f, fs::copy_options::overwrite_existing, ec))
                why = (scratch / f).string() + ": " + ec.message();
        if (why.empty()) (void)pal.buildPalette(scratch);
        if (!scratch.parent_path().empty()) fs::remove_all(scratch, ec);
        if (!why.empty()) {
            std::cerr << "qelvarin-preview: cannot copy the icon strip into a scratch folder: " << why << "\n";
            return 1;
        }
    }

    // The whole field in one view; the radar frames the view the battle screen opens with.
    const std::int16_t openX = g->viewX, openY = g->viewY;
    const std::int32_t openW = g->viewWidth, openH = g->viewHeight;
    g->viewX = 0;
    g->viewY = 0;
    g->viewWidth = qel::kFieldSize;
    g->viewHeight = qel::kFieldSize;
    pal.image(qel::view::Image::Map) = QImage(qel::kFieldSize, qel::kFieldSize, QImage::Format_RGB32);
    pal.image(qel::view::Image::Radar) = QImage(200, 200, QImage::Format_RGB32);
    pal.image(qel::view::Image::RadarBackground) = QImage(200, 200, QImage::Format_RGB32);
    for (auto i : {qel::view::Image::Map, qel::view::Image::Radar, qel::view::Image::RadarBackground}) pal.image(i).fill(Qt::black);
    qel::view::drawTerrain(*g, pal);
    qel::view::drawShips(*g, pal);
    qel::view::drawBatteries(*g, pal, {}, {}, true);
    qel::view::drawRadarBackground(*g, pal);
    g->viewX = openX;
    g->viewY = openY;
    g->viewWidth = openW;
    g->viewHeight = openH;
    qel::view::drawRadar(*g, pal, true);

    QImage picture = pal.image(qel::view::Image::Map);
    {
        QPainter p(&picture);
        const QRect inset(qel::kFieldSize - 400 - 10, 10, 400, 400);
        p.drawImage(inset, pal.image(qel::view::Image::Radar).scaled(400, 400, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        p.setPen(Qt::white);
        p.drawRect(inset.adjusted(-1, -1, 0, 0));
    }
    // Encoded in memory, then written beside OUT.png and renamed into place, so a full
    // disk leaves an earlier picture whole and is reported.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "PNG")) {
            std::cerr << "qelvarin-preview: cannot encode the picture for " << out.string() << "\n";
            return 1;
        }
    }
    qel::Problem error;
    if (!qel::writeFileAtomically(out, std::vector<std::uint8_t>(png.begin(), png.end()), &error)) {
        std::cerr << "qelvarin-preview: cannot write " << error << "\n";
        return 1;
    }
    std::cout << "wrote " << out.string() << " (scenario " << scenario << ", operation " << operation
              << ")\n";
    return 0;
}
