#pragma once
// The pattern window: every byte of the file as a coloured cell, page by page, with the
// palette legend, paging and the read-out of the cell under the mouse.

#include "forms/pattern_form.h"
#include "pattern/palettes.h"
#include "pattern/pattern_source.h"

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QPainter;

// Asks for the offset to go to, offering `current`; nothing when cancelled. Tests put their
// own in place of the dialog.
using AskOffsetFn = std::function<std::optional<QString>(QWidget* parent, const QString& current)>;
[[nodiscard]] std::optional<QString> AskOffsetWithDialog(QWidget* parent, const QString& current);

// Asks where to save the page picture, offering the path `suggested`; empty when cancelled.
// Tests put their own in place of the dialog.
using ChoosePagePictureFn = std::function<QString(QWidget* parent, const QString& suggested)>;
[[nodiscard]] QString ChoosePagePictureWithDialog(QWidget* parent, const QString& suggested);

// The program's hint window settings: every hint of every window in bold "Courier New",
// five points above the default hint size, shown after a 10 ms rest. Qt has no hint
// window class to replace, so installing sets the application's tooltip font and a style
// with the short delay. Installing again changes nothing.
class TMyHintWindow final {
public:
    static void Install();
    // The hint font made from the default tooltip font.
    [[nodiscard]] static QFont HintFont(const QFont& defaultFont);
    static constexpr int WakeUpDelayMs = 10;
};

class TfrmPattern final : public QWidget, private PatternForm {
public:
    // Builds the designed window and runs FormCreate.
    TfrmPattern();
    ~TfrmPattern() override;  // FormDestroy

    // Files longer than this are not read whole but a page at a time; tests lower it.
    std::int64_t wholeFileLimit = PatternSource::DefaultWholeFileLimit;

    // The questions of Ctrl+G and of "Save page as PNG...".
    AskOffsetFn askOffset = AskOffsetWithDialog;
    ChoosePagePictureFn choosePagePicture = ChoosePagePictureWithDialog;

    // State of the pattern view, for tests.
    [[nodiscard]] bool IsLoaded() const { return PatternLoaded; }
    [[nodiscard]] bool IsDrawn() const { return PatternDrawn; }
    [[nodiscard]] bool IsBusy() const { return PatternBusy; }
    [[nodiscard]] std::int64_t LoadedSize() const { return PatternSize; }
    [[nodiscard]] int UsedCellSize() const { return CellSize; }
    [[nodiscard]] int Columns() const { return GridCols; }
    [[nodiscard]] std::int64_t Rows() const { return GridRows; }
    [[nodiscard]] std::int64_t PageByteCount() const { return PageBytes; }
    [[nodiscard]] std::int64_t PageStepBytes() const { return PageStep; }
    [[nodiscard]] const QImage& Picture() const { return PatternBitmap; }

    // The usable screen size: the work area of the window's screen, (0, 0) without one.
    [[nodiscard]] QSize UsableScreen() const;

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

    // Keys of the whole window, whichever control has the focus; the pane's context menu.
    void HomeKeyPress();
    void EndKeyPress();
    void GoToOffsetKeyPress();
    void PaintBox1ContextMenu(QPoint position);
    void CopyOffsetClick();
    void SavePageClick();
    [[nodiscard]] bool BuildRunning() const { return buildDepth > 0 || PatternBusy; }

    void DrawPattern();
    void DrawPalette();
    void DrawLegend();

    // Steps of a build, in the order btnGoClick runs them.
    void DiscardPicture();
    [[nodiscard]] bool LoadPattern();
    [[nodiscard]] bool WorkOutGeometry();
    void StartDrawing();
    void RunCellLoop(const PaletteTable& palette);
    void FinishBuild();
    void EndBuild();

    void ApplyLayout(QSize usable);
    void ConnectHandlers();
    void ConnectKeys();
    void ConnectPaneMenu();
    void SetPaintBox1Hint(const QString& text, bool show);
    void ReleasePatternData();

    // Pattern-view state.
    QString PatternCaption;
    QString PatternFileName;
    bool PatternLoaded = false;
    PatternSource PatternData;
    std::int64_t PatternSize = 0;
    int CellSize = 0;
    int GridCols = 0;
    std::int64_t GridRows = 0;
    std::int64_t PageBytes = 0;
    std::int64_t PageStep = 0;
    QImage PatternBitmap;
    bool PatternDrawn = false;
    bool StopRequested = false;
    bool PatternBusy = false;
    bool TooBigShown = false;
    QElapsedTimer RunStartTick;
    QImage LegendBitmap;

    // The read-out of the cell under the mouse.
    int HoverCol = 0;
    int HoverRow = 0;
    std::int64_t HoverOffset = 0;
    int HoverValue = 0;
    QString PaintBox1Hint;         // CR LF lines, as the logic makes them
    bool PaintBox1ShowHint = true;

    // Builds run inside one another when events are processed; the loaded bytes may only
    // go when the outermost has ended.
    int buildDepth = 0;
    bool releaseAfterBuild = false;

    // The offset of the byte under the pointer when the pane's menu was opened, if any.
    std::optional<std::int64_t> menuOffset;
};
