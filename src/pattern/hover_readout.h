#pragma once
// The read-out of the pattern cell under the mouse: which cell and byte are there, and the
// lines that tell of it. No GUI: the window hands over the pointer's position and shows the
// text it gets back.

#include "engine/local_entropy.h"
#include "viewkit/cell_colours.h"
#include "pattern/page_geometry.h"

#include <QString>

#include <cstdint>
#include <optional>

class PageLoader;

// A cell of the page drawn, and its byte.
struct ByteCell {
    HoverCell cell;
    std::uint8_t value = 0;
};

class HoverReadout {
public:
    // The cell at (x, y) of a page laid out as `layout` from `pageStart` and its byte, read
    // from `bytes`; nothing off the cells or past the file's end (a file that shrank after
    // it was measured has no byte there).
    [[nodiscard]] static std::optional<ByteCell> CellAt(int x, int y, const PageLayout& layout, std::int64_t pageStart,
                                                        std::int64_t fileSize, const PageLoader& bytes);

    // Moves the read-out to `under` and gives its lines (CR LF between them); with
    // `entropy`, the page's local entropy, the line of the byte's window entropy too; coloured
    // by class, the line of the byte's class.
    [[nodiscard]] QString Point(const ByteCell& under, const QString& groupSeparator,
                                const PageEntropy* entropy = nullptr,
                                CellColouring colouring = CellColouring::Value);

    // The cell last read out.
    [[nodiscard]] int Col() const { return hoverCol; }
    [[nodiscard]] int Row() const { return hoverRow; }
    [[nodiscard]] std::int64_t Offset() const { return hoverOffset; }
    [[nodiscard]] int Value() const { return hoverValue; }

private:
    int hoverCol = 0;
    int hoverRow = 0;
    std::int64_t hoverOffset = 0;
    int hoverValue = 0;
};
