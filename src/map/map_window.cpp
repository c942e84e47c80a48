/*
 * Shows the document's file as a picture of its bytes. Start streams a MapSummary of the file on a
 * background runner. On each poll, Tick aggregates the summary's tree and redraws, and Finish
 * records how the pass ended. The picture and a layer of marks (selection, find hits, signatures,
 * the box being dragged) are cached QImages: Redraw or view events drop them, and painting
 * rebuilds them. Hovering shows a tooltip, a click asks other views for the pixel's first byte,
 * and a drag zooms into the boxed bytes, pushing the old range on `zooms` for Backspace or the
 * menu to pop. Every read of the summary is gated by Summarised, so nothing reads it before the
 * pass has prepared it.
 */
#include "map/map_window.h"

#include "core/text_format.h"
#include "document/document.h"
#include "document/view_events.h"
#include "document/view_requests.h"
#include "viewkit/view_menu.h"
#include "forms/paint_surface.h"
#include "forms/tool_window.h"
#include "map/map_scale_layer.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

// How often the runner polls the pass's progress and calls Tick on the GUI thread.
constexpr auto PollInterval = std::chrono::milliseconds(100);
constexpr int BarHeight = 16;
// The marks, over the picture: the selection a translucent blue as in the pattern pane, the
// range being dragged green, find hits orange, the page shown outlined in red.
constexpr std::uint32_t SelectionTint = 0x783366CCu;
constexpr std::uint32_t DragTint = 0x7822AA44u;
// Opaque (alpha 0xFF), so a hit replaces the pixel instead of tinting it.
constexpr std::uint32_t HitMark = 0xFFFF8C00u;
// The colours of the profile's signature ticks: embedded files purple, rule matches teal.
constexpr std::uint32_t SignatureColour = 0xFF8000C0u;
constexpr std::uint32_t RuleColour = 0xFF008080u;
constexpr int MaxMapLabels = 64;  // beyond that the labels would hide the map
// MarkSteps compares last - first against this, so a span of up to four steps is ringed.
constexpr std::int64_t SmallMark = 4;  // a mark on fewer pixels is ringed
const QColor PageOutline(0xE0, 0x10, 0x10);

// Offsets in captions: HexUpper's digits followed by 'h'.
QString Hex(std::int64_t offset) { return HexUpper(static_cast<std::uint64_t>(offset), 1) + QLatin1Char('h'); }

// The steps that show any of `bytes`: from the first step showing its first byte to the last
// showing its last (with fewer bytes than steps, a byte shows on several).
struct StepSpan {
    // The default span is empty (last < first), and callers test for exactly that.
    std::int64_t first = 0, last = -1;
};
// The first step is taken as the one after the step of the byte before the range, so every step
// showing the range's first byte is included when one byte spreads over several steps; the min
// keeps the start's own step when that byte before shares it.
StepSpan StepsOf(ByteRange shown, ByteRange bytes, std::int64_t steps) {
    const ByteRange in{std::max(bytes.start, shown.start), std::min(bytes.end, shown.end)};
    // Bytes wholly outside the shown range, or a map with no steps, give the empty span.
    if (in.Empty() || steps <= 0) return {};
    const std::int64_t first = in.start > shown.start ? StepOf(shown, in.start - 1, steps) + 1 : 0;
    const std::int64_t start = StepOf(shown, in.start, steps);
    return {std::min(first, start), StepOf(shown, in.end - 1, steps)};
}

}  // namespace

// The surface fills the column above a hidden progress bar, and its paint and mouse callbacks are
// routed to this window's methods.
TfrmFileMap::TfrmFileMap() : ToolView(ViewId::Map, nullptr, Qt::Tool) {
    setObjectName(QStringLiteral("frmFileMap"));
    auto* const column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    surface = new PaintSurface(this);
    surface->setObjectName(QStringLiteral("pbxMap"));
    surface->setMouseTracking(true);
    surface->setMinimumSize(MinMapSide, MinMapSide);
    surface->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    surface->setContextMenuPolicy(Qt::CustomContextMenu);
    surface->setCursor(Qt::CrossCursor);
    column->addWidget(surface, 1);
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("prgMap"));
    // Per mille: Tick sets done * 1000 / total.
    progress->setRange(0, 1000);
    progress->setTextVisible(false);
    progress->setFixedHeight(BarHeight);
    progress->hide();
    column->addWidget(progress);
    scaleLayer = new MapScaleLayer(surface);
    setFocusPolicy(Qt::StrongFocus);
    resize(640, 480 + MapLegendHeight);

    surface->onPaint = [this](QPainter& painter) { PaintSurfaceNow(painter); };
    surface->onMouseMove = [this](QPoint at) { MouseMove(at); };
    surface->onMousePress = [this](QMouseEvent* event) { MousePress(event); };
    surface->onMouseRelease = [this](QMouseEvent* event) { MouseRelease(event); };
    surface->onLeave = [] { QToolTip::hideText(); };
    connect(surface, &QWidget::customContextMenuRequested, this, [this](QPoint at) { ContextMenu(at); });
    // View events only drop the marks layer, so the picture is not made again for them.
    ConnectViews();
}

// Stop comes first because the job holds raw pointers to `summary`, `control` and `status`, which
// are destroyed after this body.
TfrmFileMap::~TfrmFileMap() {
    Stop();
    // A tool window floating over this one (the inspector opened from its menu) is another
    // window's to delete, not a child of ours.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isWindow()) child->setParent(nullptr);
}

void TfrmFileMap::ConnectViews() {
    ViewEvents& events = ViewEvents::Shared();
    const auto remark = [this] {
        // Only the marks: the picture does not depend on the selection, hits, page or signatures,
        // so it is kept.
        marks = QImage();
        surface->update();
    };
    connect(&events, &ViewEvents::PageShown, this, remark);
    connect(&events, &ViewEvents::SelectionChanged, this, remark);
    connect(&events, &ViewEvents::HitsMarked, this, remark);
    connect(&events, &ViewEvents::SignaturesMarked, this, remark);
}

// Another file: a window on screen maps it, a hidden one forgets the last.
void TfrmFileMap::FollowFile() {
    // A hidden window drops its summary instead of mapping a file nobody sees.
    if (isVisible() && !Document::Shared().Path().empty()) {
        Stop();
        Start();
        UpdateCaption();
    } else {
        Forget();
    }
}

void TfrmFileMap::OpenOver(QWidget* owner) {
    // Floats only when it is not docked and not already parented to `owner`.
    if (!PlaceDocked(owner) && owner != parentWidget()) {
        // The offset below is applied only to a window never shown or moved, so a placement the
        // user chose is kept.
        const bool placed = isVisible() || testAttribute(Qt::WA_Moved);
        // Floats above its owner, and lives on when the owner goes first.
        OwnToolWindow(this, owner);
        if (!placed && owner) move(owner->geometry().topLeft() + QPoint(40, 60));
    }
    // Maps again when there is a file and either the map is not of the current document, or an
    // earlier pass ended incomplete and none is running.
    if (!Document::Shared().Path().empty() && (!Linked() || (!complete && !Running()))) {
        Stop();
        Start();
    }
    UpdateCaption();
    show();
    raise();
    activateWindow();
    setFocus();
}

void TfrmFileMap::Start() {
    // The job lambdas capture raw pointers to `summary` and `control`, so the runner must stop
    // before they are replaced below.
    runner.Stop();  // the summary it writes is about to go
    summary = std::make_unique<MapSummary>();
    control = std::make_unique<WorkControl>();
    // Records the document this map is of; Linked compares it with the current one.
    mapped = Ticket();
    const std::string& path = Document::Shared().Path();
    (void)file.Open(path);
    complete = false;
    failed = false;
    zooms.clear();
    // Left empty so that the first Tick after the size is known sets it to the whole file.
    view.range = {};
    Redraw();
    progress->setValue(0);
    progress->show();
    runner.Start({[this, file = path, summary = summary.get(), control = control.get()](JobControl&) {
                      // Runs on the worker thread; `status` is read by Finish once the job ends.
                      status = SummariseFile(file, *summary, *control);
                  },
                  [control = control.get()] { control->cancel = true; },
                  [control = control.get()] {
                      // Progress comes from the atomics the pass updates; the runner hands it to
                      // Tick.
                      return JobProgress{control->done.load(), control->total.load()};
                  }},
                 PollInterval, [this](JobProgress) { Tick(); }, [this] { Finish(); });
}

void TfrmFileMap::Stop() {
    // Leaves the progress bar alone when nothing is running.
    if (!runner.Running()) return;
    runner.Stop();
    progress->hide();
}

void TfrmFileMap::Forget() {
    Stop();
    mapped.reset();
    // Replaced instead of reset, so `summary` is never null; with `control` gone, Summarised is
    // false and nothing reads it.
    summary = std::make_unique<MapSummary>();
    control.reset();
    complete = false;
    zooms.clear();
    view.range = {};
    Redraw();
}

// A total of zero or more is taken as the summary being prepared; SummariseFile sets it only after
// preparing, so reading before that is avoided.
bool TfrmFileMap::Summarised() const { return control && control->total.load() >= 0; }

bool TfrmFileMap::Linked() const { return mapped && Current(*mapped); }

// On the GUI thread, every tick of the pass: the tree over the leaves done, and the picture.
void TfrmFileMap::Tick() {
    if (!Summarised()) return;
    // Only before any zoom: a zoomed view keeps its range while the pass goes on.
    if (view.range.Empty() && zooms.empty()) {
        view.range = {0, summary->FileSize()};
        UpdateCaption();
    }
    // On this thread, as MapSummary requires: the tree over the leaves done since the last tick.
    summary->Aggregate();
    const std::int64_t size = control->total.load();
    // 64-bit before the division: 512 MiB done of 2 GiB gives 250.
    if (size > 0) progress->setValue(static_cast<int>(control->done.load() * 1000 / size));
    Redraw();
}

void TfrmFileMap::Finish() {
    progress->hide();
    // A last Tick, so that the leaves the pass finished after the previous poll are aggregated.
    Tick();
    // A cancelled pass leaves what it made on screen; opening the window again makes it anew.
    complete = status == StreamStatus::Ok;
    // Cancelled is neither complete nor failed; only a real failure shows the message.
    failed = status != StreamStatus::Ok && status != StreamStatus::Cancelled;
    Redraw();
}

void TfrmFileMap::UpdateCaption() {
    const QString name = Linked() ? PathToText(FileNamePart(Document::Shared().Path())) : QString();
    QString caption = QStringLiteral("File map - ") + name;
    // Zoomed ranges show their last byte (end - 1), not the exclusive end.
    if (!zooms.empty() && !view.range.Empty())
        caption += QStringLiteral(" - %1 to %2").arg(Hex(view.range.start), Hex(view.range.end - 1));
    setWindowTitle(caption);
}

ReadBytesFn TfrmFileMap::Reader() const {
    // Captures `this`, so the reader is valid only while the window and its open file are.
    return [this](std::int64_t offset, std::uint8_t* to, std::int64_t count) { return file.ReadAt(offset, to, count); };
}

void TfrmFileMap::Redraw() {
    picture = QImage();
    marks = QImage();
    surface->update();
}

const QImage& TfrmFileMap::Picture() {
    view.width = surface->width();
    view.height = surface->height();
    // Built anew when dropped or when the surface has changed size; view.width and view.height are
    // refreshed on every call, so step maths after this uses the current size.
    if (picture.isNull() || picture.size() != surface->size()) {
        marks = QImage();
        if (Summarised() && !view.range.Empty()) picture = MapPicture(*summary, view, curve, Reader());
        else {
            picture = QImage(surface->size(), QImage::Format_RGB32);
            // Until the summary is prepared and a range set, the map is filled with the pending
            // colour.
            picture.fill(MapPendingPixel);
        }
    }
    return picture;
}

void TfrmFileMap::PaintSurfaceNow(QPainter& painter) {
    painter.drawImage(0, 0, Picture());
    const bool shown = Summarised() && !view.range.Empty();
    // An empty range hides the scale's offsets while there is no map.
    scaleLayer->Show(shown ? view.range : ByteRange{}, view.width, view.MapHeight(), view.layout,
                     curve.For(view.width, view.MapHeight(), view.layout));
    if (!shown) return;
    if (marks.isNull()) MakeMarks();
    painter.drawImage(0, 0, marks);
    if (dragFrom) {
        // fromRgb drops the alpha, so the drag box's outline is opaque green.
        painter.setPen(QColor::fromRgb(DragTint));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(*dragFrom, dragTo).normalized());
    }
    // The page outline and labels are of the current document, so a map of another file gets
    // neither.
    if (Linked()) {
        OutlineSteps(painter, ViewEvents::Shared().ShownPage());
        LabelSignatures(painter);
    }
    if (failed) {
        painter.setPen(Qt::darkRed);
        painter.drawText(QRect(0, 0, view.width, view.MapHeight()), Qt::AlignCenter,
                         QStringLiteral("The file could not be read to its end."));
    }
}

// Each outermost embedded file or rule match gets its name beside the pixel where it starts.
void TfrmFileMap::LabelSignatures(QPainter& painter) const {
    const std::vector<SignatureMark>& all = ViewEvents::Shared().SignatureMarks();
    const std::vector<std::int32_t>& order = curve.For(view.width, view.MapHeight(), view.layout);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    int labelled = 0;
    for (const SignatureMark& mark : all) {
        // Nested marks and marks outside the range get no label and do not count toward the cap.
        if (mark.inside || !view.range.Contains(mark.offset)) continue;
        if (++labelled > MaxMapLabels) break;
        const StepSpan span = StepsOf(view.range, {mark.offset, mark.offset + 1}, view.Steps());
        if (span.last < span.first) continue;
        const std::int32_t at = order[static_cast<std::size_t>(span.first)];
        const QPoint pixel(at % view.width, at / view.width);
        // A label beginning "yara:" is a rule match; any other is an embedded file.
        const QColor colour = QColor::fromRgb(mark.label.rfind("yara:", 0) == 0 ? RuleColour : SignatureColour);
        painter.setPen(Qt::black);
        // Drawn first one pixel lower right in black, as a shadow behind the coloured text.
        painter.drawText(pixel + QPoint(4, 4), QString::fromStdString(mark.label));
        painter.setPen(colour);
        painter.drawText(pixel + QPoint(3, 3), QString::fromStdString(mark.label));
        painter.drawRect(QRect(pixel - QPoint(1, 1), QSize(2, 2)));
    }
}

void TfrmFileMap::MakeMarks() {
    marks = QImage(view.width, view.MapHeight(), QImage::Format_ARGB32_Premultiplied);
    // A null image (zero size, or no memory) is left null.
    if (marks.isNull()) return;
    marks.fill(Qt::transparent);
    if (Linked()) {
        // Later calls overwrite earlier ones, so find hits paint over the selection, signature
        // headers over both, and the drag box over all.
        MarkSteps(marks, Document::Shared().Selection(), SelectionTint);
        const ViewEvents& events = ViewEvents::Shared();
        // A hit length under 1 is taken as one byte, so every hit shows.
        for (const std::int64_t hit : events.Hits()) MarkSteps(marks, {hit, hit + std::max<std::int64_t>(events.HitLength(), 1)}, HitMark);
        // The header bytes of each embedded file or rule match, over the selection and find hits.
        for (const SignatureMark& mark : events.SignatureMarks())
            MarkSteps(marks, {mark.offset, mark.offset + std::max<std::int64_t>(mark.headerBytes, 1)},
                      mark.label.rfind("yara:", 0) == 0 ? RuleColour : SignatureColour);
    }
    if (dragFrom) MarkSteps(marks, DraggedBytes(dragTo), DragTint);
}

void TfrmFileMap::MarkSteps(QImage& image, ByteRange bytes, std::uint32_t colour) const {
    const StepSpan span = StepsOf(view.range, bytes, view.Steps());
    const std::vector<std::int32_t>& order = curve.For(view.width, view.MapHeight(), view.layout);
    // Writes straight into the 32-bit pixels; `stride` counts pixels per scan line, which can
    // exceed the width.
    auto* const pixels = reinterpret_cast<std::uint32_t*>(image.bits());
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    // Premultiplied: a translucent tint is its colour scaled by its alpha.
    const std::uint32_t alpha = colour >> 24;
    const auto scale = [alpha](std::uint32_t c, int shift) { return (((c >> shift) & 0xFFu) * alpha / 255u) << shift; };
    // With SelectionTint's alpha 120, its red 0x33 (51) becomes 51 * 120 / 255 = 24.
    const std::uint32_t premultiplied = (alpha << 24) | scale(colour, 16) | scale(colour, 8) | scale(colour, 0);
    if (span.last >= span.first && span.last - span.first < SmallMark) {
        // Bytes on a few pixels at most: ringed black and in the mark's colour, to be found.
        const std::int32_t at = order[static_cast<std::size_t>(span.first)];
        const int x0 = at % view.width, y0 = at / view.width;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                // Chebyshev distance: 3 is the black outer square, 2 the opaque coloured one, and
                // 0 and 1 are left to the step loop below.
                const int ring = std::max(std::abs(dx), std::abs(dy));
                const int x = x0 + dx, y = y0 + dy;
                if (ring < 2 || x < 0 || y < 0 || x >= view.width || y >= image.height()) continue;
                pixels[y * stride + x] = ring == 3 ? 0xFF000000u : colour | 0xFF000000u;
            }
    }
    // An empty span makes no iterations; ring pixels that are also steps are overwritten with the
    // tint.
    for (std::int64_t step = span.first; step <= span.last; ++step) {
        const std::int32_t at = order[static_cast<std::size_t>(step)];
        pixels[(at / view.width) * stride + at % view.width] = premultiplied;
    }
}

void TfrmFileMap::OutlineSteps(QPainter& painter, ByteRange bytes) const {
    const StepSpan span = StepsOf(view.range, bytes, view.Steps());
    if (span.last < span.first) return;
    const std::vector<std::int32_t>& order = curve.For(view.width, view.MapHeight(), view.layout);
    // Whether a pixel's step lies in the page; StepAt maps a pixel back to its step along the
    // current walk.
    const auto inside = [&](int x, int y) {
        const std::int64_t step = curve.StepAt(x, y);
        return step >= span.first && step <= span.last;
    };
    painter.setPen(PageOutline);
    painter.setBrush(Qt::NoBrush);
    // A page of a few pixels (a large file) is ringed, to be seen at all.
    if (span.last - span.first < 4) {
        const std::int32_t at = order[static_cast<std::size_t>(span.first)];
        // A 6-pixel square centred on the first step's pixel.
        painter.drawRect(at % view.width - 3, at / view.width - 3, 6, 6);
        return;
    }
    // Its pixels that border one outside it: one line round any shape the walk gives.
    for (std::int64_t step = span.first; step <= span.last; ++step) {
        const std::int32_t at = order[static_cast<std::size_t>(step)];
        const int x = at % view.width, y = at / view.width;
        // A pixel with any of its four neighbours outside the page is drawn, whatever shape the
        // Hilbert or row walk gives the page.
        if (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1)) painter.drawPoint(x, y);
    }
}

std::optional<ByteRange> TfrmFileMap::BytesAt(QPoint at) {
    if (!Summarised() || view.range.Empty()) return std::nullopt;
    (void)Picture();
    const std::int64_t step = curve.StepAt(at.x(), at.y());
    // A negative step is a pixel that shows no byte.
    if (step < 0) return std::nullopt;
    return StepBytes(view.range, step, view.Steps());
}

void TfrmFileMap::MouseMove(QPoint at) {
    if (dragFrom && at != dragTo) {
        dragTo = at;  // off the map too: the box reaches its side
        marks = QImage();
        surface->update();
    }
    const std::optional<ByteRange> bytes = BytesAt(at);
    if (!bytes) return QToolTip::hideText();
    // Points the document at the byte only when this map is of the current document.
    if (Linked()) Document::Shared().PointAt(bytes->start);
    // The tooltip sums the step under the cursor through StepSummary, which may read bytes through
    // Reader.
    const RangeSummary summed = StepSummary(*summary, view, curve.StepAt(at.x(), at.y()), Reader());
    QToolTip::showText(surface->mapToGlobal(at), MapTipText(*bytes, summed, summary->UnitBytes()), surface);
}

void TfrmFileMap::MousePress(QMouseEvent* event) {
    // A drag only begins on a pixel that shows bytes.
    if (event->button() != Qt::LeftButton || !BytesAt(event->position().toPoint())) return;
    dragFrom = dragTo = event->position().toPoint();
}

void TfrmFileMap::MouseRelease(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragFrom) return;
    const QPoint from = *dragFrom;
    const QPoint at = event->position().toPoint();
    const ByteRange boxed = DraggedBytes(at);
    dragFrom.reset();
    marks = QImage();
    surface->update();
    // Press and release on the same point is a click; any movement zooms.
    if (at == from) {
        // A click: the pattern page holding the pixel's first byte, its cell ringed.
        const std::int64_t offset = StepBytes(view.range, curve.StepAt(from.x(), from.y()), view.Steps()).start;
        if (Linked()) Document::Shared().SetFocus(offset, true);
        // Emitted even when the map is not of the current document; only the focus above needs the
        // link.
        emit ViewRequests::Shared().OffsetWanted(offset);
        return;
    }
    ZoomTo(boxed);
}

// Every byte of a pixel inside the box from where the drag began to `to`, whatever the walk.
ByteRange TfrmFileMap::DraggedBytes(QPoint to) const {
    // No drag under way gives the empty range.
    if (!dragFrom) return {};
    // StepsInBox spans the steps of every pixel in the box, so the range holds all of their bytes
    // whatever the walk.
    const MapCurve::Span span = curve.StepsInBox(dragFrom->x(), dragFrom->y(), to.x(), to.y());
    return StepsBytes(view.range, span.first, span.last, view.Steps());
}

void TfrmFileMap::ZoomTo(ByteRange range) {
    // Clipped to the current range, so a zoom can only narrow the view.
    const ByteRange within{std::max(range.start, view.range.start), std::min(range.end, view.range.end)};
    // An empty or unchanged range adds nothing to the stack, so Zoom out undoes only real zooms.
    if (within.Empty() || within == view.range) return;
    zooms.push_back(view.range);
    view.range = within;
    UpdateCaption();
    Redraw();
}

void TfrmFileMap::ZoomOut() {
    // At the whole file there is nothing to pop.
    if (zooms.empty()) return;
    view.range = zooms.back();
    zooms.pop_back();
    UpdateCaption();
    Redraw();
}

void TfrmFileMap::SetColouring(MapColouring colouring) {
    // The picture depends on the colouring, so Redraw drops it and it is painted anew.
    view.colouring = colouring;
    Redraw();
}

void TfrmFileMap::SetLayout(MapLayout layout) {
    // The walk decides which pixel shows which step, so the picture and marks are made again.
    view.layout = layout;
    Redraw();
}

void TfrmFileMap::ContextMenu(QPoint at) {
    QMenu menu(this);
    // Owned by the menu, so it is freed with it; it makes the three colourings exclusive.
    auto* const colours = new QActionGroup(&menu);
    const std::pair<const char*, MapColouring> colourings[] = {{"Colour by entropy", MapColouring::Entropy},
                                                              {"Colour by class mix", MapColouring::ClassMix},
                                                              {"Colour by most frequent class", MapColouring::MostFrequent}};
    for (const auto& [caption, colouring] : colourings) {
        QAction* const item = menu.addAction(QString::fromLatin1(caption), this, [this, c = colouring] { SetColouring(c); });
        item->setCheckable(true);
        item->setChecked(view.colouring == colouring);
        colours->addAction(item);
    }
    menu.addSeparator();
    auto* const layouts = new QActionGroup(&menu);
    const std::pair<const char*, MapLayout> walks[] = {{"Hilbert curve", MapLayout::Hilbert}, {"Row by row", MapLayout::Linear}};
    for (const auto& [caption, layout] : walks) {
        QAction* const item = menu.addAction(QString::fromLatin1(caption), this, [this, l = layout] { SetLayout(l); });
        item->setCheckable(true);
        item->setChecked(view.layout == layout);
        layouts->addAction(item);
    }
    // Toggles the scale layer directly; it needs no redraw of the map.
    QAction* const scale = menu.addAction(QStringLiteral("Offset scale"), this, [this](bool on) { scaleLayer->setVisible(on); });
    scale->setCheckable(true);
    scale->setChecked(!scaleLayer->isHidden());
    menu.addSeparator();
    menu.addAction(QStringLiteral("Zoom out"), this, [this] { ZoomOut(); })->setEnabled(!zooms.empty());
    menu.addSeparator();
    const bool file = !Document::Shared().Path().empty();
    menu.addAction(QStringLiteral("Find..."), this, [this] { emit ViewRequests::Shared().FindWanted(this); })->setEnabled(file);
    menu.addSeparator();
    // The window's shared view items follow its own.
    AddViewItems(&menu, MenuOwner());
    menu.exec(surface->mapToGlobal(at));
}

void TfrmFileMap::keyPressEvent(QKeyEvent* event) {
    // Backspace pops one zoom; other keys go to the base class.
    if (event->key() == Qt::Key_Backspace) return ZoomOut();
    QWidget::keyPressEvent(event);
}

// Marks too depend on the size, so both layers are dropped, not only the picture.
void TfrmFileMap::resizeEvent(QResizeEvent*) { Redraw(); }

void TfrmFileMap::closeEvent(QCloseEvent* event) {
    // A map half made is of no use once the window is gone: it is made again on opening.
    if (Running()) {
        Stop();
        // With no control, Summarised is false, so nothing is drawn from the partial summary;
        // `complete` false makes OpenOver start the pass again.
        control.reset();
        complete = false;
        Redraw();
    }
    ToolView::closeEvent(event);
}
