#pragma once
// Page geometry of the pattern view: cell sizes, the grid of a page and the cell under the
// mouse. Where pages start, and how they are counted, is the pager's (pattern/pager.h). No GUI.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The cell sizes, in the order the cell-size list offers them after "auto": the one table
// that the list, the command line's --cell and its help read. Each divides 60.
constexpr std::array<int, 12> CellSizes = {1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60};
// Panes are laid out in whole multiples of this, so cells never overhang at any size.
constexpr int PaneUnit = 60;

// `dividend` / `divisor` rounded up, without adding first: the sum would overflow for the
// largest sizes a network or FUSE file system may report. dividend >= 0, divisor > 0.
[[nodiscard]] constexpr std::int64_t CeilDiv(std::int64_t dividend, std::int64_t divisor) {
    return dividend / divisor + (dividend % divisor != 0 ? 1 : 0);
}

// The cell-size list's items: "auto", then "1x1", "2x2" ... "60x60".
[[nodiscard]] std::vector<std::string> CellSizeItems();

// "auto, 1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30 or 60": the choices of --cell.
[[nodiscard]] std::string CellSizeChoices();

struct PageLayout {
    int cellSize = 0;            // the size used
    int gridCols = 0;            // cells per row
    std::int64_t gridRows = 0;   // rows of cells, reduced to the pane when the page does not fit
    std::int64_t pageBytes = 0;  // gridCols × gridRows when it does not fit, else the file size
    bool fits = true;            // false: the page is cut to the pane and paging applies
};

// The grid for a pane of paneWidth × paneHeight pixels. `requestedCellSize` 0 means auto
// (the largest size at which the whole file fits, measured from offset 0); a fixed size
// measures from `pageStart`. Panes too small for a cell give an empty grid, never a
// division by zero.
[[nodiscard]] PageLayout ComputePageLayout(int paneWidth, int paneHeight, int requestedCellSize,
                                           std::int64_t fileSize, std::int64_t pageStart);

// The cell size for an item of the cell-size list: 0 for "auto" (item 0), the listed size
// for items 1..12, and `previous` (the size the last build used) for no selection.
[[nodiscard]] int CellSizeForItem(int itemIndex, int previous);

// True when the row of cells whose top pixel is `rowTop` is a progress row: the caption,
// the pane and pending events are brought up to date after it. The first row always is.
[[nodiscard]] constexpr bool IsProgressRow(std::int64_t rowTop, int cellSize) {
    return (rowTop * cellSize) % 50 == 0;
}

// The cell under a mouse position (pixels from the pane's top-left corner). Columns and
// rows count from 1; positions less than one cell left of or above the pane still count as
// column or row 1, since the fraction is dropped toward zero. Nothing for positions outside
// the grid or past the file's last byte.
struct HoverCell {
    int col = 0;
    int row = 0;
    std::int64_t offset = 0;  // the byte's offset in the file
};
[[nodiscard]] std::optional<HoverCell> CellUnderMouse(int x, int y, int cellSize, int gridCols,
                                                      std::int64_t gridRows, std::int64_t pageStart,
                                                      std::int64_t fileSize);
