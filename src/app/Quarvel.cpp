// The program's main block: the application, its three windows and the views, the event loop; or,
// when the arguments hold an option, the headless command line with no window at all.

#include "about/unitAbout.h"
#include "app/view_set.h"
#include "cli/cli.h"
#include "cli/cli_args.h"
#include "core/std_streams.h"
#include "document/shared_state.h"
#include "main/unitMain.h"
#include "pattern/unitPattern.h"
#include "pattern/view_docks.h"

#include <QApplication>
#include <QIcon>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

// A platform named by the user is Qt's to judge; otherwise a window needs X11 or Wayland.
bool DisplayAvailable() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    OpenClosedStandardDescriptors();
    // Taken before anything else; the bytes stay exactly as given so that a name which is
    // not valid UTF-8 still opens.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (WantsCommandLine(args)) return RunCommandLine(args, std::cout, std::cerr);
    const std::string firstArgument = DesktopArgument(args);
    // Without a display Qt would abort with a core dump; say what is wrong instead.
    if (!DisplayAvailable()) {
        std::cerr << "quarvel: cannot open a window: no display "
                     "(set DISPLAY, or use --counts, --stats or --export-... without one)"
                  << std::endl;
        return ExitFileError;
    }

    // Qt sees only the program name: every argument left is a file name, and one such as
    // "-style" after "--" must not be taken for one of Qt's own options.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarvel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/forms/quarvel.png")));

    const ViewSet views;  // before the main window, whose menu offers them
    TfrmMain mainWindow(firstArgument);
    TfrmPattern patternWindow;
    TfrmAbout aboutWindow;
    // The views dock beside the pattern page while it is on screen; asked for while it is
    // not, they float above the window that asked. They outlive the window they dock in.
    ViewDocks docks(&patternWindow);
    mainWindow.show();
    return QApplication::exec();
}
