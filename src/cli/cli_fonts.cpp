#include "cli/cli_fonts.h"

#include <QGuiApplication>

// Qt takes the arguments it knows out of argv, so each application gets them afresh.
PictureFonts::PictureFonts() : argv{name, option, platform, nullptr} {
    if (QGuiApplication::instance()) return;
    previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    app = std::make_unique<QGuiApplication>(argc, argv);
}

PictureFonts::~PictureFonts() {
    if (!app) return;
    app.reset();
    qInstallMessageHandler(previous);
}
