// Page geometry at the edges users reach by accident: file sizes a network or FUSE file
// system may report (up to the largest off_t), panes with no room for a cell, pages that
// start at the very end of such a file. No product or sum may overflow: a wrapped number
// here turns into a grid larger than the pane, which the page painter would write past.

#include "pattern/page_geometry.h"
#include "pattern/pattern_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr std::int64_t Huge = std::numeric_limits<std::int64_t>::max();

// Each case checks the layout and then two bounds that must hold whatever the layout: rows and
// columns times the cell size fit the pane, with a negative pane counted as zero.
TEST(GeometryFaults, HugeFilesNeverMakeAGridLargerThanThePane) {
    struct Case { int width, height, cellSize; std::int64_t fileSize; PageLayout expected; const char* why; };
    // The expected layouts list cellSize, gridCols, gridRows, pageBytes and fits in that order.
    // For example, a fixed 60 cell in a 60 x 960 pane gives one column of 960 / 60 = 16 rows, so
    // 16 bytes a page, and fits is false for a file of 2^62 bytes.
    const Case cases[] = {
        {60, 60, 0, std::int64_t{1} << 60, {1, 60, 60, 3600, false}, "auto, 60 × 2^60 would wrap to a fitting size"},
        {60, 960, 60, std::int64_t{1} << 62, {60, 1, 16, 16, false}, "fixed 60, one column: 60 × 2^62 wraps to 0"},
        {1860, 960, 1, Huge, {1, 1860, 960, 1785600, false}, "the largest off_t"},
        {0, 0, 0, Huge, {1, 0, 0, 0, false}, "no pane at all"},
        {59, 1000, 0, 5, {30, 1, 5, 5, true}, "narrower than the largest cell"},
        {1860, -60, 0, 1000, {1, 1860, 0, 0, false}, "negative height (no usable screen)"},
        {-60, 960, 10, 1000, {10, 0, 0, 0, false}, "negative width"},
        {1860, 960, 60, 0, {60, 31, 0, 0, true}, "empty file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const PageLayout layout = ComputePageLayout(c.width, c.height, c.cellSize, c.fileSize, 0);
        EXPECT_EQ(layout.cellSize, c.expected.cellSize);
        EXPECT_EQ(layout.gridCols, c.expected.gridCols);
        EXPECT_EQ(layout.gridRows, c.expected.gridRows);
        EXPECT_EQ(layout.pageBytes, c.expected.pageBytes);
        EXPECT_EQ(layout.fits, c.expected.fits);
        EXPECT_LE(layout.gridRows * layout.cellSize, std::max(c.height, 0)) << "rows fit the pane";
        // The column product is taken in 64 bits, so the check itself cannot wrap.
        EXPECT_LE(std::int64_t{layout.gridCols} * layout.cellSize, std::max(c.width, 0)) << "columns fit the pane";
    }
}

TEST(GeometryFaults, PagingAtTheEndOfTheLargestFiles) {
    struct Case { std::int64_t pageStart, step, fileSize; std::optional<std::int64_t> next; const char* why; };
    // NextPageStart gives no value when there is no next page. Huge - 10 + 100 would pass the
    // int64 range, so there is none. Huge - 100 + 100 equals the file size exactly, so that empty
    // page at the end is allowed.
    const Case cases[] = {{Huge - 10, 100, Huge - 1, std::nullopt, "next page would pass the end"},
                          {Huge - 100, 100, Huge, Huge, "the extra, empty page at the very end"},
                          {Huge, 100, Huge, std::nullopt, "already past the last byte"},
                          {0, 1785600, Huge, 1785600, "an ordinary step"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(NextPageStart(c.pageStart, c.step, c.fileSize), c.next);
    }
}

// With the page at Huge - 5, x = 4 names offset Huge - 1, the last byte. x = 5 names Huge, which
// is past the last byte, so no cell is given. When a cell is found, its column is expected to be x
// + 1 and its row to be 1.
TEST(GeometryFaults, HoverAtTheEndOfTheLargestFilesNamesOnlyBytesInside) {
    struct Case { int x; std::int64_t pageStart, fileSize; std::optional<std::int64_t> offset; const char* why; };
    const Case cases[] = {{4, Huge - 5, Huge, Huge - 1, "the last byte of the largest file"},
                          {5, Huge - 5, Huge, std::nullopt, "one cell past it"},
                          {9, Huge - 5, Huge, std::nullopt, "further right, where a sum would wrap"},
                          {0, Huge, Huge, std::nullopt, "a page that starts at the end"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto cell = CellUnderMouse(c.x, 0, 1, 10, 10, c.pageStart, c.fileSize);
        ASSERT_EQ(cell.has_value(), c.offset.has_value());
        if (cell) {
            EXPECT_EQ(cell->offset, *c.offset);
            EXPECT_EQ(cell->col, c.x + 1);
            EXPECT_EQ(cell->row, 1);
        }
    }
}

// PageEnd is the page's end cut at the file size. For example, 950 + 100 = 1050 is cut to 1000. In
// the first case the sum Huge / 2 + 1 + Huge - 1 is past the int64 range, yet the expected end is
// still the file size.
TEST(GeometryFaults, PageRangeOfTheLargestFilesEndsAtTheFile) {
    struct Case { std::int64_t pageStart, pageBytes, fileSize, end; const char* why; };
    const Case cases[] = {{Huge / 2 + 1, Huge - 1, Huge - 1, Huge - 1, "a page that fits counts the whole file"},
                          {Huge - 1, Huge - 1, Huge - 1, Huge - 1, "the empty page after the last"},
                          {10, 100, 1000, 110, "an ordinary page"},
                          {950, 100, 1000, 1000, "the last page, cut at the end"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PageEnd(c.pageStart, c.pageBytes, c.fileSize), c.end);
    }
}

}  // namespace
