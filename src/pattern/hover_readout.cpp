/*
 * Maps a pointer position to the cell and byte under it, then to the hover text. CellAt is static
 * and keeps no state; Point stores the cell as the last one read out and adds a class or entropy
 * line by the colouring.
 */
#include "pattern/hover_readout.h"

#include "pattern/hint_text.h"
#include "viewkit/page_loader.h"

std::optional<ByteCell> HoverReadout::CellAt(int x, int y, const PageLayout& layout, std::int64_t pageStart,
                                             std::int64_t fileSize, const PageLoader& bytes) {
    if (!bytes.Loaded()) return std::nullopt;
    const std::optional<HoverCell> cell =
        CellUnderMouse(x, y, layout.cellSize, layout.gridCols, layout.gridRows, pageStart, fileSize);
    if (!cell) return std::nullopt;
    // ByteAt can still give nothing for an offset the grid covers, as when the file shrank after
    // it was measured.
    const std::optional<std::uint8_t> value = bytes.ByteAt(cell->offset);
    if (!value) return std::nullopt;
    return ByteCell{*cell, *value};
}

QString HoverReadout::Point(const ByteCell& under, const QString& groupSeparator, const PageEntropy* entropy,
                            CellColouring colouring) {
    hoverCol = under.cell.col;
    hoverRow = under.cell.row;
    hoverOffset = under.cell.offset;
    hoverValue = under.value;
    const QString hint = HintText(hoverOffset, under.value, hoverCol, hoverRow, groupSeparator);
    if (colouring == CellColouring::Class) return WithClassLine(hint, under.value);
    if (!entropy || entropy->bytes.empty()) return hint;
    return WithEntropyLine(hint, WindowEntropyAt(entropy->Context(), hoverOffset));
}
