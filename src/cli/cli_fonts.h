#pragma once
// Text in an exported picture needs Qt's fonts, and so an application; none with a display.
// While one of these lives there is one (on the offscreen platform, unless the program
// already has an application), and Qt's chatter (such as the note that XDG_RUNTIME_DIR is
// not set on a server) is kept off standard error, which holds only the program's own lines.

#include <QtGlobal>

#include <memory>

class QGuiApplication;

class PictureFonts {
public:
    PictureFonts();
    ~PictureFonts();
    PictureFonts(const PictureFonts&) = delete;
    PictureFonts& operator=(const PictureFonts&) = delete;

private:
    // The arguments live as long as the application, as Qt asks.
    int argc = 3;
    char name[8] = "quarvel", option[10] = "-platform", platform[10] = "offscreen";
    char* argv[4];
    std::unique_ptr<QGuiApplication> app;
    QtMessageHandler previous = nullptr;
};
