/*
 * Checks PlanPatternPage, which splits a file into pages of a pane's cells, with two tables. The
 * first gives pane width and height, a cell size, the file size and an optional page or offset,
 * then the expected start, byte count, page step, page count and cell size used; the cases with
 * cell 0 are the ones the table calls auto. The second checks the exact error text for a page or
 * offset past the end.
 */
#include "cli/cli_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

TEST(PlanPatternPage, PagesAndOffsets) {
    // A case sets page, offset or neither, never both.
    struct Case {
        int width, height, cell;
        std::int64_t fileSize;
        std::optional<std::int64_t> page, offset;
        std::int64_t start, byteCount, pageStep, pageCount;
        int usedCell;
        const char* why;
    };
    // One page at cell size 1: 4,194,304 bytes then need 3 pages, the third starting at 3,571,200
    // and holding 623,104 bytes.
    const std::int64_t Pane = 1860 * 960;  // 1,785,600 cells at size 1
    // Worked sizes: for 1000 bytes, 1860/30 = 62 columns by 960/30 = 32 rows gives 1984 a page; at
    // a fixed 60, 31 x 16 = 496, so page 3 starts at 992 and holds 8.
    const Case cases[] = {
        {1860, 960, 0, 4'194'304, {}, {}, 0, Pane, Pane, 3, 1, "auto, too big: the first page fills the pane"},
        {1860, 960, 0, 4'194'304, 2, {}, Pane, Pane, Pane, 3, 1, "page 2 starts one pane in"},
        {1860, 960, 0, 4'194'304, 3, {}, 2 * Pane, 4'194'304 - 2 * Pane, Pane, 3, 1, "the last page is short"},
        {1860, 960, 0, Pane, 1, {}, 0, Pane, Pane, 1, 1, "exactly one pane fits at size 1"},
        {1860, 960, 0, 1000, 1, {}, 0, 1000, 62 * 32, 1, 30, "1,000 bytes fit at size 30"},
        {1860, 960, 60, 1000, 2, {}, 496, 496, 31 * 16, 3, 60, "fixed 60: 31 x 16 cells a page"},
        {1860, 960, 60, 1000, 3, {}, 992, 8, 496, 3, 60, "fixed 60: 8 bytes on the last page"},
        {1860, 960, 0, 1000, {}, 16, 16, 984, 1984, 1, 30, "auto at an offset keeps the whole file's size"},
        {1860, 960, 0, 1000, {}, 999, 999, 1, 1984, 1, 30, "offset of the last byte"},
        {1860, 960, 0, 0, 1, {}, 0, 0, 496, 0, 60, "an empty file has page 1"},
        {1860, 960, 0, 0, {}, 0, 0, 0, 496, 0, 60, "an empty file has offset 0"},
        {120, 60, 60, 3, 2, {}, 2, 1, 2, 2, 60, "the smallest pane"},
        {1860, 960, 1, 5'000'000'000, 2801, {}, 2800 * Pane, 5'000'000'000 - 2800 * Pane, Pane, 2801, 1,
         "pages past 4 GiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const PagePlanResult result = PlanPatternPage(c.width, c.height, c.cell, c.fileSize, c.page, c.offset);
        // Stops this case's checks when planning fails, printing its error.
        ASSERT_TRUE(result.Ok()) << result.error;
        EXPECT_EQ(result.plan.start, c.start);
        EXPECT_EQ(result.plan.byteCount, c.byteCount);
        EXPECT_EQ(result.plan.pageStep, c.pageStep);
        EXPECT_EQ(result.plan.pageCount, c.pageCount);
        EXPECT_EQ(result.plan.layout.cellSize, c.usedCell);
        // The page never paints below the pane.
        EXPECT_LE(result.plan.layout.gridRows * result.plan.layout.cellSize, c.height);
    }
}

TEST(PlanPatternPage, RefusesPagesAndOffsetsPastTheEnd) {
    struct Case {
        int cell;
        std::int64_t fileSize;
        std::optional<std::int64_t> page, offset;
        const char* error;
    };
    // The INT64_MAX page shows a huge page number is refused with its full number in the text.
    const Case cases[] = {
        {0, 4'194'304, 4, {}, "page 4 does not exist: the file fills 3 pages of 1785600 bytes"},
        {0, 1000, 2, {}, "page 2 does not exist: the file fills 1 page of 1984 bytes"},
        {0, 0, 2, {}, "page 2 does not exist: the file fills 0 pages of 496 bytes"},
        {0, 1000, INT64_MAX, {}, "page 9223372036854775807 does not exist: the file fills 1 page of 1984 bytes"},
        {0, 1000, {}, 1000, "offset 1000 lies past the last byte (the file holds 1000 bytes)"},
        {0, 0, {}, 1, "offset 1 lies past the last byte (the file holds 0 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Only the error is compared; the pane is the first table's, so the page sizes named match
        // 1785600, 1984 and 496 there.
        EXPECT_EQ(PlanPatternPage(1860, 960, c.cell, c.fileSize, c.page, c.offset).error, c.error);
    }
}

}  // namespace
