/*
 * Carries out the window's selection and find commands against the shared Document. CanRun tells
 * which selection commands apply now, and Run dispatches them. Saving a selection and finding a
 * pattern run as background jobs through RunJob, which waits on a Runner while a progress line is
 * shown and Escape can cancel. The job, its cancel and progress functions, and the command share
 * results through shared_ptr objects that each lambda holds. Find results are recorded in
 * FindState and shown in the window's line or a flashed note, then the hit is focused or all hits
 * are marked.
 */
#include "commands/app_commands.h"

#include "commands/find_steps.h"
#include "commands/progress_note.h"
#include "commands/selection_copy.h"
#include "core/file_access.h"
#include "core/range_copy.h"
#include "document/document.h"
#include "document/find_state.h"
#include "document/view_events.h"
#include "document/view_requests.h"
#include "forms/message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// Interval at which RunAndWait calls the tick function, which updates the progress line.
constexpr auto CommandTick = std::chrono::milliseconds(50);

// A total of 0 gives 0% rather than dividing by zero; 50 of 200 bytes gives 25.
int Percent(JobProgress progress) {
    return progress.total > 0 ? static_cast<int>(progress.done * 100 / progress.total) : 0;
}

// The window's own line when it gave one, otherwise a note over it.
struct NoteSink {
    // `own` is held by reference, so the function passed in must outlive the sink; when it is set,
    // the ProgressNote gets no parent window.
    NoteSink(QWidget* asker, const AppCommands::NoteFn& own) : own(own), note(own ? nullptr : asker) {}
    void operator()(const QString& text) {
        if (own) own(text);
        else note.Show(text);
    }
    const AppCommands::NoteFn& own;
    ProgressNote note;
};

const QString UnreadableSelection = QStringLiteral("The selection cannot be read: the file is shorter or unreadable.");

}  // namespace

// One instance for the whole program, built on first use.
AppCommands& AppCommands::Shared() {
    static AppCommands commands;
    return commands;
}

// Commands are offered only when they have something to act on: a non-empty selection, a shown
// page, or a chosen file with at least one byte.
bool AppCommands::CanRun(SelectionCommand command) {
    const Document& document = Document::Shared();
    switch (command) {
    case SelectionCommand::CopyHex:
    case SelectionCommand::CopyCArray:
    case SelectionCommand::SaveAs: return !document.Selection().Empty();
    case SelectionCommand::SelectPage: return !ViewEvents::Shared().ShownPage().Empty();
    case SelectionCommand::SelectAll: return !document.Path().empty() && document.Size() > 0;
    }
    return false;
}

void AppCommands::Run(SelectionCommand command, QWidget* asker) {
    Document& document = Document::Shared();
    switch (command) {
    case SelectionCommand::CopyHex: CopySelection(false); break;
    case SelectionCommand::CopyCArray: CopySelection(true); break;
    case SelectionCommand::SaveAs: SaveSelection(asker, chooseSaveFile); break;
    case SelectionCommand::SelectPage: document.Select(ViewEvents::Shared().ShownPage()); break;
    case SelectionCommand::SelectAll: document.Select({0, document.Size()}); break;
    }
}

// When the selection cannot be turned into text, a warning box is shown and the clipboard is left
// unchanged.
void AppCommands::CopySelection(bool asCArray) {
    const CopyText copy = SelectionCopyText(Document::Shared().Path(), Document::Shared().Selection(), asCArray);
    if (!copy.problem.isEmpty()) {
        ShowBox(copy.problem, QStringLiteral("ERROR"), QMessageBox::Warning);
        return;
    }
    QApplication::clipboard()->setText(copy.text);
}

// startThread, when set, replaces the Runner's own way of starting its thread. FindNext and
// FindAll treat a false result as a cancelled job.
bool AppCommands::RunJob(Job job, const Runner::TickFn& tick) {
    Runner runner;
    if (startThread) runner.startThread = startThread;
    return runner.RunAndWait(std::move(job), CommandTick, tick);
}

void AppCommands::SaveSelection(QWidget* asker, const ChooseSaveFileFn& choose, const NoteFn& show) {
    const std::string path = Document::Shared().Path();
    const ByteRange range = Document::Shared().Selection();
    // Nothing happens without a selection or a way to choose the target file; an empty name from
    // the chooser also ends quietly.
    if (range.Empty() || !choose) return;
    const QString target =
        choose(asker, {QStringLiteral("Save selection as"), SuggestedCopyName(path, range), QStringLiteral("All files (*)"), QString()});
    if (target.isEmpty()) return;
    ReadOnlyFile file;
    // The file is looked at as it is now: one that shrank since the selection was made is told.
    if (!file.Open(path) || file.Size() < range.end) {
        ShowBox(UnreadableSelection, QStringLiteral("ERROR !"), QMessageBox::Critical);
        return;
    }
    // Copied a piece at a time in the background (many GiB never sit in memory).
    const std::string out = QFile::encodeName(target).toStdString();
    // Progress, cancellation and the result are shared between the job's three functions and this
    // method.
    auto done = std::make_shared<std::atomic<std::int64_t>>(0);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto copied = std::make_shared<CopyResult>();
    const std::int64_t total = range.Length();
    NoteSink note(asker, show);
    const auto tell = [&note](JobProgress progress) {
        note(QStringLiteral("Saving the selection... %1% (Escape cancels)").arg(Percent(progress)));
    };
    // Shows 0% at once, before the first tick arrives.
    tell({0, total});
    const bool ended = RunJob(
        {[&file, range, out, done, cancel, copied](JobControl&) { *copied = CopyRange(file, range, out, cancel.get(), done.get()); },
         [cancel] { *cancel = true; }, [done, total] { return JobProgress{done->load(), total}; }},
        tell);
    // Clears the window's line; a ProgressNote is removed when `note` goes out of scope.
    if (show) show(QString());
    // A job that did not end reports nothing.
    if (!ended) return;
    switch (copied->status) {
    case CopyStatus::Ok:
    // A completed or cancelled copy needs no message.
    case CopyStatus::Cancelled: return;
    case CopyStatus::ReadFailed:
    // A read error and a source that ended early get the same message as a file that shrank before
    // the copy.
    case CopyStatus::SourceEnded: ShowBox(UnreadableSelection, QStringLiteral("ERROR !"), QMessageBox::Critical); return;
    case CopyStatus::WriteFailed: break;
    }
    // Only a write failure reaches this box, which names the target and the copy's own problem
    // text.
    ShowBox(QStringLiteral("Can't save the selection as\r\n%1\r\n%2")
                .arg(QDir::toNativeSeparators(target), QString::fromStdString(copied->problem)),
            QStringLiteral("ERROR !"), QMessageBox::Critical);
}

void AppCommands::FindNext(QWidget* asker, bool backward, const NoteFn& show) {
    FindState& state = FindState::Shared();
    // With no pattern yet, the window is asked to open its find dialog instead.
    if (!state.HasPattern()) {
        emit ViewRequests::Shared().FindWanted(asker);
        return;
    }
    const Document& document = Document::Shared();
    // Every result is recorded in FindState; without a window line it is flashed only when `flash`
    // asks for it.
    const auto told = [&](const QString& text, bool flash) {
        state.Tell(text);
        if (show) show(text);
        else if (flash) ProgressNote::Flash(asker, text, flashMilliseconds);
    };
    if (document.Path().empty()) return told(QStringLiteral("No file is chosen."), true);
    const PatternParse parsed = ParseFindPattern(state.Pattern(), state.Kind());
    if (!parsed.Ok()) return told(QString::fromStdString(PatternProblemText(parsed.problem)), true);
    // Where the search begins depends on the focus and the direction, and whether the focused byte
    // itself may match.
    const FindStart start = StartOfFind(document.Focus(), document.Size(), backward);
    const std::string path = document.Path();
    const BytePattern pattern = parsed.pattern;
    auto control = std::make_shared<SearchControl>();
    auto hit = std::make_shared<PatternHit>();
    {
        NoteSink note(asker, show);
        const bool ended = RunJob(
            {[=](JobControl&) { *hit = FindPattern(path, pattern, start.from, backward, start.inclusive, *control); },
             [control] { control->cancel = true; }, [control] { return JobProgress{control->bytesDone, control->size}; }},
            [&note](JobProgress progress) { note(QStringLiteral("Finding... %1% (Escape cancels)").arg(Percent(progress))); });
        // A job that did not end counts as cancelled, which FindNextNote then reports.
        if (!ended) hit->status = SearchStatus::Cancelled;
    }
    // A plain find shows itself (the hit focused and ringed); anything else is said too.
    told(FindNextNote(*hit, backward), hit->status != SearchStatus::Ok || !hit->offset || hit->wrapped);
    // The hit is focused and spans the pattern's length.
    if (hit->status == SearchStatus::Ok && hit->offset) GoToHit(*hit->offset, static_cast<std::int64_t>(pattern.Size()));
}

void AppCommands::FindAll(QWidget* asker, const NoteFn& show) {
    FindState& state = FindState::Shared();
    const auto told = [&](const QString& text) {
        state.Tell(text);
        if (show) show(text);
        else ProgressNote::Flash(asker, text, flashMilliseconds);
    };
    const std::string path = Document::Shared().Path();
    if (path.empty()) return told(QStringLiteral("No file is chosen."));
    const PatternParse parsed = ParseFindPattern(state.Pattern(), state.Kind());
    if (!parsed.Ok()) return told(QString::fromStdString(PatternProblemText(parsed.problem)));
    const BytePattern pattern = parsed.pattern;
    auto control = std::make_shared<SearchControl>();
    auto offsets = std::make_shared<std::vector<std::int64_t>>();
    auto count = std::make_shared<HitCount>();
    {
        NoteSink note(asker, show);
        note(QStringLiteral("Finding all..."));
        const bool ended = RunJob(
            {[=](JobControl&) {
                 *count = FindAllPattern(path, pattern, {}, [&](std::int64_t offset) {
                     // Only the first MaxMarkedHits offsets are kept for marking, while the count
                     // covers every hit.
                     if (offsets->size() < ViewEvents::MaxMarkedHits) offsets->push_back(offset);
                 }, *control);
             },
             [control] { control->cancel = true; }, [control] { return JobProgress{control->bytesDone, control->size}; }},
            [&note](JobProgress progress) {
                // A percentage is shown only once the size is known; until then the line stays
                // "Finding all...".
                if (progress.total > 0) note(QStringLiteral("Finding all... %1%").arg(Percent(progress)));
            });
        if (!ended) count->status = SearchStatus::Cancelled;
    }
    // The note is given both the full count and the number of offsets kept.
    told(FindAllNote(*count, static_cast<std::int64_t>(offsets->size())));
    // Hits are marked only after a complete search, so a cancelled or failed search leaves the
    // existing marks in place.
    if (count->status == SearchStatus::Ok)
        ViewEvents::Shared().MarkHits(std::move(*offsets), static_cast<std::int64_t>(pattern.Size()));
}
