#include "cli/cli_fonts.h"

#include <QGuiApplication>

OffscreenFonts::OffscreenFonts() {
    if (QGuiApplication::instance()) return;
    static char name[] = "quarvel", option[] = "-platform", platform[] = "offscreen";
    argv[0] = name;
    argv[1] = option;
    argv[2] = platform;
    previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    app = std::make_unique<QGuiApplication>(argc, argv);
}

OffscreenFonts::~OffscreenFonts() {
    if (!app) return;
    app.reset();
    qInstallMessageHandler(previous);
}
