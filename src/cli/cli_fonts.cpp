#include "cli/cli_fonts.h"

#include <QGuiApplication>

PictureFonts::PictureFonts() {
    if (QGuiApplication::instance()) return;
    // Qt takes the options it reads out of argv: they are put back for every picture, as a
    // process that makes several (a test) would otherwise ask for the default platform.
    static int argc = 0;
    static char name[] = "quarvel", option[] = "-platform", platform[] = "offscreen";
    static char* argv[4] = {};
    argc = 3;
    argv[0] = name, argv[1] = option, argv[2] = platform, argv[3] = nullptr;
    previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    app = std::make_unique<QGuiApplication>(argc, argv);
}

PictureFonts::~PictureFonts() {
    if (!app) return;
    app.reset();
    qInstallMessageHandler(previous);
}
