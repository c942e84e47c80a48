/*
 * Draws the marks laid over the pattern page and turns the pane's mouse, keys and menu items into
 * focus, selection and find requests. The constructor hooks the pane's press and release
 * callbacks, repaints on the shared view events, and adds find and selection items to the window's
 * menu, enabling them each time it opens. Draw asks the page function for the page shown and maps
 * each byte range to cells with RangeRects. Pointed, Press and Release share the pressed cell and
 * the drag flag, which is how a click is told from a drag.
 */
#include "pattern/pane_marks.h"

#include "document/document.h"
#include "document/view_events.h"
#include "document/view_requests.h"
#include "forms/paint_surface.h"
#include "pattern/page_links.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

#include <algorithm>
#include <utility>

PaneMarks::PaneMarks(QWidget* w, PaintSurface* p, QMenu* menu, OffsetAtFn at, PageFn pg, PageToFn pageTo)
    : QObject(w), window(w), pane(p), offsetAt(std::move(at)), page(std::move(pg)) {
    pane->onMousePress = [this](QMouseEvent* event) { Press(event); };
    pane->onMouseRelease = [this](QMouseEvent* event) { Release(event); };
    ViewEvents& events = ViewEvents::Shared();
    // A focus move repaints only the old and new ring areas; the other events can change marks
    // anywhere on the page, so they repaint the whole pane.
    connect(&events, &ViewEvents::FocusMoved, this, [this] { RepaintRing(); });
    connect(&events, &ViewEvents::SelectionChanged, this, [this] { pane->update(); });
    connect(&events, &ViewEvents::HitsMarked, this, [this] { pane->update(); });
    connect(&events, &ViewEvents::SignaturesMarked, this, [this] { pane->update(); });
    // Requests for the page holding some offset go straight to the window's page builder.
    connect(&ViewRequests::Shared(), &ViewRequests::FocusPageWanted, this, std::move(pageTo));

    const auto onKey = [this](const QKeySequence& keys, const std::function<void()>& handler) {
        connect(new QShortcut(keys, window), &QShortcut::activated, this, handler);
    };
    onKey(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { emit ViewRequests::Shared().FindWanted(window); });
    onKey(QKeySequence(Qt::Key_F3), [this] { emit ViewRequests::Shared().FindNextWanted(window, false); });
    onKey(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { emit ViewRequests::Shared().FindNextWanted(window, true); });
    // Escape drops the pinned focus and the selection together.
    onKey(QKeySequence(Qt::Key_Escape), [] {
        Document::Shared().Unpin();
        Document::Shared().Select({});
    });

    // Beyond the designed items, after a separator, as the colouring and profile items are.
    menu->addSeparator();
    actFind = menu->addAction(QStringLiteral("Find..."), this, [this] { emit ViewRequests::Shared().FindWanted(window); });
    menu->addSeparator();
    // Each copy or save item sends its SelectionAction as an int through the shared request
    // signal.
    const std::pair<const char*, SelectionAction> items[] = {
        {"Copy as hex", SelectionAction::CopyHex},        {"Copy as C array", SelectionAction::CopyCArray},
        {"Save selection as...", SelectionAction::Save}};
    for (const auto& [caption, action] : items)
        selectionItems.push_back(menu->addAction(QString::fromLatin1(caption), this, [action] {
            emit ViewRequests::Shared().SelectionActionWanted(static_cast<int>(action));
        }));
    // The profile takes the selection as it is when the item is triggered, not as it was when the
    // menu opened.
    selectionItems.push_back(menu->addAction(QStringLiteral("Entropy profile of selection"), this, [] {
        const ByteRange selection = Document::Shared().Selection();
        emit ViewRequests::Shared().RangeProfileWanted(selection.start, selection.end);
    }));
    actSelectPage = menu->addAction(QStringLiteral("Select page"), this, [] {
        emit ViewRequests::Shared().SelectionActionWanted(static_cast<int>(SelectionAction::SelectPage));
    });
    actSelectAll = menu->addAction(QStringLiteral("Select all"), this, [] {
        emit ViewRequests::Shared().SelectionActionWanted(static_cast<int>(SelectionAction::SelectAll));
    });
    // Items are enabled just before each showing, from the document state at that moment.
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateMenu(); });
}

// Find and Select all need an open file path, the copy, save and profile items a non-empty
// selection, and Select page a drawn page.
void PaneMarks::UpdateMenu() {
    const bool file = !Document::Shared().Path().empty();
    const bool selected = !Document::Shared().Selection().Empty();
    actFind->setEnabled(file);
    for (QAction* item : selectionItems) item->setEnabled(selected);
    actSelectPage->setEnabled(page().has_value());
    actSelectAll->setEnabled(file);
}

std::vector<QRect> PaneMarks::RangeRects(const PageLayout& layout, std::int64_t pageStart, ByteRange range) {
    const std::int64_t cols = layout.gridCols;
    const int cell = layout.cellSize;
    // A layout with no cells gives no rectangles, which also keeps the divisions below away from
    // zero.
    if (cols <= 0 || cell <= 0 || layout.gridRows <= 0) return {};
    // Offsets become page-relative, then are passed through ClampedTo with the page's cols × rows
    // cells; an empty result means none of the range is on this page.
    const ByteRange onPage = ByteRange{range.start - pageStart, range.end - pageStart}.ClampedTo(cols * layout.gridRows);
    if (onPage.Empty()) return {};
    const std::int64_t firstRow = onPage.start / cols;
    // The range's end is exclusive, so the last row is the row of end − 1.
    const std::int64_t lastRow = (onPage.end - 1) / cols;
    const auto rect = [&](std::int64_t row, std::int64_t fromCol, std::int64_t toCol, std::int64_t rowsDown) {
        return QRect(static_cast<int>(fromCol * cell), static_cast<int>(row * cell),
                     static_cast<int>((toCol - fromCol) * cell), static_cast<int>(rowsDown * cell));
    };
    // With 4 columns, cell 10 and page-relative range [2, 11): rows 0 to 2 give (20,0,20,10) for
    // the first row's tail, (0,10,40,10) for row 1 and (0,20,30,10) for the last row's head; [1,
    // 3) stays on row 0 as the single (10,0,20,10).
    if (firstRow == lastRow) return {rect(firstRow, onPage.start % cols, (onPage.end - 1) % cols + 1, 1)};
    std::vector<QRect> rects{rect(firstRow, onPage.start % cols, cols, 1)};
    // The whole rows between the first and last share one tall rectangle; adjacent first and last
    // rows get none.
    if (lastRow - firstRow > 1) rects.push_back(rect(firstRow + 1, 0, cols, lastRow - firstRow - 1));
    rects.push_back(rect(lastRow, 0, (onPage.end - 1) % cols + 1, 1));
    return rects;
}

void PaneMarks::Draw(QPainter& painter) const {
    const std::optional<Page> shown = page();
    if (!shown) return;
    const Document& document = Document::Shared();
    for (const QRect& r : RangeRects(shown->layout, shown->start, document.Selection())) painter.fillRect(r, PaneSelectionTint);
    const ViewEvents& events = ViewEvents::Shared();
    const std::vector<std::int64_t>& hits = events.Hits();
    if (!hits.empty()) {
        // Widened to 64 bits before multiplying, so cols × rows cannot overflow int.
        const std::int64_t pageEnd = shown->start + std::int64_t{shown->layout.gridCols} * shown->layout.gridRows;
        painter.setPen(PaneHitOutline);
        painter.setBrush(Qt::NoBrush);
        // lower_bound needs the hits sorted; starting at page start − hit length + 1 takes in a
        // hit that begins before the page but still covers its first byte, e.g. page at 1000 and
        // length 4 looks from 997 on.
        auto hit = std::lower_bound(hits.begin(), hits.end(), shown->start - events.HitLength() + 1);
        // A hit at or past the page's end cannot reach the page, so the loop stops there.
        for (; hit != hits.end() && *hit < pageEnd; ++hit)
            for (const QRect& r : RangeRects(shown->layout, shown->start, {*hit, *hit + events.HitLength()}))
                painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    // The hit the find bar went to, ringed while it is the selection.
    if (const ByteRange found = events.Found(); !found.Empty() && found == document.Selection()) {
        QPen pen(PaneFocusRing);
        pen.setWidth(2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Inset by one pixel so the 2-pixel ring stays inside the found cells.
        for (const QRect& r : RangeRects(shown->layout, shown->start, found)) painter.drawRect(r.adjusted(1, 1, -1, -1));
    }
    // Signature outlines come after the find marks, so their colour is on top where both fall.
    DrawSignatureOutlines(painter, *shown);
    if (const std::optional<std::int64_t> focus = document.Focus()) {
        // The focus ring is drawn last, over every other mark; nothing is drawn when OutlineRing
        // gives none.
        if (const std::optional<QRect> ring = PageLinks::OutlineRing(shown->layout, shown->start, *focus, pane->size())) {
            QPen pen(PaneFocusRing);
            pen.setWidth(2);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(*ring);
        }
    }
}

void PaneMarks::DrawSignatureOutlines(QPainter& painter, const Page& shown) {
    const std::vector<SignatureMark>& marks = ViewEvents::Shared().SignatureMarks();
    if (marks.empty()) return;
    const std::int64_t pageEnd = shown.start + std::int64_t{shown.layout.gridCols} * shown.layout.gridRows;
    QPen pen(PaneSignatureOutline);
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Marks are in offset order; a header begun on the page before may reach onto this one.
    constexpr std::int64_t LongestHeader = 256;
    // With the 256-byte reach, a page at 1000 looks at marks from 744 on; a mark whose header ends
    // before the page gets no rectangle from RangeRects.
    auto mark = std::lower_bound(marks.begin(), marks.end(), shown.start - LongestHeader,
                                 [](const SignatureMark& m, std::int64_t at) { return m.offset < at; });
    for (; mark != marks.end() && mark->offset < pageEnd; ++mark)
        for (const QRect& r : RangeRects(shown.layout, shown.start, {mark->offset, mark->offset + mark->headerBytes}))
            painter.drawRect(r.adjusted(0, 0, -1, -1));  // on the cells' edges, so a row of 1-pixel cells shows too
}

void PaneMarks::RepaintRing() {
    const std::optional<Page> shown = page();
    QRect now;
    // The ring's rectangle is grown 3 pixels each side so the 2-pixel pen falls inside the
    // repainted area.
    if (const std::optional<std::int64_t> focus = Document::Shared().Focus(); focus && shown)
        if (const std::optional<QRect> ring = PageLinks::OutlineRing(shown->layout, shown->start, *focus, pane->size()))
            now = ring->adjusted(-3, -3, 3, 3);
    // The old ring's area is repainted to wipe it and the new one's to draw it, nothing more;
    // ringDrawn keeps the new area for the next move.
    if (!ringDrawn.isNull()) pane->update(ringDrawn);
    if (!now.isNull()) pane->update(now);
    ringDrawn = now;
}

void PaneMarks::Pointed(std::optional<std::int64_t> offset) {
    // Off the cells nothing changes: the focus and any drag selection stay where they were.
    if (!offset) return;
    if (pressed) {
        // Reaching another cell turns the press into a drag for the rest of it, so coming back to
        // the pressed cell then selects that single cell.
        if (*offset != *pressed) dragged = true;
        // Both ends are inside the selection, so its end is the larger offset + 1: pressed 10 and
        // pointer 7 give [7, 11).
        if (dragged)
            Document::Shared().Select({std::min(*pressed, *offset), std::max(*pressed, *offset) + 1});
        return;
    }
    // Without a press the pointer only moves the focus.
    Document::Shared().PointAt(*offset);
}

void PaneMarks::Press(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const std::optional<std::int64_t> at = offsetAt(event->position().toPoint());
    if (!at) return;
    Document& document = Document::Shared();
    // Shift+click extends only when there is a focus; without one it starts an ordinary press.
    if ((event->modifiers() & Qt::ShiftModifier) != 0 && document.Focus()) {
        // Extends from the end of the selection away from the click, or from the focus.
        const ByteRange s = document.Selection();
        // With selection [10, 20), a click at 5 anchors at 19 and selects [5, 20), and a click at
        // 30 anchors at 10 and selects [10, 31); with no selection the focus is the anchor.
        const std::int64_t anchor = s.Empty() ? *document.Focus() : (*at < s.start ? s.end - 1 : s.start);
        document.Select({std::min(anchor, *at), std::max(anchor, *at) + 1});
        // The clicked cell becomes the pinned focus; no press is recorded, so a following move
        // does not drag.
        document.SetFocus(*at, true);
        return;
    }
    // A press only records the cell; selecting waits for a move or the release.
    pressed = at;
    dragged = false;
}

void PaneMarks::Release(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed) return;
    // pressed is cleared here, so later pointer moves stop selecting.
    const std::int64_t from = *std::exchange(pressed, std::nullopt);
    Document& document = Document::Shared();
    if (!dragged) {
        document.Select({});  // a click without a drag clears, and pins the focus there
        document.SetFocus(from, true);
        return;
    }
    // Released off the cells, the selection stays as the last move left it.
    if (const std::optional<std::int64_t> to = offsetAt(event->position().toPoint()))
        document.Select({std::min(from, *to), std::max(from, *to) + 1});
    // The focus is pinned at the released cell, or at the pressed one when released off the cells.
    document.SetFocus(offsetAt(event->position().toPoint()).value_or(from), true);
}
