#pragma once
// The pattern window: every byte of the file as a coloured cell, page by page, with the
// palette legend, paging (the up-down pair, Page Up/Down, Home, End, Ctrl+G), the read-out
// of the cell under the mouse and the pane's context menu.

#include "forms/offset_dialog.h"
#include "forms/pattern_form.h"
#include "forms/save_dialog.h"
#include "viewkit/cell_colours.h"
#include "pattern/hint_window.h"
#include "pattern/hover_readout.h"
#include "pattern/page_geometry.h"
#include "pattern/page_links.h"
#include "viewkit/page_loader.h"
#include "pattern/pane_marks.h"
#include "pattern/pane_menu.h"
#include "pattern/pager.h"
#include "viewkit/palettes.h"

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

class QPainter;

class TfrmPattern final : public QWidget, private PatternForm {
public:
    // Builds the designed window and runs FormCreate.
    TfrmPattern();
    ~TfrmPattern() override;  // FormDestroy

    // Bytes of recently drawn pages kept for paging back (besides the page drawn); tests
    // lower it. Taken when the file is opened.
    std::int64_t pageCacheBytes = PatternSource::DefaultCacheBytes;

    // The questions of Ctrl+G and of "Save page as PNG..."; tests put their own here.
    AskOffsetFn askOffset = AskOffsetWithDialog;
    ChooseSaveFileFn chooseSaveFile = ChooseSaveFileWithDialog;

    // State of the pattern view, for tests.
    [[nodiscard]] bool IsLoaded() const { return PatternLoaded; }
    [[nodiscard]] bool IsDrawn() const { return PatternDrawn; }
    [[nodiscard]] bool IsBusy() const { return PatternBusy; }
    [[nodiscard]] std::int64_t LoadedSize() const { return PatternSize; }
    [[nodiscard]] int UsedCellSize() const { return Layout.cellSize; }
    [[nodiscard]] int Columns() const { return Layout.gridCols; }
    [[nodiscard]] std::int64_t Rows() const { return Layout.gridRows; }
    [[nodiscard]] std::int64_t PageByteCount() const { return Layout.pageBytes; }
    [[nodiscard]] std::int64_t PageStepBytes() const { return Paging.Step(); }
    [[nodiscard]] const QImage& Picture() const { return PatternBitmap; }
    [[nodiscard]] CellColouring Colouring() const { return colouring; }
    // The cell outlined until the next build (asked for by Ctrl+G or from another view).
    [[nodiscard]] std::optional<std::int64_t> OutlinedOffset() const { return links.Outlined(); }

    // Shows the window (if hidden; a visible one is not raised over the view that asked) and
    // builds the page that holds `offset`, as Ctrl+G would, with that cell outlined, and the
    // `cells` - 1 after it (a byte pair).
    void ShowOffset(std::int64_t offset, std::int64_t cells = 1);
    // The read-out as it stands (CR LF lines), for tests.
    [[nodiscard]] const QString& HoverHint() const { return PaintBox1Hint; }

    // The usable screen size: the work area of the window's screen, (0, 0) without one.
    [[nodiscard]] QSize UsableScreen() const;

    // Pixels kept free at the window's right for docked views (0: none, the designed
    // layout); the page is laid out for the rest by the same rule, and a page drawn is drawn
    // again for its new pane.
    void SetSideRoom(int room);
    [[nodiscard]] int SideRoom() const { return sideRoom; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormHide();
    void FormDestroy();

    void btnExitClick(QObject* sender);
    void btnGoClick(QObject* sender);
    void RadioGroup1Click(QObject* sender);
    void UpDown1Click(QObject* sender, int button);
    void PaintBox1Paint(QPainter& painter);
    void PaintBox2Paint(QPainter& painter);
    void PaintBox1MouseMove(QPoint position);
    void PaintBox1MouseEnter();
    void PaintBox1MouseLeave();

    // Keys of the whole window, whichever control has the focus.
    void HomeKeyPress();
    void EndKeyPress();
    void GoToOffsetKeyPress();
    // How cells are coloured: chosen in the pane's menu; the page drawn is redrawn at once.
    void ColourByClick(CellColouring chosen);

    // Shows the rows drawn since the picture was last shown; the rest is on screen already.
    void DrawPattern();
    void DrawPalette();
    void DrawLegend();
    // The table cells are painted in, and what stands for each byte of `page` in it: the
    // bytes themselves, or by local entropy the level of each (reading the bytes around).
    [[nodiscard]] const PaletteTable& CellPalette() const;
    [[nodiscard]] std::span<const std::uint8_t> CellCodes(std::span<const std::uint8_t> page);
    // The page drawn, painted again from its bytes in memory (no file read); with
    // a value the graph points at, every cell of another value dimmed.
    void RedrawPage();
    // The main window's pointer is on the bar of `value` (-1: it left the graph).
    void GraphValuePointed(int value);

    // Steps of a build, in the order btnGoClick runs them.
    void DiscardPicture();
    [[nodiscard]] bool LoadPattern();
    // The cell size asked for: one of the list's sizes, 0 for auto.
    void WorkOutGeometry(int askedCellSize);
    [[nodiscard]] bool ReadPage();
    [[nodiscard]] bool FitToPage(int askedCellSize);
    void StartDrawing();
    void RunCellLoop(const PaletteTable& palette);
    void FinishBuild();
    void EndBuild();
    [[nodiscard]] bool BuildRunning() const { return buildDepth > 0 || PatternBusy; }
    // Moves the page and builds it; during a build the click on btnGo is its stop request.
    void GoToPage(std::int64_t start);

    void ApplyLayout(QSize usable);
    void ConnectHandlers();
    // The pane's context menu, told about the page drawn; made by ConnectHandlers.
    void ConnectMenu();
    PaneMenu* paneMenu = nullptr;
    void SetPaintBox1Hint(const QString& text, bool show);
    void ReleasePatternData();
    // Lets go of bytes loaded before a file was chosen in the main window, as hiding does.
    void FollowFileChoice();
    // Another file was chosen (the Document tells): nothing of the old one is shown from
    // now on. A running build is stopped, and the window goes empty when it has ended.
    void FileChosen();
    // The state after FormCreate, for the file now chosen: no picture, no page label, no
    // bytes, no paging learnt; the caption names the file while the window is shown.
    void ShowNothing();
    // One build, from discarding the old picture to the final caption.
    void BuildPage();
    // The cell under `position` and its byte, while a drawn page and its bytes are there.
    [[nodiscard]] std::optional<ByteCell> ByteCellAt(QPoint position) const;

    int sideRoom = 0;

    // Pattern-view state.
    QString PatternCaption;
    QString PatternFileName;
    bool PatternLoaded = false;
    PageLoader PatternData;
    std::string PatternPath;        // the file whose bytes are loaded, or were drawn last
    std::span<const std::uint8_t> pageData;  // the bytes of the page being drawn
    std::span<const std::uint8_t> pageCells; // what its cells are painted from
    CellColouring colouring = CellColouring::Value;
    // By local entropy: the page's levels with the bytes its windows reach.
    PageEntropy pageEntropy;
    std::int64_t levelsPage = -1;  // the page they are of; -1 for none
    std::int64_t PatternSize = 0;
    // The page's geometry: its cellSize is the size the last build used (between reading
    // the cell-size list and the geometry step, the size asked for, 0 for auto).
    PageLayout Layout;
    Pager Paging;  // the paging step of the last page that did not fit
    QImage PatternBitmap;
    QImage oldBitmap;     // the discarded picture, whose memory the next one takes
    int drawnBottom = 0;  // pixel rows of PatternBitmap drawn by this build so far
    int shownBottom = 0;  // of those, the rows already handed to the pane
    bool PatternDrawn = false;
    bool StopRequested = false;
    bool PatternBusy = false;
    bool TooBigShown = false;
    QElapsedTimer RunStartTick;
    QImage LegendBitmap;

    // The read-out of the cell under the mouse.
    HoverReadout hover;
    QString PaintBox1Hint;  // CR LF lines, as the logic makes them
    bool PaintBox1ShowHint = true;

    // Builds run inside one another when events are processed; the loaded bytes may only
    // go when the outermost has ended.
    int buildDepth = 0;
    bool releaseAfterBuild = false;
    // Paging stopped the running build; the page asked for is built as soon as it has ended.
    bool pageAskedDuringBuild = false;
    // Another file was chosen during the running build: the window goes empty when it ends.
    bool choiceDuringBuild = false;

    // The page told to the other views, its outline, its dimming, the value pointed at.
    PageLinks links;
    // Tells the other views which bytes the pane shows (none when nothing is drawn).
    void TellPageShown();

    // The selection, focus ring and find hits over the pane, its mouse and the inspector's
    // keys and menu items; made by ConnectHandlers.
    PaneMarks* marks = nullptr;
    void ConnectMarks();
    // Tells the other views how cells are coloured now.
    void TellColouring() const;
};
