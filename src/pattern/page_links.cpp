#include "pattern/page_links.h"

#include "document/view_events.h"

#include <QColor>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <utility>

void PageLinks::Shown(std::int64_t start, std::int64_t end, std::uint64_t choice) {
    drawnChoice = choice;
    emit ViewEvents::Shared().PageShown(start, end);
}

void PageLinks::TellNoPage() { emit ViewEvents::Shared().PageShown(0, 0); }

void PageLinks::Discarded() {
    drawnChoice.reset();
    TellNoPage();
}

void PageLinks::TakeOutline() {
    outlinedOffset = std::exchange(pendingOutline, std::nullopt);
    outlinedCells = pendingCells;
}

std::optional<QRect> PageLinks::OutlineRing(const PageLayout& layout, std::int64_t pageStart, std::int64_t offset,
                                            QSize pane) {
    const std::int64_t index = offset - pageStart;
    if (layout.gridCols <= 0 || index < 0 || index >= std::int64_t{layout.gridCols} * layout.gridRows)
        return std::nullopt;
    const int size = layout.cellSize;
    const QRect cell(static_cast<int>(index % layout.gridCols) * size, static_cast<int>(index / layout.gridCols) * size,
                     size, size);
    // At least a dozen pixels across, so a one-pixel cell is found at a glance.
    const int pad = std::max(3, (12 - size) / 2);
    const QRect ring = cell.adjusted(-pad, -pad, pad - 1, pad - 1);
    if (pane.isEmpty()) return ring;
    // Whole on the pane: the rings drawn around it (the outline's black edging, the focus
    // ring's 2-pixel pen) reach one pixel left of and above it, two right of and below it.
    return ring & QRect(1, 1, pane.width() - 3, pane.height() - 3);
}

std::vector<QRect> PageLinks::OutlineRings(const PageLayout& layout, std::int64_t pageStart, std::int64_t offset,
                                           std::int64_t cells, QSize pane) {
    std::vector<QRect> rings;
    // A handful at most is asked for; more would only be a box around a selection. The cells
    // of one row share a ring, told apart by where they are before the pane's edges cut them
    // (there the rings of two rows can start at the same height).
    for (std::int64_t at = offset; at < offset + std::clamp<std::int64_t>(cells, 1, 16); ++at) {
        const std::optional<QRect> ring = OutlineRing(layout, pageStart, at);
        if (!ring) continue;
        if (!rings.empty() && rings.back().top() == ring->top()) rings.back() = rings.back().united(*ring);
        else rings.push_back(*ring);
    }
    if (!pane.isEmpty())
        for (QRect& ring : rings) ring &= QRect(1, 1, pane.width() - 3, pane.height() - 3);  // as OutlineRing
    return rings;
}

// A ring of magenta, a colour no palette or scale has, edged in black, around the cells: it
// stays on the screen only (a saved page is the cells alone) and goes with the next build.
void PageLinks::DrawOutline(QPainter& painter, const PageLayout& layout, std::int64_t pageStart) const {
    if (!outlinedOffset || !drawnChoice) return;
    const QPaintDevice* const device = painter.device();
    const QSize pane = device ? QSize(device->width(), device->height()) : QSize();
    painter.setBrush(Qt::NoBrush);
    for (const QRect& ring : OutlineRings(layout, pageStart, *outlinedOffset, outlinedCells, pane)) {
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(ring.adjusted(-1, -1, 1, 1));
        painter.setPen(QPen(QColor(0xFF, 0x00, 0xFF), 2));
        painter.drawRect(ring.adjusted(1, 1, 0, 0));
    }
}

bool PageLinks::PointedInGraph(int value, std::uint64_t choice) {
    if (!ShowsChoice(choice)) return false;  // a page of another file: nothing of it is dimmed
    const std::optional<std::uint8_t> wanted =
        value >= 0 && value < 256 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(value)) : std::nullopt;
    if (wanted == dimValue) return false;
    dimValue = wanted;
    return true;
}

void PageLinks::PointedInPane(int value) {
    if (value != pointedValue) emit ViewEvents::Shared().CellValuePointed(pointedValue = value);
}

void PageLinks::Forget() {
    pendingOutline.reset();
    outlinedOffset.reset();
    dimValue.reset();
    PointedInPane(-1);
    Discarded();
}
