#include "pattern/page_geometry.h"

#include <algorithm>

namespace {

// Rows of `cols` cells that `bytes` bytes need. No columns: rows only if there are no bytes.
std::optional<std::int64_t> RowsNeeded(std::int64_t bytes, int cols) {
    if (bytes <= 0) return 0;
    if (cols <= 0) return std::nullopt;
    return CeilDiv(bytes, cols);
}

}  // namespace

PageLayout ComputePageLayout(int paneWidth, int paneHeight, int requestedCellSize, std::int64_t fileSize,
                             std::int64_t pageStart) {
    // Qt never gives a widget a negative size; a pane worked out as negative is empty.
    const int width = std::max(paneWidth, 0);
    const int height = std::max(paneHeight, 0);
    PageLayout layout;
    if (requestedCellSize <= 0) {
        // Auto always measures the whole file, wherever the page starts.
        bool found = false;
        for (auto size = CellSizes.rbegin(); size != CellSizes.rend() && !found; ++size) {
            const int cols = width / *size;
            const std::optional<std::int64_t> rows = RowsNeeded(fileSize, cols);
            // rows <= height / size is size × rows <= height without the product, which
            // overflows for the sizes a network or FUSE file system may report.
            if (rows && *rows <= height / *size) {
                layout.cellSize = *size;
                layout.gridCols = cols;
                layout.gridRows = *rows;
                found = true;
            }
        }
        if (!found) {
            layout.cellSize = 1;
            layout.gridCols = width;
            layout.gridRows = RowsNeeded(fileSize, width).value_or(0);
        }
    } else {
        layout.cellSize = requestedCellSize;
        layout.gridCols = width / requestedCellSize;
        layout.gridRows = RowsNeeded(std::max<std::int64_t>(fileSize - pageStart, 0), layout.gridCols).value_or(0);
    }
    // With no columns the file's bytes can never be placed, so such a pane never fits.
    const bool placeable = layout.gridCols > 0 || fileSize - (requestedCellSize <= 0 ? 0 : pageStart) <= 0;
    if (layout.gridRows > height / layout.cellSize || !placeable) {
        layout.gridRows = layout.gridCols > 0 ? height / layout.cellSize : 0;
        layout.pageBytes = std::int64_t{layout.gridCols} * layout.gridRows;
        layout.fits = false;
    } else {
        layout.pageBytes = fileSize;
        layout.fits = true;
    }
    return layout;
}

std::vector<std::string> CellSizeItems() {
    std::vector<std::string> items = {"auto"};
    for (const int size : CellSizes) items.push_back(std::to_string(size) + "x" + std::to_string(size));
    return items;
}

std::string CellSizeChoices() {
    std::string text = "auto";
    for (std::size_t i = 0; i < CellSizes.size(); ++i)
        text += (i + 1 == CellSizes.size() ? " or " : ", ") + std::to_string(CellSizes[i]);
    return text;
}

int CellSizeForItem(int itemIndex, int previous) {
    if (itemIndex == 0) return 0;
    if (itemIndex >= 1 && itemIndex <= static_cast<int>(CellSizes.size())) return CellSizes[itemIndex - 1];
    return previous;
}

std::optional<HoverCell> CellUnderMouse(int x, int y, int cellSize, int gridCols, std::int64_t gridRows,
                                        std::int64_t pageStart, std::int64_t fileSize) {
    if (cellSize <= 0) return std::nullopt;
    // Integer division drops the fraction toward zero, as the read-out wants.
    const int col = x / cellSize + 1;
    if (col < 1 || col > gridCols) return std::nullopt;
    const std::int64_t row = y / cellSize + 1;
    if (row < 1 || row > gridRows) return std::nullopt;
    // Compared within the page, so no sum can overflow next to the largest file sizes.
    const std::int64_t index = (row - 1) * gridCols + (col - 1);
    if (index >= fileSize - pageStart) return std::nullopt;
    return HoverCell{col, static_cast<int>(row), pageStart + index};
}
