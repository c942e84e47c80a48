// The program's main block: the application, its three windows, the event loop; or,
// when the arguments hold an option, the headless command line with no window at all.

#include "about/unitAbout.h"
#include "app/cli.h"
#include "app/cli_args.h"
#include "app/shared_state.h"
#include "main/unitMain.h"
#include "pattern/unitPattern.h"

#include <QApplication>
#include <QIcon>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    // Taken before anything else; the bytes stay exactly as given so that a name which is
    // not valid UTF-8 still opens.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (WantsCommandLine(args)) return RunCommandLine(args, std::cout, std::cerr);
    const std::string firstArgument = DesktopArgument(args);

    // Qt sees only the program name: every argument left is a file name, and one such as
    // "-style" after "--" must not be taken for one of Qt's own options.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarvel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/forms/quarvel.png")));

    TfrmMain mainWindow(firstArgument);
    TfrmPattern patternWindow;
    TfrmAbout aboutWindow;
    mainWindow.show();
    return QApplication::exec();
}
