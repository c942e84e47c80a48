#pragma once
// Text in an exported picture needs Qt's fonts, and so an application; none with a display.
// While one of these lives there is one (on the offscreen platform, unless the program
// already has an application), and Qt's chatter (such as the note that XDG_RUNTIME_DIR is
// not set on a server) is kept off standard error, which holds only the program's own lines.
// Without XDG_RUNTIME_DIR Qt would make itself a runtime folder in the temporary folder and
// leave it there; it gets a private one instead, removed with the application.

#include <QtGlobal>

#include <memory>
#include <string>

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
    std::string runtimeFolder;  // made for Qt, empty when the environment had one
    std::unique_ptr<QGuiApplication> app;
    QtMessageHandler previous = nullptr;
};
