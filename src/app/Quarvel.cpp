// The program's main block: the application, its three windows, the event loop.

#include "about/unitAbout.h"
#include "app/shared_state.h"
#include "main/unitMain.h"
#include "pattern/unitPattern.h"

#include <QApplication>
#include <QIcon>

#include <string>

int main(int argc, char* argv[]) {
    // Taken before QApplication, which removes its own options from argv; the bytes stay
    // exactly as given so that a name which is not valid UTF-8 still opens.
    const std::string firstArgument = argc > 1 ? argv[1] : "";

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarvel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/forms/quarvel.png")));

    TfrmMain mainWindow(firstArgument);
    TfrmPattern patternWindow;
    TfrmAbout aboutWindow;
    mainWindow.show();
    return QApplication::exec();
}
