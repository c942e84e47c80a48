#pragma once
// Text in a picture needs Qt's fonts, and so an application. A run that draws words (the
// entropy plot, the class and entropy legends) makes one on the offscreen platform for as
// long as this lives: no display is opened. None is made when one exists already. Its
// chatter (such as the note that XDG_RUNTIME_DIR is not set on a server) is not the run's
// business: standard error holds only the program's own lines.

#include <QtGlobal>

#include <memory>

class QGuiApplication;

class OffscreenFonts {
public:
    OffscreenFonts();
    ~OffscreenFonts();
    OffscreenFonts(const OffscreenFonts&) = delete;
    OffscreenFonts& operator=(const OffscreenFonts&) = delete;

private:
    // The application keeps these for its lifetime, and takes the platform option out of
    // them: each one made has its own.
    int argc = 3;
    char* argv[4] = {};
    std::unique_ptr<QGuiApplication> app;
    QtMessageHandler previous = nullptr;
};
