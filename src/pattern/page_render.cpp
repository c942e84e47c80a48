/*
 * Paints a page of bytes as square cells of palette colours into a 32-bit pixel view. The palette
 * is converted once into ready pixels. RenderPage cuts the page bytes into rows of gridCols and
 * hands each row to RenderRow, which writes the cells' first pixel line and copies it down.
 * DimCellsExcept reads back pixels already painted and blends them toward a background, so it runs
 * after the page is painted.
 */
#include "pattern/page_render.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

PixelTable ToPixelTable(const PaletteTable& palette) {
    PixelTable table{};
    std::transform(palette.begin(), palette.end(), table.begin(), ToRgb32);
    return table;
}

void RenderRow(std::span<const std::uint8_t> rowBytes, std::int64_t row, int cellSize, const PixelTable& colours,
               PixelView pane) {
    if (cellSize <= 0 || rowBytes.empty() || pane.Empty() || row < 0) return;
    // Whole cells only: with a pane 100 pixels high and 30-pixel cells, rows 0 to 2 are painted,
    // and row 3, which would need pixels 90 to 119, is skipped.
    if (row >= pane.height / cellSize) return;  // its cells would reach below the view
    // The same holds across: a 100-pixel width holds 3 cells of 30, so bytes past the third are
    // dropped.
    rowBytes = rowBytes.first(std::min<std::size_t>(rowBytes.size(), static_cast<std::size_t>(pane.width / cellSize)));
    const int stride = pane.stride;
    std::uint32_t* const top = pane.Row(row * cellSize);
    // The cells' first pixel row is written from the table; the other rows of the cells are
    // copies of it, which is much cheaper than filling each cell on its own.
    if (cellSize == 1) {
        for (std::size_t i = 0; i < rowBytes.size(); ++i) top[i] = colours[rowBytes[i]];
        return;
    }
    std::uint32_t* out = top;
    for (const std::uint8_t value : rowBytes) {
        std::fill_n(out, cellSize, colours[value]);
        out += cellSize;
    }
    const std::size_t rowPixels = rowBytes.size() * static_cast<std::size_t>(cellSize);
    for (int line = 1; line < cellSize; ++line)
        std::memcpy(top + static_cast<std::ptrdiff_t>(line) * stride, top, rowPixels * sizeof(std::uint32_t));
}

void RenderPage(std::span<const std::uint8_t> pageBytes, const PageLayout& layout, const PaletteTable& palette,
                PixelView pane) {
    if (layout.cellSize <= 0 || layout.gridCols <= 0) return;
    const PixelTable colours = ToPixelTable(palette);
    std::size_t done = 0;
    // The last row may be short, since its count is whatever bytes remain, and the loop ends once
    // they are used up.
    for (std::int64_t row = 0; row < layout.gridRows && done < pageBytes.size(); ++row) {
        const std::size_t count = std::min<std::size_t>(layout.gridCols, pageBytes.size() - done);
        RenderRow(pageBytes.subspan(done, count), row, layout.cellSize, colours, pane);
        done += count;
    }
}

void DimCellsExcept(std::span<const std::uint8_t> pageBytes, const PageLayout& layout, std::uint8_t keep,
                    std::uint32_t background, int amount, PixelView pane) {
    const int size = layout.cellSize;
    if (size <= 0 || layout.gridCols <= 0 || pane.Empty()) return;
    const auto blend = [&](std::uint32_t pixel) {
        std::uint32_t out = 0xFF000000u;
        for (const int shift : {0, 8, 16}) {
            const int from = static_cast<int>((pixel >> shift) & 0xFF);
            const int to = static_cast<int>((background >> shift) & 0xFF);
            // Each channel moves amount/256 of the way, truncated: from 0 toward 240 with amount
            // 192 gives 0 + 240 × 192 / 256 = 180. Alpha is always set opaque.
            out |= static_cast<std::uint32_t>(from + (to - from) * amount / 256) << shift;
        }
        return out;
    };
    const int cols = std::min(layout.gridCols, pane.width / size);
    const std::int64_t rows = std::min<std::int64_t>(layout.gridRows, pane.height / size);
    for (std::int64_t row = 0; row < rows; ++row) {
        // The byte index uses gridCols, not the clipped cols, so cells match RenderPage's layout
        // even when the pane is narrower than the grid.
        const std::size_t first = static_cast<std::size_t>(row) * static_cast<std::size_t>(layout.gridCols);
        if (first >= pageBytes.size()) break;
        for (int col = 0; col < cols && first + static_cast<std::size_t>(col) < pageBytes.size(); ++col) {
            if (pageBytes[first + static_cast<std::size_t>(col)] == keep) continue;
            for (int line = 0; line < size; ++line) {
                std::uint32_t* const pixel = pane.Row(row * size + line) + col * size;
                for (int x = 0; x < size; ++x) pixel[x] = blend(pixel[x]);
            }
        }
    }
}
