// Entry point of the window tests that need a real desktop's room: one QApplication on the
// offscreen platform with one 1920 x 1080 screen (support/wide_screen.json) in place of its
// 800 x 800 one, so the pattern window is laid out as on a common monitor.

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char* argv[]) {
    const std::string platform = std::string("offscreen:configfile=") + QUARVEL_WIDE_SCREEN;
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
