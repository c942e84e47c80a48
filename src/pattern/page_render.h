#pragma once
// Painting a pattern page into 32-bit pixels. No GUI: the pattern window and the
// command-line export both paint through this code.

#include "core/pixel_view.h"
#include "pattern/page_geometry.h"
#include "viewkit/palettes.h"

#include <array>
#include <cstdint>
#include <span>

// The colour of pane pixels that no cell covers (QImage::Format_RGB32).
constexpr std::uint32_t PaneBackground = 0xFFF0F0F0;

// Paints one cell per byte of `pageBytes` (the file's bytes from the page start on, at
// most gridCols × gridRows of them are used) in reading order, each cellSize square,
// straight into the rows of `pane`. Pixels no cell covers are left as they are, and so is
// everything outside the view.
void RenderPage(std::span<const std::uint8_t> pageBytes, const PageLayout& layout,
                const PaletteTable& palette, PixelView pane);

// A palette as ready-made QImage::Format_RGB32 pixels, indexed by byte value.
using PixelTable = std::array<std::uint32_t, 256>;
[[nodiscard]] PixelTable ToPixelTable(const PaletteTable& palette);

// Paints one row of cells: byte i of `rowBytes` in column i of row `row`, from the left
// edge on. Cells that would reach outside the view are not painted. RenderPage is made of
// these; the window calls it row by row so that it can report progress and stop between rows.
void RenderRow(std::span<const std::uint8_t> rowBytes, std::int64_t row, int cellSize, const PixelTable& colours,
               PixelView pane);

// Blends every cell whose byte (in `pageBytes`, laid out as RenderPage lays them) is not
// `keep` most of the way (`amount` of 256) toward `background`, leaving the cells of `keep`
// as they are: what the pane shows while the graph's pointer is on one value.
void DimCellsExcept(std::span<const std::uint8_t> pageBytes, const PageLayout& layout, std::uint8_t keep,
                    std::uint32_t background, int amount, PixelView pane);
