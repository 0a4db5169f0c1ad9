// qelvarin-editor [SRC]: the stage editor. Opens a campaign source folder
// (the campaign/ layout of scenario<n>/scenario.toml and operation<k>.toml)
// and edits its operations on the game's own map.
#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QTimer>

#include "platform/Fonts.h"
#include "EditorWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qelvarin-editor"));
    // The map and radar ask for the game's font names, as in the game.
    qel::platform::installGameFonts(false);
    QApplication::setFont(QFont(QStringLiteral("IPAGothic"), 10));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Qelvarin stage editor"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("SRC"), QStringLiteral("A campaign source folder to open."));
    parser.process(app);
    qel::editor::EditorWindow window;
    window.show();
    if (!parser.positionalArguments().isEmpty()) {
        const QString src = parser.positionalArguments().first();
        QTimer::singleShot(0, &window, [&window, src] { window.openFolder(src); });
    }
    return app.exec();
}
