// Program entry: options, the game folder, fonts, the main window.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/FolderWatch.h"
#include "app/GameFolder.h"
#include "app/MainWindow.h"
#include "app/WindowScale.h"
#include "platform/Fonts.h"
#include "state/ValueLimits.h"

namespace {

// The option set is built twice, once for the help-only core application and once for the real
// parse, so both parsers know exactly the same options. --scale is among them, so the real parse
// accepts it even though applyBeforeApplication has already read it.
struct Options {
    QCommandLineOption data{QStringLiteral("data"),
                            QStringLiteral("Game folder (campaign files, saves, settings)."),
                            QStringLiteral("DIR")};
    QCommandLineOption scenario{QStringLiteral("scenario"), QStringLiteral("Start this scenario at once."),
                                QStringLiteral("N")};
    // The default "1" makes parser.value(operation) return "1" when --operation is absent, so its
    // number check below succeeds on its own.
    QCommandLineOption operation{QStringLiteral("operation"),
                                 QStringLiteral("Operation of the scenario (default 1)."),
                                 QStringLiteral("K"), QStringLiteral("1")};
    QCommandLineOption briefing{QStringLiteral("briefing"),
                                QStringLiteral("With --scenario: start from the briefing of the operation "
                                               "(its script, star map and texts), then fight it.")};
    QCommandLineOption replay{QStringLiteral("replay"),
                              QStringLiteral("Play a replay recorded by the game (a .qrp file)."),
                              QStringLiteral("FILE")};
    QCommandLineOption watch{QStringLiteral("watch"),
                             QStringLiteral("With --scenario: start the operation (or its briefing) again whenever "
                                            "the campaign files of the game folder change (qelvarin-data build "
                                            "replaces it).")};
    QCommandLineOption scale{QStringLiteral("scale"),
                             QStringLiteral("Window scale 1, 2 or 3 for this run (default: the saved choice, "
                                            "else the largest that fits the screen)."),
                             QStringLiteral("N")};

    void addTo(QCommandLineParser& parser) {
        parser.setApplicationDescription(QStringLiteral("Qelvarin: real-time fleet battles"));
        parser.addHelpOption();
        parser.addOptions({data, scenario, operation, briefing, replay, watch, scale});
    }
};

// --help needs no display: it is answered before the window system is opened.
void answerHelpWithoutDisplay(int argc, char** argv) {
    // Only a help flag does anything here: process() on the core application prints the help and
    // ends the program, so the loop never goes past it. Any other argument list falls through
    // untouched.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h" || a == "-?" || a == "--help-all") {
            QCoreApplication core(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("qelvarin"));
            QCommandLineParser parser;
            Options o;
            o.addTo(parser);
            parser.process(core);  // prints the help and exits with 0
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    answerHelpWithoutDisplay(argc, argv);
    // The window scale is Qt's scale factor, fixed before the application exists.
    if (qel::scale::applyBeforeApplication(argc, argv) < 0) {
        std::fprintf(stderr, "qelvarin: --scale takes 1, 2 or 3\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qelvarin"));
    qel::platform::installGameFonts();
    qel::platform::installQtJapanese();

    QCommandLineParser parser;
    Options opts;
    opts.addTo(parser);
    // Unknown options and help requests end the program inside process(), so everything after this
    // line works only on accepted options.
    parser.process(app);
    const QCommandLineOption& dataOpt = opts.data;
    const QCommandLineOption& scenarioOpt = opts.scenario;
    const QCommandLineOption& operationOpt = opts.operation;
    const QCommandLineOption& replayOpt = opts.replay;

    std::string error;
    // Without --data an empty string is passed alongside the executable's folder. An empty result
    // means no game folder was found, and `error` then carries the reason printed below.
    const auto dir =
        qel::resolveGameFolder(parser.isSet(dataOpt) ? parser.value(dataOpt).toStdString() : std::string(),
                               QCoreApplication::applicationDirPath().toStdString(), &error);
    if (dir.empty()) {
        std::fprintf(stderr, "qelvarin: %s\n", error.c_str());
        return 2;
    }
    // scenario stays 0 when --scenario is absent, and the --watch and --briefing checks and the
    // start timer below all test for that 0. --operation given alone is therefore ignored.
    int scenario = 0, operation = 1;
    if (parser.isSet(scenarioOpt)) {
        bool ok1 = false, ok2 = false;
        scenario = parser.value(scenarioOpt).toInt(&ok1);
        operation = parser.value(operationOpt).toInt(&ok2);
        // Both numbers must parse and lie in the limits' ranges. For example, --operation x fails
        // ok2 and the run exits with status 2.
        if (!ok1 || !ok2 || !qel::limits::kScenario.contains(scenario) ||
            !qel::limits::kOperation.contains(operation)) {
            std::fprintf(stderr, "qelvarin: --scenario takes a number %s and --operation %s\n",
                         qel::limits::kScenario.rangeText().c_str(), qel::limits::kOperation.rangeText().c_str());
            return 2;
        }
    }

    if (parser.isSet(replayOpt) && parser.isSet(scenarioOpt)) {
        std::fprintf(stderr, "qelvarin: --replay and --scenario cannot be combined\n");
        return 2;
    }
    if (parser.isSet(opts.watch) && scenario == 0) {
        std::fprintf(stderr, "qelvarin: --watch goes with --scenario N [--operation K]\n");
        return 2;
    }
    if (parser.isSet(opts.briefing) && scenario == 0) {
        std::fprintf(stderr, "qelvarin: --briefing goes with --scenario N [--operation K]\n");
        return 2;
    }
    // The saved position is restored before show(), so the window first appears where it was left,
    // clamped onto a screen.
    qel::MainWindow form(dir);
    qel::scale::restorePosition(form);
    form.show();
    form.paceFramesToDisplay();
    // A scale asked for that does not fit the screen is said once, before anything else.
    if (const QString notice = qel::scale::takeScaleNotice(); !notice.isEmpty()) {
        std::fprintf(stderr, "qelvarin: %s\n", notice.toUtf8().constData());
        QTimer::singleShot(0, &form, [&form, notice] { form.modalMessage(QStringLiteral("表示倍率"), notice); });
    }
    if (parser.isSet(replayOpt)) {
        const std::string file = parser.value(replayOpt).toStdString();
        // The file name is copied into the lambda, and the timer is tied to form, which lives for
        // the whole event loop.
        QTimer::singleShot(0, &form, [&form, file] { form.playReplay(file); });
    }
    if (scenario > 0) {
        const bool briefing = parser.isSet(opts.briefing);
        QTimer::singleShot(0, &form, [&form, scenario, operation, briefing] {
            if (briefing)
                form.startBriefing(scenario, operation);
            else
                form.startOperation(scenario, operation);
        });
    }
    // restart is a std::function declared outside the block, so the watch callback and the retry
    // timer can reach it by reference while exec() runs, and the lambda can requeue itself through
    // it.
    std::unique_ptr<qel::FolderWatch> watch;
    std::function<void()> restart;
    if (parser.isSet(opts.watch)) {
        const bool briefing = parser.isSet(opts.briefing);
        // Never under an open dialog: it is answered first, then the restart comes.
        restart = [&form, &restart, scenario, operation, briefing] {
            // While any modal dialog is open, the restart is retried every 500 ms, so the dialog
            // is answered first and the restart follows.
            if (QApplication::activeModalWidget()) {
                QTimer::singleShot(500, &form, restart);
                return;
            }
            std::fprintf(stderr, "qelvarin: the campaign files changed: operation %d starts again\n", operation);
            form.restartAt(scenario, operation, briefing);
        };
        watch = std::make_unique<qel::FolderWatch>(dir, [&restart] { restart(); }, &form);
    }
    const int rc = app.exec();
    // The position is saved after the event loop ends, while form still exists.
    qel::scale::savePosition(form);
    return rc;
}
