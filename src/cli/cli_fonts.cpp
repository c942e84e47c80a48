#include "cli/cli_fonts.h"

#include <QGuiApplication>

PictureFonts::PictureFonts() {
    if (QGuiApplication::instance()) return;
    static int argc = 3;
    static char name[] = "quarvel", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    app = std::make_unique<QGuiApplication>(argc, argv);
}

PictureFonts::~PictureFonts() {
    if (!app) return;
    app.reset();
    qInstallMessageHandler(previous);
}
