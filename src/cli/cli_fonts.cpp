#include "cli/cli_fonts.h"

#include <QGuiApplication>

#include <cstdlib>

#include <unistd.h>

// Qt takes the arguments it knows out of argv, so each application gets them afresh.
PictureFonts::PictureFonts() : argv{name, option, platform, nullptr} {
    if (QGuiApplication::instance()) return;
    previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); !runtime || !*runtime) {
        const char* temporary = std::getenv("TMPDIR");
        std::string folder = std::string(temporary && *temporary ? temporary : "/tmp") + "/quarvel-runtime-XXXXXX";
        // mkdtemp makes it 0700 and ours, as Qt wants a runtime folder; without one Qt
        // falls back to its own.
        if (::mkdtemp(folder.data())) {
            if (::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1) == 0) runtimeFolder = folder;
            else ::rmdir(folder.c_str());
        }
    }
    app = std::make_unique<QGuiApplication>(argc, argv);
}

PictureFonts::~PictureFonts() {
    if (!app) return;
    app.reset();
    qInstallMessageHandler(previous);
    if (!runtimeFolder.empty()) {
        ::unsetenv("XDG_RUNTIME_DIR");
        ::rmdir(runtimeFolder.c_str());
    }
}
