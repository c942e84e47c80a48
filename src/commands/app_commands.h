#pragma once
// The application's commands on the selection and its find, asked for by any window: copy
// the selection as hex or a C array, save it as a file, select the page shown or the whole
// file, and look for the find state's pattern from the focus (F3, Shift+F3) or everywhere
// ("Find all"). A command works on the Document, shows its progress in the window that
// asked, and tells what it found through the find state and the view events; no view
// serves it.

#include "commands/selection_command.h"
#include "forms/runner.h"
#include "forms/save_dialog.h"

#include <QString>

#include <chrono>
#include <functional>

class QWidget;

class AppCommands {
public:
    // The one the windows share.
    static AppCommands& Shared();

    // Where a command shows its progress and what it ended with; unset, a note over the
    // window that asked (ProgressNote).
    using NoteFn = std::function<void(const QString& text)>;

    // Whether `command` can be done now (a menu item's enabled state): a selection to copy
    // or save, a page shown to select, a file to select whole.
    [[nodiscard]] static bool CanRun(SelectionCommand command);
    // Does `command` for `asker`, the window whose menu or key asked; a failure is told in a
    // box, a save's progress on `asker`.
    void Run(SelectionCommand command, QWidget* asker);
    // "Save selection as...": asks where through `choose` and copies the exact bytes there
    // on the background runner, all or nothing; Escape cancels and leaves nothing written.
    void SaveSelection(QWidget* asker, const ChooseSaveFileFn& choose, const NoteFn& show = {});

    // The next (`backward`: previous) hit of the find state's pattern from the focus, with
    // wrapping: focused (pinned), selected, ringed, its page shown. With no pattern yet a
    // find bar is asked for over `asker` (ViewRequests::FindWanted). The note goes to the
    // find state, and to `show` (unset: flashed over `asker`) when it is not a plain find.
    void FindNext(QWidget* asker, bool backward, const NoteFn& show = {});
    // Every hit of the pattern, counted on the background runner with its progress on
    // `asker`; the first ViewEvents::MaxMarkedHits are marked for the views (HitsMarked).
    void FindAll(QWidget* asker, const NoteFn& show = {});

    // The question of "Save selection as..." when a window runs SelectionCommand::SaveAs.
    ChooseSaveFileFn chooseSaveFile = ChooseSaveFileWithDialog;
    // Starts the runner's threads; tests hold a command's work back with their own. Unset:
    // a plain thread.
    Runner::ThreadStartFn startThread;
    // How long a note of the end of a command stays over the window that asked.
    int flashMilliseconds = 2500;

private:
    AppCommands() = default;
    // Runs `job` as the commands' one background job, `tick` telling its progress.
    bool RunJob(Job job, const Runner::TickFn& tick);
    static void CopySelection(bool asCArray);
};
