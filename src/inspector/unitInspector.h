#pragma once
// The byte inspector: a tool window over the window that opened it, with the hex dump of the
// rows around the focus, the values at the focus, the selection's statistics and the find
// bar. It reads only the rows it shows, through a page cache. The selection's commands and
// the find are the application's (AppCommands): it offers and shows them, as any window may.

#include "forms/paint_surface.h"
#include "forms/save_dialog.h"
#include "inspector/dump_painter.h"
#include "inspector/dump_scroll.h"
#include "inspector/find_strip.h"
#include "inspector/selection_stats.h"
#include "viewkit/page_loader.h"
#include "viewkit/tool_view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class FittedLabel;
class QLabel;
class QPushButton;

class TfrmInspector final : public ToolView {
public:
    TfrmInspector();
    ~TfrmInspector() override;

    // Floats above `owner` (none: a window of its own), shown and raised; made the active
    // window unless `activate` is false.
    void OpenOver(QWidget* owner, bool activate = true);

    // The selection's statistics or "Find all" being counted.
    [[nodiscard]] bool Working() const override;
    void StopWork() override;

    // The question of "Save selection as..."; tests put their own here.
    ChooseSaveFileFn chooseSaveFile = ChooseSaveFileWithDialog;

    // State, for tests and the benchmark.
    [[nodiscard]] std::int64_t TopRow() const { return top; }
    [[nodiscard]] int Rows() const { return rows; }
    [[nodiscard]] QString ValuesText() const;
    [[nodiscard]] QString StatsText() const;
    [[nodiscard]] PaintSurface* Dump() const { return dump; }
    [[nodiscard]] const DumpPainter& Painter() const { return painter; }
    [[nodiscard]] FindStrip* Finder() const { return finder; }
    [[nodiscard]] const SelectionStats& Stats() const { return *stats; }
    // Reads the rows if needed and paints the dump into `target`, as a repaint would.
    void RenderDump(QPainter& target);

    // The application's commands, asked for from here (the save's progress on the focus line).
    void CopySelection(bool asCArray);
    void SaveSelection();
    void SelectPage();
    void SelectAll();

    // The dump never gets fewer rows than this: the window grows instead.
    static constexpr int MinDumpRows = 8;

protected:
    void Open(QWidget* owner) override { OpenOver(owner); }
    void FollowFile() override { FileChosen(); }
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void BuildControls();
    // Shows the find bar, the window grown (on the screen) so the dump keeps its rows when
    // hits are listed.
    void OpenFinder();
    // Grows the window (kept on the screen) to the height its parts need at its width, and
    // `extra` pixels more.
    void KeepRoom(int extra);
    void ConnectViews();
    void FileChosen();
    void FocusMoved(std::int64_t offset);
    void SelectionChanged();
    void ColouringChanged();
    // Moves the focus by a key (extending the selection with Shift); the pattern window
    // pages when the focus leaves its page.
    void MoveFocus(std::int64_t to, bool extend);
    // The rows around the focus read (only when they changed), their colours made.
    void ReadRows();
    // The dump's height changed (the window, or the parts below it grew or shrank): the rows
    // that fit, the focus kept among them.
    void DumpResized();
    void ShowValues();
    void UpdateCaption();
    void DumpMousePress(QMouseEvent* event);
    void DumpMouseMove(QPoint at);
    void ContextMenu(QPoint at);
    [[nodiscard]] int Digits() const;
    [[nodiscard]] std::int64_t FileSize() const;

    DumpPainter painter;
    PaintSurface* dump = nullptr;
    FittedLabel* lblFocus = nullptr;
    QPushButton* btnFollow = nullptr;
    FittedLabel* lblValues = nullptr;
    QLabel* lblStats = nullptr;
    PaintSurface* pbxHistogram = nullptr;
    FindStrip* finder = nullptr;
    std::unique_ptr<SelectionStats> stats;

    PageLoader bytes;  // the rows shown and the bytes around them, through the page cache
    std::int64_t top = 0;
    int rows = 1;
    // What was read last: [readStart, readEnd) for the rows from readTop, of the file of readTicket.
    std::int64_t readTop = -1;
    int readRows = 0;
    FileTicket readTicket;
    std::int64_t readStart = 0;
    bool readFailed = false;
    std::vector<std::uint8_t> codes;
};
