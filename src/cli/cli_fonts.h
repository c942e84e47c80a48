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
    std::unique_ptr<QGuiApplication> app;
    QtMessageHandler previous = nullptr;
};
