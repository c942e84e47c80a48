#pragma once
// The pattern window's links with the other views: the page it tells them it shows, the
// cell outlined for an offset one of them asked for, the dimming for the value the main
// window's graph points at, and the value of the cell under the pointer. Every mark
// belongs to the page drawn and to the choice of file it was drawn from: after another
// choice nothing of it is told, outlined or dimmed.

#include "pattern/page_geometry.h"

#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

class PageLinks {
public:
    // A page was drawn, bytes [start, end) of the file of the `choice`-th choice: told to the
    // other views.
    void Shown(std::int64_t start, std::int64_t end, std::uint64_t choice);
    // The other views drop the page (its bytes were let go of); the picture may stay.
    static void TellNoPage();
    // The picture is gone: no page is drawn, and the other views are told so.
    void Discarded();
    // A page of the `choice`-th choice is drawn.
    [[nodiscard]] bool ShowsChoice(std::uint64_t choice) const { return drawnChoice == choice; }

    // The cell to outline (and the `cells` - 1 after it: a byte pair) once the build under way
    // has ended; at its end the build takes it (nothing, when none was asked for), and the
    // next build drops it.
    void AskOutline(std::int64_t offset, std::int64_t cells = 1) {
        pendingOutline = offset;
        pendingCells = cells;
    }
    void TakeOutline();
    void DropOutline() { outlinedOffset.reset(); }
    [[nodiscard]] std::optional<std::int64_t> Outlined() const { return outlinedOffset; }
    [[nodiscard]] std::int64_t OutlinedCells() const { return outlinedCells; }
    // Where the ring around the cell of `offset` goes on a page laid out as `layout` from
    // `pageStart`; nothing when the cell is not on it. On a pane of `pane` pixels the ring is
    // drawn whole: the sides that would pass its edges (a cell in the first or last row or
    // column) run along them instead, edging and pen included. An empty `pane`: unbounded.
    [[nodiscard]] static std::optional<QRect> OutlineRing(const PageLayout& layout, std::int64_t pageStart,
                                                          std::int64_t offset, QSize pane = {});
    // The rings around `cells` cells from `offset`: one around the cells of each row, those
    // not on the page left out; on a pane of `pane` pixels each drawn whole.
    [[nodiscard]] static std::vector<QRect> OutlineRings(const PageLayout& layout, std::int64_t pageStart,
                                                         std::int64_t offset, std::int64_t cells, QSize pane = {});
    void DrawOutline(QPainter& painter, const PageLayout& layout, std::int64_t pageStart) const;

    // The graph points at `value` (-1: it left): whether the cells to dim have changed.
    // Only a page drawn from the `choice`-th choice is dimmed.
    [[nodiscard]] bool PointedInGraph(int value, std::uint64_t choice);
    void Undim() { dimValue.reset(); }
    [[nodiscard]] std::optional<std::uint8_t> DimValue() const { return dimValue; }

    // The pointer is on a cell of `value` (-1: on none); the other views hear of changes.
    void PointedInPane(int value);

    // Another file was chosen: no mark of the old page stays, and the other views drop it.
    void Forget();

private:
    std::optional<std::uint64_t> drawnChoice;  // the choice of the page drawn; none while none is
    std::optional<std::int64_t> pendingOutline;
    std::optional<std::int64_t> outlinedOffset;
    std::int64_t pendingCells = 1;
    std::int64_t outlinedCells = 1;
    std::optional<std::uint8_t> dimValue;  // the value the graph points at, while it does
    int pointedValue = -1;                 // the value of the cell under the pointer, as told
};
