// The pattern window's page build: the designed sequence from the click on btnGo to the
// final caption, as a list of named steps, and the move to a page that asks for a build.
// Pending events are processed at fixed points only, so a stop click, paging, paints and
// the main window all work while a page is drawn.

#include "pattern/unitPattern.h"

#include "core/image_pixels.h"
#include "core/text_format.h"
#include "document/document.h"
#include "document/shared_state.h"
#include "forms/message_box.h"
#include "forms/paint_surface.h"
#include "forms/screen_cursor.h"
#include "pattern/page_render.h"
#include "pattern/pattern_text.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace {

const QString GoCaption = QStringLiteral("Go !");
const QString StopCaption = QStringLiteral("STOP !");
const QString ErrorCaption = QStringLiteral("ERROR !");

// Takes the memory of `old` when it has the size: a fresh picture of a large pane costs
// more in page faults than drawing the whole page into it.
QImage NewPicture(QSize size, QImage old) {
    if (size.isEmpty()) return {};
    QImage picture = old.size() == size && old.format() == QImage::Format_RGB32 ? std::move(old) : QImage();
    if (picture.isNull()) {
        picture = QImage(size, QImage::Format_RGB32);
        PreferHugePages(picture.bits(), picture.sizeInBytes());
    }
    picture.fill(PaneBackground);  // parts no cell covers are the pane's own colour
    return picture;
}

// A build's boxes: the arrow while a box is up (the hourglass would cover it, since the
// application's cursor overrides every window's), after which the build ends.
void ShowBuildError(const QString& text) {
    SetScreenCursor(Qt::ArrowCursor);
    ShowBox(text, ErrorCaption, QMessageBox::Critical);
}

void ShowNoMemory() { ShowBuildError(QStringLiteral("Can\u00B4t allocate memory !")); }

void ShowNotFound() { ShowBuildError(QStringLiteral("File not found !")); }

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
    FollowFileChoice();
    for (bool again = true; again;) {
        pageAskedDuringBuild = false;
        ++buildDepth;
        BuildPage();
        EndBuild();
        // Paging stopped that build: the page asked for is built now, so that the picture,
        // the captions, the label and the read-out all tell of the same page.
        again = pageAskedDuringBuild && buildDepth == 0 && isVisible();
        if (again) {
            StopRequested = false;
            PatternBusy = true;
        }
    }
}

void TfrmPattern::BuildPage() {
    links.DropOutline();
    links.Undim();
    levelsPage = -1;
    SetScreenCursor(Qt::WaitCursor);
    SetPaintBox1Hint(PaintBox1Hint, false);
    DiscardPicture();
    PatternBitmap = NewPicture(PaintBox1->size(), std::exchange(oldBitmap, QImage()));
    const PaletteTable& palette = CellPalette();
    Layout.cellSize = CellSizeForItem(cbxPixel->currentIndex(), Layout.cellSize);
    const int askedCellSize = Layout.cellSize;  // 0 for auto
    PatternData.StartTiming();
    if (!LoadPattern()) return;
    WorkOutGeometry(askedCellSize);
    if (!ReadPage() || !FitToPage(askedCellSize)) return;
    pageCells = CellCodes(pageData);
    StartDrawing();
    RunCellLoop(palette);
    FinishBuild();
}

void TfrmPattern::DiscardPicture() {
    if (!PatternDrawn) return;
    links.Discarded();
    PatternBitmap.fill(PaneBackground);
    PaintBox1->update();
    QCoreApplication::processEvents();  // the pane shows the cleared picture
    oldBitmap = std::exchange(PatternBitmap, QImage());
    PatternDrawn = false;
}

bool TfrmPattern::LoadPattern() {
    if (PatternLoaded) return true;  // read once per showing; a choice lets go of them
    if (PatternData.Open(CurrentFile, Document::Shared().Choice(), pageCacheBytes) != LoadStatus::Ok) {
        ShowNotFound();
        return false;
    }
    PatternSize = PatternData.Size();
    PatternLoaded = true;
    PatternPath = CurrentFile;
    // The captions name the file whose bytes are drawn.
    PatternFileName = PathToText(FileNamePart(PatternPath));
    return true;
}

// Only the page's bytes are read, whatever the file's size: the time to the first page
// does not grow with the file, nor does the memory held.
bool TfrmPattern::ReadPage() {
    const PageStatus status = PatternData.ReadPage(PatternPage, std::int64_t{Layout.gridCols} * Layout.gridRows);
    pageData = PatternData.Page();
    if (status == PageStatus::Ok) return true;
    // Nothing is drawn, and the next build opens the file again, as after a failed load.
    pageData = {};
    releaseAfterBuild = true;
    if (status == PageStatus::NoMemory) ShowNoMemory();
    else ShowNotFound();  // a page that is not the file
    return false;
}

// A file that shrank since it was measured is as long as what could be read: the page is
// laid out again for that length, from the bytes already read.
bool TfrmPattern::FitToPage(int askedCellSize) {
    if (PatternData.Size() == PatternSize) return true;
    PatternSize = PatternData.Size();
    WorkOutGeometry(askedCellSize);
    return ReadPage();
}

void TfrmPattern::WorkOutGeometry(int askedCellSize) {
    Layout = ComputePageLayout(PaintBox1->width(), PaintBox1->height(), askedCellSize, PatternSize, PatternPage);
    Paging.Follow(Layout);
    if (!Layout.fits && !TooBigShown) {
        const QString text =
            TooBigText(Layout.gridCols, Layout.gridRows, Layout.pageBytes, PatternSize, QLocale().groupSeparator());
        SetScreenCursor(Qt::ArrowCursor);
        ShowBox(text, QStringLiteral("Too big"), QMessageBox::Information);
        SetScreenCursor(Qt::WaitCursor);  // the build goes on
        TooBigShown = true;
    }
}

void TfrmPattern::StartDrawing() {
    btnGo->setText(StopCaption);
    btnExit->setEnabled(false);
    RadioGroup1->setEnabled(false);
    PatternDrawn = true;
    drawnBottom = shownBottom = 0;
    QCoreApplication::processEvents();
    RunStartTick.start();
}

void TfrmPattern::RunCellLoop(const PaletteTable& palette) {
    const PageLayout page = Layout;  // events processed below may not change the page being drawn
    std::int64_t pos = PatternPage;
    // Only this page's cells: fewer where the file ends.
    const std::span<const std::uint8_t> bytes = pageCells;
    const PixelTable colours = ToPixelTable(palette);
    const QSize pictureSize = PatternBitmap.size();
    std::size_t done = 0;
    for (std::int64_t row = 0; row < page.gridRows && done < bytes.size(); ++row) {
        if (PatternBitmap.size() != pictureSize) break;  // never draw outside the picture
        // A stop that arrived while events were processed still gets one more cell.
        const std::size_t count = StopRequested ? 1 : std::min<std::size_t>(page.gridCols, bytes.size() - done);
        RenderRow(bytes.subspan(done, count), row, page.cellSize, colours, PixelsOf(PatternBitmap));
        drawnBottom = static_cast<int>(std::min<std::int64_t>((row + 1) * page.cellSize, PatternBitmap.height()));
        done += count;
        pos += static_cast<std::int64_t>(count);
        if (StopRequested) break;
        if (IsProgressRow(row * page.cellSize, page.cellSize)) {
            setWindowTitle(ProgressCaption(PatternCaption, PatternFileName, pos, PatternSize));
            DrawPattern();
            QCoreApplication::processEvents();
        }
    }
}

void TfrmPattern::FinishBuild() {
    const QLocale locale;
    BuildReport report;
    report.elapsedMs = PatternData.ReadMs() + RunStartTick.elapsed();  // the page read and the drawing
    report.paneWidth = PaintBox1->width();
    report.paneHeight = PaintBox1->height();
    report.gridCols = Layout.gridCols;
    report.gridRows = Layout.gridRows;
    report.pageBytes = Layout.pageBytes;
    report.fileSize = PatternSize;
    report.cellSize = Layout.cellSize;
    report.pageStart = PatternPage;  // paging during the build has already moved it
    setWindowTitle(FinalCaption(PatternCaption, PatternFileName, report, locale.groupSeparator(),
                                locale.decimalPoint()));
    DrawPattern();
    lblPage->setText(PageLabel(report.paneWidth, report.paneHeight, Layout.cellSize, PatternPage, PatternSize));
    lblPage->adjustSize();
    links.TakeOutline();
    if (links.Outlined()) PaintBox1->update();
    TellPageShown();
    SetPaintBox1Hint(PaintBox1Hint, true);
    RadioGroup1->setEnabled(true);
    btnExit->setEnabled(true);
    btnGo->setText(GoCaption);
    QCoreApplication::processEvents();
}

void TfrmPattern::EndBuild() {
    SetScreenCursor(Qt::ArrowCursor);
    PatternBusy = false;
    pageData = {};
    pageCells = {};
    FollowFileChoice();  // a file chosen during the build: its bytes go once it has ended
    if (--buildDepth == 0 && releaseAfterBuild) {
        releaseAfterBuild = false;
        ReleasePatternData();
    }
    if (buildDepth == 0 && choiceDuringBuild) ShowNothing();  // the build was of the file chosen before
}

void TfrmPattern::GoToPage(std::int64_t start) {
    PatternPage = start;
    if (btnGo->text() == StopCaption) pageAskedDuringBuild = true;  // the click below stops the build
    btnGo->click();
}
