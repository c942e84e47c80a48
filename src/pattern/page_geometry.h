#pragma once
// Page geometry of the pattern view: cell size, grid and paging. No GUI.

#include <array>
#include <cstdint>

// The cell sizes the cell-size list offers, after "auto".
constexpr std::array<int, 12> CellSizes = {1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60};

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
