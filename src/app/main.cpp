// Program entry: options, the game folder, fonts, the main window.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFont>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>

#include "app/GameFolder.h"
#include "app/MainWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qelvarin"));
    QFont::insertSubstitution(QStringLiteral("標準ゴシック"), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
    QFont appFont(QStringLiteral("IPAGothic"));
    appFont.setPixelSize(12);
    QApplication::setFont(appFont);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Qelvarin: real-time fleet battles"));
    parser.addHelpOption();
    QCommandLineOption dataOpt(QStringLiteral("data"),
                               QStringLiteral("Game folder (campaign files, saves, settings)."),
                               QStringLiteral("DIR"));
    QCommandLineOption scenarioOpt(QStringLiteral("scenario"), QStringLiteral("Start this scenario at once."),
                                   QStringLiteral("N"));
    QCommandLineOption operationOpt(QStringLiteral("operation"),
                                    QStringLiteral("Operation of the scenario (default 1)."),
                                    QStringLiteral("K"), QStringLiteral("1"));
    QCommandLineOption replayOpt(QStringLiteral("replay"),
                                 QStringLiteral("Play a replay recorded by the game (a .qrp file)."),
                                 QStringLiteral("FILE"));
    parser.addOptions({dataOpt, scenarioOpt, operationOpt, replayOpt});
    parser.process(app);

    std::string error;
    const auto dir =
        qel::resolveGameFolder(parser.isSet(dataOpt) ? parser.value(dataOpt).toStdString() : std::string(),
                               QCoreApplication::applicationDirPath().toStdString(), &error);
    if (dir.empty()) {
        std::fprintf(stderr, "qelvarin: %s\n", error.c_str());
        return 2;
    }
    int scenario = 0, operation = 1;
    if (parser.isSet(scenarioOpt)) {
        bool ok1 = false, ok2 = false;
        scenario = parser.value(scenarioOpt).toInt(&ok1);
        operation = parser.value(operationOpt).toInt(&ok2);
        if (!ok1 || !ok2 || scenario < 1 || scenario > 99 || operation < 1 || operation > 99) {
            std::fprintf(stderr, "qelvarin: --scenario and --operation take numbers from 1 to 99\n");
            return 2;
        }
    }

    if (parser.isSet(replayOpt) && parser.isSet(scenarioOpt)) {
        std::fprintf(stderr, "qelvarin: --replay and --scenario cannot be combined\n");
        return 2;
    }
    qel::TForm1 form(dir);
    form.show();
    if (parser.isSet(replayOpt)) {
        const std::string file = parser.value(replayOpt).toStdString();
        QTimer::singleShot(0, &form, [&form, file] { form.playReplay(file); });
    }
    if (scenario > 0) {
        QTimer::singleShot(0, &form,
                           [&form, scenario, operation] { form.startOperation(scenario, operation); });
    }
    return app.exec();
}
