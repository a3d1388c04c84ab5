#include <QGuiApplication>
#include <gtest/gtest.h>

// Decoders and text painting need a Qt application; tests run it without a display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
