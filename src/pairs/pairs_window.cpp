/*
 * Runs the byte-pairs window, which counts how often each byte is followed by each other byte over
 * the whole file, the selection or the page on screen, and draws the 256 x 256 grid from those
 * counts. A count runs as a job on the runner and writes `result`. CountEnded moves that result
 * into `counts` only when the read succeeded and the file is still the one counted. Changing the
 * scale or the exclusions only redraws the grid, while changing the source, the selection (after a
 * rest) or the page counts again. Hovering names a cell's pair, and a double click waits for a
 * search for its next occurrence.
 */
#include "pairs/pairs_window.h"

#include "core/text_format.h"
#include "document/document.h"
#include "document/view_events.h"
#include "document/view_requests.h"
#include "forms/paint_surface.h"
#include "forms/tool_window.h"
#include "viewkit/count_progress.h"
#include "pairs/pair_find.h"
#include "pairs/pair_grid.h"
#include "pairs/pair_text.h"
#include "viewkit/view_menu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The paint box at which the grid is 512 pixels across, two a cell, beside its labels.
constexpr int GridBoxWidth = 533, GridBoxHeight = 529;
// The smallest at which every cell still has a pixel of its own, so hovering names one pair.
constexpr int MinGridBoxWidth = 277, MinGridBoxHeight = 273;
// A selection still being dragged changes many times a second.
constexpr int SelectionRestMs = 250;

QString Separator() { return QLocale().groupSeparator(); }

QCheckBox* ExclusionBox(QWidget* parent, const char* name, const QString& caption) {
    auto* const box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(QStringLiteral("Leave out the pairs holding ") + caption);
    return box;
}

}  // namespace

// The controls must exist before the view signals are connected and before the caption, the
// summary and the first, still empty, picture are made.
TfrmBytePairs::TfrmBytePairs() : ToolView(ViewId::Pairs, nullptr, Qt::Tool) {
    setObjectName(QStringLiteral("frmBytePairs"));
    BuildControls();
    ConnectViews();
    UpdateCaption();
    ShowSummary();
    DrawGrid();
}

TfrmBytePairs::~TfrmBytePairs() = default;

void TfrmBytePairs::BuildControls() {
    auto* const column = new QVBoxLayout(this);
    auto* const head = new QHBoxLayout;
    cbxSource = new QComboBox(this);
    cbxSource->setObjectName(QStringLiteral("cbxSource"));
    cbxSource->addItems({QStringLiteral("Whole file"), QStringLiteral("Selection"), QStringLiteral("Page on screen")});
    cbxScale = new QComboBox(this);
    cbxScale->setObjectName(QStringLiteral("cbxScale"));
    cbxScale->addItems({QStringLiteral("Log scale"), QStringLiteral("Linear scale")});
    cbxNo00 = ExclusionBox(this, "cbxNo00", QStringLiteral("00h"));
    cbxNo01 = ExclusionBox(this, "cbxNo01", QStringLiteral("01h"));
    cbxNo80 = ExclusionBox(this, "cbxNo80", QStringLiteral("80h"));
    cbxNoFF = ExclusionBox(this, "cbxNoFF", QStringLiteral("FFh"));
    head->addWidget(cbxSource);
    head->addWidget(cbxScale);
    head->addStretch(1);
    for (QCheckBox* box : {cbxNo00, cbxNo01, cbxNo80, cbxNoFF}) head->addWidget(box);
    column->addLayout(head);
    pbxPairs = new PaintSurface(this);
    pbxPairs->setObjectName(QStringLiteral("pbxPairs"));
    pbxPairs->setMouseTracking(true);
    // At 277 x 273 the grid is 256 pixels across, one per cell, once the margins of 21 across and
    // 17 down are taken off.
    pbxPairs->setMinimumSize(MinGridBoxWidth, MinGridBoxHeight);
    pbxPairs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Watching the paint box lets eventFilter redraw the picture at each new size.
    pbxPairs->installEventFilter(this);
    column->addWidget(pbxPairs, 1);
    lblPair = new QLabel(this);
    lblPair->setObjectName(QStringLiteral("lblPair"));
    lblPair->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(lblPair);
    prgPairs = new QProgressBar(this);
    prgPairs->setObjectName(QStringLiteral("prgPairs"));
    prgPairs->setRange(0, 1000);
    prgPairs->setTextVisible(false);
    prgPairs->setFixedHeight(8);
    prgPairs->hide();
    column->addWidget(prgPairs);
    setFocusPolicy(Qt::StrongFocus);
    // The paint box has no size of its own to hint: the window grows by what it lacks.
    const QSize hint = sizeHint();
    // With labels at scale 1, 533 x 529 leaves a 512-pixel grid, two pixels a cell; the height
    // grows by the 256 between the box's minimum and wanted heights.
    resize(std::max(hint.width(), GridBoxWidth + column->contentsMargins().left() + column->contentsMargins().right()),
           hint.height() + GridBoxHeight - MinGridBoxHeight);

    // DrawGrid makes the picture at the box's size, so painting only copies it.
    pbxPairs->onPaint = [this](QPainter& painter) { painter.drawImage(QPoint(0, 0), picture); };
    pbxPairs->onMouseMove = [this](QPoint at) { GridMouseMove(at); };
    // Leaving the box brings back the summary, which after a failed count holds its message.
    pbxPairs->onLeave = [this] { lblPair->setText(summary); };
    pbxPairs->onDoubleClick = [this](QMouseEvent* event) {
        if (event->button() == Qt::LeftButton)
            GridDoubleClick(event->position().toPoint(), event->globalPosition().toPoint());
    };
    // A new source needs a new count, whereas the scale and the exclusions only change how the
    // same counts are coloured, so they just redraw.
    connect(cbxSource, &QComboBox::currentIndexChanged, this, [this] { Recount(); });
    connect(cbxScale, &QComboBox::currentIndexChanged, this, [this] { DrawGrid(); });
    for (QCheckBox* box : {cbxNo00, cbxNo01, cbxNo80, cbxNoFF})
        connect(box, &QCheckBox::toggled, this, [this] { DrawGrid(); });
    // Each selection change restarts this single-shot timer, so a drag leads to one count once it
    // has rested for SelectionRestMs.
    selectionWait.setSingleShot(true);
    connect(&selectionWait, &QTimer::timeout, this, [this] { Recount(); });
}

void TfrmBytePairs::ConnectViews() {
    ViewEvents& events = ViewEvents::Shared();
    connect(&events, &ViewEvents::SelectionChanged, this, [this] {
        // The signal matters only with the selection as the source and only while shown; a hidden
        // window counts anyway when OpenOver runs.
        if (ChosenSource() == Source::Selection && isVisible()) selectionWait.start(SelectionRestMs);
    });
    connect(&events, &ViewEvents::PageShown, this, [this] {
        if (ChosenSource() == Source::Page && isVisible()) Recount();
    });
}

void TfrmBytePairs::OpenOver(QWidget* owner) {
    // When PlaceDocked reports false and the owner differs, the window becomes the owner's tool
    // window. It keeps its place if it is showing or was moved; otherwise it opens 60 by 40 pixels
    // from the owner's corner.
    if (!PlaceDocked(owner) && owner != parentWidget()) {
        const bool placed = isVisible() || testAttribute(Qt::WA_Moved);
        // Floats above its owner, and lives on when the owner goes first.
        OwnToolWindow(this, owner);
        if (!placed && owner) move(owner->geometry().topLeft() + QPoint(60, 40));
    }
    UpdateCaption();
    show();
    raise();
    activateWindow();
    setFocus();
    // Recount returns at once when the counts on hand already fit this file and range.
    Recount();
}

// The combo's index is cast straight to Source, so its items must stay in the order of that enum's
// values.
TfrmBytePairs::Source TfrmBytePairs::ChosenSource() const { return static_cast<Source>(cbxSource->currentIndex()); }

PairView TfrmBytePairs::ReadView() const {
    // Index 1 selects the linear scale; any other index selects log.
    return {cbxScale->currentIndex() == 1 ? PairScale::Linear : PairScale::Log,
            {cbxNo00->isChecked(), cbxNo01->isChecked(), cbxNo80->isChecked(), cbxNoFF->isChecked()}};
}

ByteRange TfrmBytePairs::ChosenRange() const {
    switch (ChosenSource()) {
    case Source::WholeFile: return WholeFile;
    case Source::Selection: return Document::Shared().Selection();
    case Source::Page: return ViewEvents::Shared().ShownPage();
    }
    // Reached only for an index outside the enum, such as -1, and the empty range then counts
    // nothing.
    return {};
}

QString TfrmBytePairs::ReadoutText() const { return lblPair->text(); }

// Stopping the old count and dropping its counts darkens the grid at once; a hidden window waits
// to count until it is next opened.
void TfrmBytePairs::FileChosen() {
    runner.Stop();
    prgPairs->hide();
    counts.clear();
    pairs = 0;
    counted = false;
    UpdateCaption();
    DrawGrid();
    if (isVisible()) Recount();
    else ShowSummary();
}

void TfrmBytePairs::Recount() {
    const std::string& path = Document::Shared().Path();
    const ByteRange range = ChosenRange();
    // When the counts are already of this file and range, only the summary is refreshed. A count
    // already running over the same range is left to finish rather than restarted.
    if (counted && Current(countedTicket) && countedRange == range) return ShowSummary();
    if (runner.Running() && countingRange == range) return;
    runner.Stop();
    counted = false;
    counts.clear();
    pairs = 0;
    // Until the new count ends the grid shows no cells, instead of counts of another range.
    DrawGrid();
    // With no file, or an empty selection or page, the summary says why and no job starts.
    if (path.empty() || range.Empty()) return ShowSummary();
    control.cancel = false;
    // A size of -1 means not known yet, and the progress total follows it.
    control.size = -1;
    control.bytesCounted = 0;
    countingRange = range;
    // The ticket is taken at the start so that CountEnded can tell whether the file changed
    // meanwhile.
    countedTicket = Ticket();
    workTime.start();
    lblPair->setText(QStringLiteral("Counting the pairs... (Escape stops)"));
    // The job writes `result`, the cancel sets the flag passed in `control`, and the progress
    // total is the range clamped to the file's size, or -1 while that size is unknown.
    runner.Start({[this, path, range](JobControl&) { result = CountPairsFile(path, range, control); },
                  [this] { control.cancel = true; },
                  [this] {
                      const std::int64_t size = control.size.load();
                      const ByteRange within = countingRange.ClampedTo(size);
                      return JobProgress{control.bytesCounted.load(), size < 0 ? -1 : within.Length()};
                  }},
                 ProgressTick, [this](JobProgress progress) { ShowProgress(progress); }, [this] { CountEnded(); });
}

void TfrmBytePairs::CountEnded() {
    prgPairs->hide();
    // std::exchange leaves `result` empty, so the counts are moved out rather than kept twice.
    PairCountResult ended = std::exchange(result, {});
    if (ended.status == ReadStatus::Ok && Current(countedTicket)) {
        counts = std::move(ended.counts);
        pairs = ended.pairs;
        counted = true;
        countedRange = countingRange;
        DrawGrid();
        ShowSummary();
        return;
    }
    lblPair->setText(ended.status == ReadStatus::Cancelled  ? QStringLiteral("Stopped: no pairs are shown")
                     : ended.status == ReadStatus::NoMemory ? QStringLiteral("Not enough memory to count the pairs")
                                                            : QStringLiteral("The file cannot be read"));
    // Storing the message as the summary keeps it on show when the pointer leaves the grid.
    summary = lblPair->text();
}

void TfrmBytePairs::ShowProgress(JobProgress progress) {
    // Short jobs show no bar before ProgressDelay has passed, and an unknown total shows none; the
    // bar counts thousandths, e.g. 3,000,000 of 12,000,000 bytes sets 250.
    if (workTime.elapsed() < ProgressDelay.count() || progress.total <= 0) return;
    prgPairs->setValue(static_cast<int>(std::clamp<std::int64_t>(progress.done * 1000 / progress.total, 0, 1000)));
    prgPairs->show();
}

void TfrmBytePairs::ShowSummary() {
    const QString of = ChosenSource() == Source::WholeFile   ? QStringLiteral("the file")
                       : ChosenSource() == Source::Selection ? QStringLiteral("the selection")
                                                             : QStringLiteral("the page on screen");
    // The checks run in order: no file, then an empty range not yet counted, then a finished
    // count; while a count runs the summary is empty.
    if (Document::Shared().Path().empty()) summary = QStringLiteral("No file is chosen");
    else if (!counted && ChosenRange().Empty())
        summary = ChosenSource() == Source::Selection ? QStringLiteral("Nothing is selected")
                                                      : QStringLiteral("No page is on screen");
    else if (counted)
        summary = GroupThousands(pairs, Separator()) +
                  (pairs == 1 ? QStringLiteral(" pair in ") : QStringLiteral(" pairs in ")) + of +
                  QStringLiteral(" - x: the byte, y: the byte after it; double click: its next occurrence");
    else summary.clear();
    lblPair->setText(summary);
}

void TfrmBytePairs::DrawGrid() {
    // Before a count ends an empty histogram is drawn, giving the frame, lines and labels with
    // every cell dark.
    picture = PairGridPicture(counted ? counts : PairHistogram{}, ReadView(), pbxPairs->width(), pbxPairs->height());
    pbxPairs->update();
}

void TfrmBytePairs::UpdateCaption() {
    setWindowTitle(PairsCaption(PathToText(FileNamePart(Document::Shared().Path()))));
}

void TfrmBytePairs::GridMouseMove(QPoint at) {
    // The layout is worked out as for the picture, so the cell named is the one drawn under the
    // pointer. For example, x at 4Dh over y at 5Ah reads counts[0x4D5A].
    const PairGridLayout grid = PairLayoutFor(pbxPairs->width(), pbxPairs->height());
    const std::optional<int> first = grid.CellAtX(at.x());
    const std::optional<int> second = grid.CellAtY(at.y());
    if (!first || !second) return lblPair->setText(summary);
    if (!counted) return lblPair->setText(PairName(*first, *second));
    lblPair->setText(PairReadout(*first, *second, counts[static_cast<std::size_t>(*first << 8 | *second)], pairs,
                                 Separator()));
}

void TfrmBytePairs::GridDoubleClick(QPoint at, QPoint global) {
    const std::string path = Document::Shared().Path();
    const PairGridLayout grid = PairLayoutFor(pbxPairs->width(), pbxPairs->height());
    const std::optional<int> first = grid.CellAtX(at.x());
    const std::optional<int> second = grid.CellAtY(at.y());
    // Nothing happens with no file, off the grid, or while the runner is busy with a count.
    if (path.empty() || runner.Running() || !first || !second) return;
    const std::optional<std::int64_t> focus = Document::Shared().Focus();
    PatternHit hit;
    SearchControl search;
    workTime.start();
    // RunAndWait holds this call until the search ends, feeding the bar meanwhile; this is why the
    // job may capture the locals by reference.
    const bool ended = runner.RunAndWait(
        {[&](JobControl&) {
             hit = FindNextPair(path, static_cast<std::uint8_t>(*first), static_cast<std::uint8_t>(*second), focus,
                                search);
         },
         [&search] { search.cancel = true; },
         [&search] { return JobProgress{search.bytesDone.load(), search.size.load()}; }},
        ProgressTick, [this](JobProgress progress) { ShowProgress(progress); });
    prgPairs->hide();
    if (!ended || hit.status == SearchStatus::Cancelled) return;
    // Not found: a tip at the pointer says the pair does not occur when the search ended Ok, and
    // otherwise that the file cannot be read.
    if (!hit.offset) {
        QToolTip::showText(global,
                           hit.status == SearchStatus::Ok ? PairAbsentText(*first, *second)
                                                          : QStringLiteral("The file cannot be read"),
                           pbxPairs);
        return;
    }
    // The focus moves to the pair's first byte, and its two bytes are requested for display.
    Document::Shared().SetFocus(*hit.offset, true);
    emit ViewRequests::Shared().CellsWanted(*hit.offset, 2);
}

void TfrmBytePairs::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    AddViewItems(&menu, MenuOwner());
    menu.exec(event->globalPos());
}

void TfrmBytePairs::hideEvent(QHideEvent* event) {
    // A count nobody sees is not finished: the next opening starts it again.
    if (!event->spontaneous() && runner.Running()) {
        runner.Stop();
        prgPairs->hide();
    }
    // This keeps a pending selection recount from firing while the window is hidden.
    selectionWait.stop();
    QWidget::hideEvent(event);
}

bool TfrmBytePairs::eventFilter(QObject* watched, QEvent* event) {
    // A resize of the paint box remakes the picture at the new size, and the event still goes on
    // to the base filter.
    if (watched == pbxPairs && event->type() == QEvent::Resize) DrawGrid();
    return QWidget::eventFilter(watched, event);
}
