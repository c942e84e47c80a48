/*
 * Runs an entropy profile of the Document's file, or of a range of it, on a worker thread and
 * draws the result scaled to the window. The job's callbacks write the file and block sizes into
 * atomics and push blocks into an inbox; every PollInterval the runner calls TakeBlocks on the GUI
 * thread, which moves them into `blocks`, sets `shown` once and nulls the cached picture.
 * paintEvent remakes that picture when it is null or the wrong size, then draws the page band, the
 * selection, find hits and signature ticks over it. Mouse handlers turn pixel columns into offsets
 * through PlotGeometry, and FileTicket checks keep marks from another file off the plot.
 */
#include "profile/entropy_window.h"

#include "document/document.h"
#include "document/shared_state.h"
#include "document/view_events.h"
#include "document/view_requests.h"
#include "core/text_format.h"
#include "engine/stream_pass.h"
#include "forms/tool_window.h"
#include "profile/entropy_plot.h"
#include "profile/signature_ticks.h"
#include "viewkit/view_menu.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QToolTip>

#include <algorithm>
#include <tuple>

namespace {

// Height of the progress bar along the bottom; PlotRect leaves it out only while the bar is
// visible.
constexpr int BarHeight = 16;
// How often the runner calls TakeBlocks while the job runs.
constexpr auto PollInterval = std::chrono::milliseconds(50);
// The page band: a translucent blue that every part of the plot shows through.
const QColor BandColour(0x33, 0x66, 0xCC, 56);
const QColor BandEdge(0x33, 0x66, 0xCC, 160);
// The selection: a band of its own, green, apart from the page's blue; find hits as ticks.
const QColor SelectionBand(0x22, 0xAA, 0x44, 70);
const QColor SelectionEdge(0x22, 0xAA, 0x44, 200);
const QColor HitTick(0xFF, 0x8C, 0x00);

// The part of `range` that lies in `shown`.
ByteRange Within(ByteRange shown, ByteRange range) {
    // Example: shown {100,500} and range {400,900} give {400,500}; range {600,700} gives start 600
    // and end max(600,500) = 600, an empty range rather than an inverted one.
    const std::int64_t start = std::max(shown.start, range.start);
    return {start, std::max(start, std::min(shown.end, range.end))};
}

}  // namespace

TfrmEntropyProfile::TfrmEntropyProfile(QWidget* parent) : ToolView(ViewId::Profile, parent), progress(new QProgressBar(this)) {
    setObjectName(QStringLiteral("frmEntropyProfile"));
    setMinimumSize(MinPlotSide, MinPlotSide + BarHeight);
    resize(DefaultPlotWidth, DefaultPlotHeight + BarHeight);
    setMouseTracking(true);
    progress->setObjectName(QStringLiteral("prgProfile"));
    // The bar runs in thousandths, so TakeBlocks scales progress to 0..1000.
    progress->setRange(0, 1000);
    progress->setTextVisible(false);
    progress->hide();
    // The first window made registers itself in the shared pointer; the destructor clears it only
    // if it is still this one.
    if (!frmEntropyProfile) frmEntropyProfile = this;
    ViewEvents& events = ViewEvents::Shared();
    ViewRequests& requests = ViewRequests::Shared();
    connect(&events, &ViewEvents::PageShown, this, &TfrmEntropyProfile::SetPageBand);
    connect(this, &TfrmEntropyProfile::OffsetChosen, &requests, &ViewRequests::OffsetWanted);
    connect(&events, &ViewEvents::SelectionChanged, this, [this] { update(); });
    connect(&events, &ViewEvents::HitsMarked, this, [this] { update(); });
    connect(&events, &ViewEvents::SignaturesMarked, this, [this] { update(); });
    connect(&requests, &ViewRequests::RangeProfileWanted, this, [this](std::int64_t start, std::int64_t end) {
        // A range request is ignored when no file is open or the range is empty.
        if (!Document::Shared().Path().empty() && end > start) ShowRange({start, end});
    });
}

// Docked beside the page, or a tool window of the window whose menu asked, floating above it.
void TfrmEntropyProfile::Open(QWidget* owner) {
    if (Document::Shared().Path().empty()) return;
    if (!PlaceDocked(owner)) OwnToolWindow(this, owner);
    ShowFile();
}

// Another file: a profile in the making stops at once; a window on screen shows the new
// one, with no page until the pattern window tells one of it.
void TfrmEntropyProfile::FollowFile() {
    // Clears the band at once so the old file's page is never drawn over the new file's profile.
    SetPageBand(0, 0);
    if (isVisible() && !Document::Shared().Path().empty()) ShowFile();
    else Forget();
}

void TfrmEntropyProfile::StopWork() {
    Stop();  // what was made so far stays drawn
    update();
}

TfrmEntropyProfile::~TfrmEntropyProfile() {
    Stop();
    if (frmEntropyProfile == this) frmEntropyProfile = nullptr;
}

QRect TfrmEntropyProfile::PlotRect() const {
    // With the bar hidden the plot takes the whole height.
    return QRect(0, 0, width(), height() - (progress->isVisible() ? BarHeight : 0));
}

// Empty once another file has been chosen, so the titles and the job stop naming the old file.
std::string TfrmEntropyProfile::File() const { return Linked() ? Document::Shared().Path() : std::string(); }

void TfrmEntropyProfile::ShowFile() { ShowRange({}); }

void TfrmEntropyProfile::ShowRange(ByteRange asked) {
    // A new profile starts when the current one is of another file, covers another range, or has
    // no blocks and is not running, for example after Forget or a close that dropped a half-made
    // one; otherwise the existing profile is only brought to the front.
    if (!Linked() || asked != range || (blocks.empty() && !Running())) {
        Stop();
        // The ticket must be taken before the title and Start, because both read File(), which is
        // empty until Linked() holds.
        profiled = Ticket();
        range = asked;
        setWindowTitle(ProfileWindowTitle(PlotTitle(PathToText(FileNamePart(File())), range)));
        Start();
    }
    if (!Docked()) PlaceOnScreen(this);  // wholly on the usable screen
    show();
    raise();
    activateWindow();
}

void TfrmEntropyProfile::Forget() {
    Stop();
    blocks.clear();
    profiled.reset();
    range = {};
    plot = QImage();
    update();
}

void TfrmEntropyProfile::SetPageBand(std::int64_t start, std::int64_t end) {
    bandStart = start;
    bandEnd = end;
    // Stamps the band with the current file, so PageBand reports none after another file is
    // chosen.
    bandTicket = Ticket();
    update();
}

std::pair<std::int64_t, std::int64_t> TfrmEntropyProfile::PageBand() const {
    if (!Current(bandTicket)) return {0, 0};
    return {bandStart, bandEnd};
}

void TfrmEntropyProfile::Start() {
    blocks.clear();
    // Drops blocks a stopped job left in the inbox so they cannot mix with this run's blocks.
    std::ignore = incoming.Take();
    plot = QImage();
    readFailed = false;
    // The sizes come from the profile itself, as soon as it has opened the file.
    blockSize = 0;
    shown = {};
    // -1 makes TakeBlocks wait for this job's onStart before it sets the sizes and `shown`.
    startedSize = -1;
    progress->setValue(0);
    progress->show();
    progress->setGeometry(0, height() - BarHeight, width(), BarHeight);
    // The file and range are copied into the job, so the worker reads no window members; an empty
    // range means the whole file.
    runner.Start({[this, file = File(), asked = range.Empty() ? WholeFile : range](JobControl& control) {
                     ProfileCallbacks callbacks;
                     callbacks.onStart = [this, &control, asked](std::int64_t size, std::int64_t block) {
                         // Progress is counted in file offsets: asked {1000,5000} in a 3000-byte
                         // file gives a total of 3000, and `done` is the end offset of the latest
                         // block.
                         control.total = asked.ClampedTo(size).end;
                         startedBlock = block;
                         startedSize = size;  // last: the block size is there once this is
                     };
                     callbacks.onBlock = [this, &control](const BlockEntropy& block) {
                         incoming.Put(block);
                         control.done = block.offset + block.size;
                     };
                     // Written on the worker and read only in Finish, after the job has ended.
                     status = ProfileFile(file, 0, callbacks, &control.cancel, asked).status;
                 }},
                 PollInterval, [this](JobProgress made) { TakeBlocks(made); }, [this] { Finish(); });
    update();
}

void TfrmEntropyProfile::Stop() {
    // With no job running there is nothing to stop, and the bar stays as it is.
    if (!runner.Running()) return;
    runner.Stop();
    progress->hide();
}

// On the GUI thread: what the job made since the last look.
void TfrmEntropyProfile::TakeBlocks(JobProgress made) {
    // The size the profile measured as it opened the file: the bytes it plots lie within it.
    if (const std::int64_t measured = startedSize.load(); blockSize == 0 && measured > 0) {
        blockSize = startedBlock.load();
        // The range asked for is clamped to the size measured, so the plot never runs past the end
        // of the file.
        shown = range.Empty() ? ByteRange{0, measured} : range.ClampedTo(measured);
        plot = QImage();
    }
    const std::vector<BlockEntropy> taken = incoming.Take();
    if (!taken.empty()) {
        blocks.insert(blocks.end(), taken.begin(), taken.end());
        // A null picture makes paintEvent remake it with the new blocks.
        plot = QImage();
    }
    if (!blocks.empty() && !shown.Empty())
        progress->setValue(static_cast<int>((made.done - shown.start) * 1000 / shown.Length()));
    update();
}

// The job's end: every block has been taken.
void TfrmEntropyProfile::Finish() {
    progress->hide();
    // Set here, not in TakeBlocks, because the status is complete only once the job has ended.
    readFailed = status != ProfileStatus::Ok;
    plot = QImage();
    update();
}

void TfrmEntropyProfile::paintEvent(QPaintEvent*) {
    const QRect area = PlotRect();
    // EntropyPlot never makes a picture smaller than MinPlotSide on a side, so the area is widened
    // the same way before comparing; otherwise a small window would remake the picture on every
    // paint.
    if (plot.isNull() || plot.size() != area.size().expandedTo(QSize(MinPlotSide, MinPlotSide)))
        plot = EntropyPlot(PlotTitle(PathToText(FileNamePart(File())), range.Empty() ? ByteRange{} : shown), shown,
                           blockSize, blocks, area.width(), area.height());
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, plot);
    const PlotGeometry geometry = Geometry();
    const auto [bandStart, bandEnd] = PageBand();
    // The page is clipped to the bytes plotted; a page outside them draws nothing.
    if (const ByteRange page = Within(shown, {bandStart, bandEnd}); !page.Empty()) {
        const int left = geometry.XOfOffset(page.start);
        // The end is exclusive, so its last byte is end - 1, and the +1 in the width keeps even a
        // one-byte page one pixel wide.
        const int right = geometry.XOfOffset(page.end - 1);
        const QRect band(left, geometry.area.top(), right - left + 1, geometry.area.height());
        painter.fillRect(band, BandColour);
        painter.setPen(BandEdge);
        painter.drawLine(band.topLeft(), band.bottomLeft());
        painter.drawLine(band.topRight(), band.bottomRight());
    }
    DrawMarks(painter, geometry);
    if (readFailed) {
        painter.setPen(Qt::darkRed);
        painter.drawText(geometry.area, Qt::AlignCenter, QStringLiteral("The file could not be read to its end."));
    }
}

void TfrmEntropyProfile::resizeEvent(QResizeEvent*) {
    progress->setGeometry(0, height() - BarHeight, width(), BarHeight);
    // The picture is remade at the new size on the next paint.
    plot = QImage();
}

PlotGeometry TfrmEntropyProfile::Geometry() const {
    const QRect area = PlotRect();
    return EntropyPlotGeometry(area.width(), area.height(), shown);
}

void TfrmEntropyProfile::DrawMarks(QPainter& painter, const PlotGeometry& geometry) const {
    // The selection and hits belong to the Document's current file, so they are left off a profile
    // of any other file.
    if (shown.Empty() || !Linked()) return;
    const ByteRange selection = Within(shown, Document::Shared().Selection());
    if (!selection.Empty()) {
        const int left = geometry.XOfOffset(selection.start);
        const int right = geometry.XOfOffset(selection.end - 1);
        const QRect band(left, geometry.area.top(), right - left + 1, geometry.area.height());
        painter.fillRect(band, SelectionBand);
        painter.setPen(SelectionEdge);
        painter.drawLine(band.topLeft(), band.bottomLeft());
        painter.drawLine(band.topRight(), band.bottomRight());
    }
    painter.setPen(HitTick);
    int lastX = -1;
    for (const std::int64_t hit : ViewEvents::Shared().Hits()) {
        if (!shown.Contains(hit)) continue;
        const int x = geometry.XOfOffset(hit);
        if (x == lastX) continue;  // one tick a column, however many hits fall in it
        lastX = x;
        painter.drawLine(x, geometry.area.bottom() - 8, x, geometry.area.bottom());
    }
    DrawSignatureTicks(painter, geometry, ViewEvents::Shared().SignatureMarks());
}

ByteRange TfrmEntropyProfile::BlocksUnder(int x0, int x1) const {
    const PlotGeometry geometry = Geometry();
    const std::int64_t first = geometry.OffsetAtX(std::min(x0, x1));
    // Taking the offset of the column after the last one makes the range cover all of that last
    // column.
    const std::int64_t last = geometry.OffsetAtX(std::max(x0, x1) + 1);
    // Blocks start at the start of the bytes plotted.
    const std::int64_t block = std::max<std::int64_t>(blockSize, 1);
    // Example: shown {0,10000}, block 1000, first 2500, last 4200: start rounds down to 2000 and
    // the end rounds up to 5000, selecting whole blocks {2000,5000}.
    const std::int64_t start = shown.start + (first - shown.start) / block * block;
    // Keeps the range at least one byte long before it is rounded up to a block.
    const std::int64_t end = std::max(last, first + 1);
    return Within(shown, {start, shown.start + (end - shown.start + block - 1) / block * block});
}

void TfrmEntropyProfile::mouseMoveEvent(QMouseEvent* event) {
    const PlotGeometry geometry = Geometry();
    const QPoint at = event->position().toPoint();
    const std::int64_t offset = geometry.OffsetAtX(at.x());
    if (dragFrom && (event->buttons() & Qt::LeftButton) && Linked())
        Document::Shared().Select(BlocksUnder(*dragFrom, at.x()));
    if (geometry.area.contains(at) && !shown.Empty() && Linked())
        Document::Shared().PointAt(offset);
    // -1 outside the plot area or where no block has been made yet, and that hides the tip.
    const std::ptrdiff_t block = geometry.area.contains(at) ? BlockAt(blocks, offset) : -1;
    if (block < 0) return QToolTip::hideText();
    QToolTip::showText(event->globalPosition().toPoint(),
                       ProfileTipText(offset, blocks[static_cast<std::size_t>(block)].entropy,
                                      QLocale().groupSeparator()),
                       this);
}

void TfrmEntropyProfile::mousePressEvent(QMouseEvent* event) {
    const PlotGeometry geometry = Geometry();
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !geometry.area.contains(at) || shown.Empty()) return;
    // Starts a drag that mouseMoveEvent follows until the release clears it.
    dragFrom = at.x();
    if (Linked()) Document::Shared().SetFocus(geometry.OffsetAtX(at.x()), true);
    // The constructor forwards this to ViewRequests::OffsetWanted.
    emit OffsetChosen(geometry.OffsetAtX(at.x()));
}

void TfrmEntropyProfile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragFrom.reset();
}

void TfrmEntropyProfile::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    AddViewItems(&menu, this);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Find..."), this, [this] { emit ViewRequests::Shared().FindWanted(this); })
        ->setEnabled(!Document::Shared().Path().empty());
    menu.exec(event->globalPos());
}

void TfrmEntropyProfile::closeEvent(QCloseEvent* event) {
    // A profile half made is of no use once the window is gone: it is made again on showing.
    const bool halfMade = Running();
    ToolView::closeEvent(event);  // stops the work
    if (halfMade) {
        blocks.clear();
        plot = QImage();
    }
}
