#include "platform/Fonts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <QFont>

namespace qel::platform {

void installGameFonts(bool setApplicationFont) {
    // IPA Gothic has no bold face: Qt would embolden it by smearing the
    // outline, which closes the counters of "B" and "0" at 12 pixels.
    QFont::insertSubstitutions(QStringLiteral("標準ゴシック"),
                               {gameGothicFamily(), QStringLiteral("IPAGothic")});
    QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
    if (setApplicationFont) {
        QFont appFont(QStringLiteral("IPAGothic"));
        appFont.setPixelSize(12);
        QApplication::setFont(appFont);
    }
}

QObject* installQtJapanese() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        std::fprintf(stderr, "qelvarin: Qt's Japanese texts (qtbase_ja) are not installed\n");
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace qel::platform
