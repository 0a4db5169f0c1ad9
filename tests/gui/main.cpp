// One QApplication for the whole GUI test program, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

#include "platform/Fonts.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QEL_NO_AUDIO", "1");
    QApplication app(argc, argv);
    qel::platform::installGameFonts(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
