// The page build of the pattern window: load, geometry, the cell loop and the report, and
// the paging that starts a new build. Pending events are processed at fixed points only,
// so a stop click, paging, paints and the main window all work while a page is drawn.

#include "pattern/unitPattern.h"

#include "app/shared_state.h"
#include "forms/message_box.h"
#include "forms/paint_surface.h"
#include "forms/screen_cursor.h"
#include "pattern/page_geometry.h"
#include "pattern/page_render.h"
#include "pattern/pattern_text.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <algorithm>
#include <optional>

namespace {

const QString GoCaption = QStringLiteral("Go !");
const QString StopCaption = QStringLiteral("STOP !");
const QString ErrorCaption = QStringLiteral("ERROR !");

QImage NewPicture(QSize size) {
    if (size.isEmpty()) return {};
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(PaneBackground);  // parts no cell covers are the pane's own colour
    return picture;
}

void ShowNoMemory() {
    ShowBox(QStringLiteral("Can\u00B4t allocate memory !"), ErrorCaption, QMessageBox::Critical);
}

}  // namespace

void TfrmPattern::btnGoClick(QObject*) {
    StopRequested = false;
    PatternBusy = true;
    if (btnGo->text() == StopCaption) {  // the running build sees the request after its next cell
        StopRequested = true;
        SetScreenCursor(Qt::ArrowCursor);
        PatternBusy = false;
        return;
    }
    ++buildDepth;
    SetScreenCursor(Qt::WaitCursor);
    SetPaintBox1Hint(PaintBox1Hint, false);
    DiscardPicture();
    PatternBitmap = NewPicture(PaintBox1->size());
    const PaletteTable& palette = PaletteForItem(RadioGroup1Items->checkedId());
    CellSize = CellSizeForItem(cbxPixel->currentIndex(), CellSize);
    if (LoadPattern() && WorkOutGeometry()) {
        StartDrawing();
        RunCellLoop(palette);
        FinishBuild();
    }
    EndBuild();
}

void TfrmPattern::DiscardPicture() {
    if (!PatternDrawn) return;
    PatternBitmap.fill(PaneBackground);
    PaintBox1->update();
    QCoreApplication::processEvents();  // the pane shows the cleared picture
    PatternBitmap = QImage();
    PatternDrawn = false;
}

bool TfrmPattern::LoadPattern() {
    if (PatternLoaded) return true;  // read once per showing, even if another file was chosen since
    PatternData = PatternSource(wholeFileLimit);
    switch (PatternData.Load(CurrentFile)) {
        case LoadStatus::CantOpen:
            ShowBox(QStringLiteral("File not found !"), ErrorCaption, QMessageBox::Critical);
            return false;
        case LoadStatus::NoMemory:
            ShowNoMemory();
            return false;
        case LoadStatus::Ok:
            break;
    }
    PatternSize = PatternData.Size();
    PatternLoaded = true;
    return true;
}

bool TfrmPattern::WorkOutGeometry() {
    const PageLayout layout =
        ComputePageLayout(PaintBox1->width(), PaintBox1->height(), CellSize, PatternSize, PatternPage);
    CellSize = layout.cellSize;
    GridCols = layout.gridCols;
    GridRows = layout.gridRows;
    PageBytes = layout.pageBytes;
    if (!layout.fits) {
        PageStep = PageBytes;
        if (!TooBigShown) {
            const QString text = TooBigText(GridCols, GridRows, PageBytes, PatternSize, QLocale().groupSeparator());
            ShowBox(text, QStringLiteral("Too big"), QMessageBox::Information);
            TooBigShown = true;
        }
    }
    // A large file is read a page at a time; the room for a page is taken before drawing.
    if (!PatternData.ReservePage(std::int64_t{GridCols} * GridRows)) {
        ShowNoMemory();
        return false;
    }
    return true;
}

void TfrmPattern::StartDrawing() {
    btnGo->setText(StopCaption);
    btnExit->setEnabled(false);
    RadioGroup1->setEnabled(false);
    PatternDrawn = true;
    QCoreApplication::processEvents();
    RunStartTick.start();
}

void TfrmPattern::RunCellLoop(const PaletteTable& palette) {
    std::int64_t pos = PatternPage;
    // Only this page's bytes: fewer where the file ends (or delivers less than it said).
    const std::span<const std::uint8_t> bytes = PatternData.Page(pos, std::int64_t{GridCols} * GridRows);
    const PixelTable colours = ToPixelTable(palette);
    const QSize pictureSize = PatternBitmap.size();
    std::size_t done = 0;
    for (std::int64_t row = 0; row < GridRows && done < bytes.size(); ++row) {
        if (PatternBitmap.size() != pictureSize) break;  // never draw outside the picture
        // A stop that arrived while events were processed still gets one more cell.
        const std::size_t count = StopRequested ? 1 : std::min<std::size_t>(GridCols, bytes.size() - done);
        RenderRow(bytes.subspan(done, count), row, CellSize, colours,
                  reinterpret_cast<std::uint32_t*>(PatternBitmap.bits()),
                  static_cast<int>(PatternBitmap.bytesPerLine() / 4));
        done += count;
        pos += static_cast<std::int64_t>(count);
        if (StopRequested) break;
        if (IsProgressRow(row * CellSize, CellSize)) {
            setWindowTitle(ProgressCaption(PatternCaption, PatternFileName, pos, PatternSize));
            DrawPattern();
            QCoreApplication::processEvents();
        }
    }
}

void TfrmPattern::FinishBuild() {
    const QLocale locale;
    BuildReport report;
    report.elapsedMs = RunStartTick.elapsed();
    report.paneWidth = PaintBox1->width();
    report.paneHeight = PaintBox1->height();
    report.gridCols = GridCols;
    report.gridRows = GridRows;
    report.pageBytes = PageBytes;
    report.fileSize = PatternSize;
    report.cellSize = CellSize;
    report.pageStart = PatternPage;  // paging during the build has already moved it
    setWindowTitle(FinalCaption(PatternCaption, PatternFileName, report, locale.groupSeparator(),
                                locale.decimalPoint()));
    DrawPattern();
    lblPage->setText(PageLabel(report.paneWidth, report.paneHeight, CellSize, PatternPage, PatternSize));
    lblPage->adjustSize();
    SetPaintBox1Hint(PaintBox1Hint, true);
    RadioGroup1->setEnabled(true);
    btnExit->setEnabled(true);
    btnGo->setText(GoCaption);
    QCoreApplication::processEvents();
}

void TfrmPattern::EndBuild() {
    SetScreenCursor(Qt::ArrowCursor);
    PatternBusy = false;
    if (--buildDepth == 0 && releaseAfterBuild) {
        releaseAfterBuild = false;
        ReleasePatternData();
    }
}

void TfrmPattern::UpDown1Click(QObject*, int button) {
    std::optional<std::int64_t> start;
    if (button == UpDownButtons::Next) start = NextPageStart(PatternPage, PageStep, PatternSize);
    else if (button == UpDownButtons::Previous) start = PreviousPageStart(PatternPage, PageStep);
    if (!start) return;
    PatternPage = *start;
    btnGo->click();  // during a build the button reads "STOP !", so this stops it
}
