/*
 * Checks the page geometry functions. ComputePageLayout chooses a cell size, columns, rows, page
 * bytes and whether the file fits, for a given pane and file. CellSizeForItem maps a size-list
 * index to a cell size. IsProgressRow picks rows on a fixed rhythm. CellUnderMouse maps a pixel to
 * a 1-based column and row and an offset. The GeometryFaults cases push sizes and offsets to the
 * int64 limit, checking that no grid outgrows the pane and no offset lands past the file.
 */
#include "pattern/page_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numeric>

namespace {

// One expected layout; file sizes, page starts, rows and page bytes are 64-bit because files can
// exceed 32 bits.
struct LayoutCase {
    int width, height, requested;
    std::int64_t fileSize, pageStart;
    int cellSize, gridCols;
    std::int64_t gridRows, pageBytes;
    bool fits;
    const char* why;
};

void CheckLayout(const LayoutCase& c) {
    SCOPED_TRACE(c.why);
    const PageLayout layout = ComputePageLayout(c.width, c.height, c.requested, c.fileSize, c.pageStart);
    EXPECT_EQ(layout.cellSize, c.cellSize);
    EXPECT_EQ(layout.gridCols, c.gridCols);
    EXPECT_EQ(layout.gridRows, c.gridRows);
    EXPECT_EQ(layout.pageBytes, c.pageBytes);
    EXPECT_EQ(layout.fits, c.fits);
}

// The bytes a 1860 × 960 pane holds at one pixel per cell: 1,785,600.
constexpr std::int64_t FullPane = 1860 * 960;

TEST(ComputePageLayout, AutoPicksTheLargestSizeAtWhichTheWholeFileFits) {
    // Worked: 1000 bytes at size 30 give 1860 / 30 = 62 columns and ceil(1000 / 62) = 17 rows, 510
    // px. At size 60, 31 columns need 33 rows, 1980 px, more than 960. When the file fits, page
    // bytes equal the file size; otherwise they are columns times rows.
    const LayoutCase cases[] = {
        {1860, 960, 0, 1000, 0, 30, 62, 17, 1000, true, "60 would need 33 rows of 60 px; 30 gives 17 rows"},
        {1860, 960, 0, 100'000, 0, 4, 465, 216, 100'000, true, "5 would need 1,345 px of height"},
        {1860, 960, 0, FullPane, 0, 1, 1860, 960, FullPane, true, "W x H bytes fit exactly at size 1"},
        {1860, 960, 0, FullPane + 1, 0, 1, 1860, 960, FullPane, false, "one byte more does not fit"},
        {1860, 960, 0, 4'194'304, 0, 1, 1860, 960, FullPane, false, "4 MiB: cut to the pane"},
        {1860, 960, 0, 0, 0, 60, 31, 0, 0, true, "empty file: largest size, no rows"},
        {1860, 960, 0, 1000, 900, 30, 62, 17, 1000, true, "auto measures the whole file, not from the page"},
        {1860, 960, 0, 5'368'709'120, 0, 1, 1860, 960, FullPane, false, "5 GiB: sizes beyond 32 bits"},
    };
    for (const LayoutCase& c : cases) CheckLayout(c);
}

TEST(ComputePageLayout, FixedSizesMeasureFromThePageStart) {
    // Worked: at size 10 the last page starts at 35,712, which is 192 rows of 186. The 14,288
    // bytes left need ceil(14288 / 186) = 77 rows. A page start past the end gives no rows but
    // still counts as fitting.
    const LayoutCase cases[] = {
        {1860, 960, 10, 50'000, 0, 10, 186, 96, 17'856, false, "269 rows needed, 96 shown"},
        {1860, 960, 10, 50'000, 35'712, 10, 186, 77, 50'000, true,
         "last page: the rest fits, page bytes are the whole file"},
        {1860, 960, 60, 31, 0, 60, 31, 1, 31, true, "one full row of 60 px cells"},
        {1860, 960, 60, 31 * 16 + 1, 0, 60, 31, 16, 31 * 16, false, "one byte past 16 rows"},
        {1860, 960, 1, 5'368'709'120, 3'000'000'000, 1, 1860, 960, FullPane, false, "page start beyond 32 bits"},
        {1860, 960, 10, 100, 200, 10, 186, 0, 100, true, "page start past the end: nothing to draw"},
    };
    for (const LayoutCase& c : cases) CheckLayout(c);
}

TEST(ComputePageLayout, PanesTooSmallForACellGiveAnEmptyGrid) {
    // Zero or negative sides count as 0 and give no columns or rows. Auto on an empty pane gives
    // size 1, or 60 if the file is empty. Width 30 rules out 60 and takes size 30 with one column.
    const LayoutCase cases[] = {
        {0, 0, 0, 10, 0, 1, 0, 0, 0, false, "no usable screen: no columns, no division by zero"},
        {0, -60, 0, 10, 0, 1, 0, 0, 0, false, "negative height counts as none"},
        {0, 0, 0, 0, 0, 60, 0, 0, 0, true, "empty file on an empty pane"},
        {30, 960, 0, 10, 0, 30, 1, 10, 10, true, "narrower than 60: the next size that gives a column"},
        {1860, -60, 0, 10, 0, 1, 1860, 0, 0, false, "no height: no rows"},
        {20, 960, 30, 10, 0, 30, 0, 0, 0, false, "fixed size wider than the pane"},
    };
    for (const LayoutCase& c : cases) CheckLayout(c);
}

TEST(CellSizeForItem, ListItemsToSizes) {
    struct Case { int item, previous, expected; const char* why; };
    // Items 1 to 6 map to themselves, and 7, 8, 9 and 12 map to 10, 12, 15 and 60. Item 0 is auto
    // (0), and -1 or an item past 12 returns the previous size.
    const Case cases[] = {{0, 30, 0, "auto"},       {1, 0, 1, "1x1"},   {6, 0, 6, "6x6"},
                          {7, 0, 10, "10x10"},      {8, 0, 12, "12x12"}, {9, 0, 15, "15x15"},
                          {12, 0, 60, "60x60"},     {-1, 30, 30, "no selection keeps the last size"},
                          {13, 4, 4, "past the last item keeps the last size"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(CellSizeForItem(c.item, c.previous), c.expected);
    }
}

TEST(IsProgressRow, EveryNthRowWhereNIs50OverGcdOfCellSizeSquaredAnd50) {
    struct Case { int cellSize, every; };
    // Worked: size 5 gives gcd(25, 50) = 25, so every 2nd row; size 4 gives gcd(16, 50) = 2, every
    // 25th; size 3 gives gcd(9, 50) = 1, every 50th.
    const Case cases[] = {{1, 50}, {2, 25}, {3, 50}, {4, 25}, {5, 2},  {6, 25},
                          {10, 1}, {12, 25}, {15, 2}, {20, 1}, {30, 1}, {60, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cellSize);
        EXPECT_EQ(50 / std::gcd(c.cellSize * c.cellSize, 50), c.every);  // the rule behind the table
        for (int row = 0; row <= 120; ++row)
            EXPECT_EQ(IsProgressRow(std::int64_t{row} * c.cellSize, c.cellSize), row % c.every == 0) << "row " << row;
    }
}

TEST(CellUnderMouse, MapsPositionsToCellsAndBytes) {
    struct Case {
        int x, y, cellSize, gridCols;
        std::int64_t gridRows, pageStart, fileSize;
        std::optional<HoverCell> expected;
        const char* why;
    };
    // Worked: (125, 47) at size 10 is 0-based column 12, row 4, reported 1-based as 13 and 5, at
    // offset 4 × 186 + 12 = 756. At size 1, (1000, 124) gives 1,000,000 + 124 × 1860 + 1000 =
    // 1,231,640. Pixels -9 to -1 still land in the first column or row; -10 does not.
    const Case cases[] = {
        {125, 47, 10, 186, 96, 0, 50'000, HoverCell{13, 5, 756}, "worked example, size 10"},
        {1000, 124, 1, 1860, 960, 1'000'000, 4'194'304, HoverCell{1001, 125, 1'231'640}, "worked example, size 1"},
        {0, 0, 10, 186, 96, 0, 50'000, HoverCell{1, 1, 0}, "first byte"},
        {-9, 5, 10, 186, 96, 0, 50'000, HoverCell{1, 1, 0}, "less than a cell left of the pane is column 1"},
        {5, -9, 10, 186, 96, 0, 50'000, HoverCell{1, 1, 0}, "less than a cell above is row 1"},
        {-10, 5, 10, 186, 96, 0, 50'000, std::nullopt, "a whole cell left is outside"},
        {5, -10, 10, 186, 96, 0, 50'000, std::nullopt, "a whole cell above is outside"},
        {1860, 5, 10, 186, 96, 0, 50'000, std::nullopt, "right of the last column"},
        {5, 960, 10, 186, 96, 0, 50'000, std::nullopt, "below the last row"},
        {29, 0, 10, 186, 1, 0, 3, HoverCell{3, 1, 2}, "the file's last byte"},
        {30, 0, 10, 186, 1, 0, 3, std::nullopt, "past the file's last byte"},
        {5, 5, 0, 186, 96, 0, 50'000, std::nullopt, "no build yet: no cell size"},
        {0, 0, 1, 1860, 960, 3'000'000'000, 5'368'709'120, HoverCell{1, 1, 3'000'000'000}, "offset beyond 32 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<HoverCell> cell =
            CellUnderMouse(c.x, c.y, c.cellSize, c.gridCols, c.gridRows, c.pageStart, c.fileSize);
        ASSERT_EQ(cell.has_value(), c.expected.has_value());
        if (!cell) continue;
        EXPECT_EQ(cell->col, c.expected->col);
        EXPECT_EQ(cell->row, c.expected->row);
        EXPECT_EQ(cell->offset, c.expected->offset);
    }
}

// Page geometry at the edges users reach by accident: file sizes a network or FUSE file
// system may report (up to the largest off_t), panes with no room for a cell, pages that
// start at the very end of such a file. No product or sum may overflow: a wrapped number
// here turns into a grid larger than the pane, which the page painter would write past.
constexpr std::int64_t Huge = std::numeric_limits<std::int64_t>::max();

TEST(GeometryFaults, HugeFilesNeverMakeAGridLargerThanThePane) {
    struct Case { int width, height, cellSize; std::int64_t fileSize; PageLayout expected; const char* why; };
    // Worked: a 60 px width at size 60 gives one column and 960 / 60 = 16 rows, so 16 page bytes.
    // The largest off_t gives the full pane, 1,785,600, at size 1. A width of 59 rules out size 60
    // and leaves 30, with one column.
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
        // Whatever the layout, rows times cell size stay within the height and columns times cell
        // size within the width, with negative sides taken as 0.
        EXPECT_LE(layout.gridRows * layout.cellSize, std::max(c.height, 0)) << "rows fit the pane";
        EXPECT_LE(std::int64_t{layout.gridCols} * layout.cellSize, std::max(c.width, 0)) << "columns fit the pane";
    }
}

TEST(GeometryFaults, HoverAtTheEndOfTheLargestFilesNamesOnlyBytesInside) {
    struct Case { int x; std::int64_t pageStart, fileSize; std::optional<std::int64_t> offset; const char* why; };
    // At size 1, row 0, the offset is pageStart + x. So x = 4 gives Huge - 1, x = 5 reaches the
    // file size, and x = 9 would go past the int64 maximum.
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
            // Columns stay 1-based even at these offsets: x 4 is column 5.
            EXPECT_EQ(cell->col, c.x + 1);
            EXPECT_EQ(cell->row, 1);
        }
    }
}

}  // namespace
