// Program entry: options, the game folder, fonts, the main window.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>

#include "app/GameFolder.h"
#include "app/MainWindow.h"
#include "app/WindowScale.h"
#include "platform/Fonts.h"

int main(int argc, char** argv) {
    // The window scale is Qt's scale factor, fixed before the application exists.
    if (qel::scale::applyBeforeApplication(argc, argv) < 0) {
        std::fprintf(stderr, "qelvarin: --scale takes 1, 2 or 3\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qelvarin"));
    qel::platform::installGameFonts();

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
    QCommandLineOption scaleOpt(
        QStringLiteral("scale"),
        QStringLiteral("Window scale 1, 2 or 3 for this run (default: the saved choice, "
                       "else the largest that fits the screen)."),
        QStringLiteral("N"));
    parser.addOptions({dataOpt, scenarioOpt, operationOpt, scaleOpt});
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

    qel::TForm1 form(dir);
    qel::scale::restorePosition(form);
    form.show();
    if (scenario > 0) {
        QTimer::singleShot(0, &form,
                           [&form, scenario, operation] { form.startOperation(scenario, operation); });
    }
    const int rc = app.exec();
    qel::scale::savePosition(form);
    return rc;
}
