/*
 * Pins the paging arithmetic on 64-bit offsets. The free functions find where the next, previous
 * and last page start, round an offset down to its page, clip a page's end and count pages. The
 * Pager object keeps the page step of the last layout that did not fit and answers moves from it.
 * PageNumberOf numbers a start within a pane's pages, and PlanPatternPage turns pane size, cell
 * size, file size and a requested page or offset into the bytes an export draws, or into an error.
 * Many cases sit at the top of int64 to show that no sum overflows.
 */
#include "pattern/pager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

// Cells of the 1860 by 960 pane at cell size 1, which is 1,785,600; this is why that number recurs
// below as a page step.
constexpr std::int64_t PaneCells = 1860 * 960;
constexpr std::int64_t HugeLength = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t LargestOffset = HugeLength;

// Sets only fits and pageBytes, the two fields these tests vary; the rest keep their defaults.
PageLayout Layout(bool fits, std::int64_t pageBytes) {
    PageLayout layout;
    layout.fits = fits;
    layout.pageBytes = pageBytes;
    return layout;
}

// The step is the pageBytes of the most recent layout whose fits is false. A layout that fits
// leaves the step unchanged, and before any such layout the step is 0.
TEST(Pager, TakesItsStepFromPagesThatDoNotFitOnly) {
    Pager pager;
    EXPECT_EQ(pager.Step(), 0) << "no step before a page that does not fit";
    pager.Follow(Layout(true, 400));
    EXPECT_EQ(pager.Step(), 0) << "a page that fits pages by nothing";
    pager.Follow(Layout(false, 144));
    EXPECT_EQ(pager.Step(), 144);
    pager.Follow(Layout(true, 400));
    EXPECT_EQ(pager.Step(), 144) << "kept across a page that fits";
    pager.Follow(Layout(false, 36));
    EXPECT_EQ(pager.Step(), 36) << "the last page that did not fit";
}

// A 400-byte file in pages of 144 (starts 0, 144, 288), and one of exactly two pages.
TEST(Pager, AnswersWhereEachMoveLands) {
    Pager pager;
    pager.Follow(Layout(false, 144));
    using Offset = std::optional<std::int64_t>;
    struct Case { std::int64_t from, size; Offset next, previous, first, last; const char* why; };
    // Each case lists the start, the file size, then the expected Next, Previous, First and Last.
    // From 100, which is off the 144 grid, Next moves a whole step to 244, while Previous clamps
    // to 0 because 100 - 144 is below 0.
    const Case cases[] = {
        {0, 400, 144, std::nullopt, std::nullopt, 288, "the first page"},
        {144, 400, 288, 0, 0, 288, "a middle page"},
        {288, 400, std::nullopt, 144, 0, std::nullopt, "the last page"},
        {100, 400, 244, 0, 0, 288, "a page started off the grid by another cell size"},
        {144, 288, 288, 0, 0, std::nullopt, "a whole number of pages: one extra, empty page"},
        {288, 288, std::nullopt, 144, 0, 144, "the empty page after the last"},
        {0, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "an empty file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(pager.Next(c.from, c.size), c.next);
        EXPECT_EQ(pager.Previous(c.from), c.previous);
        EXPECT_EQ(pager.First(c.from), c.first);
        EXPECT_EQ(pager.Last(c.from, c.size), c.last);
    }
    // Holding rounds down to a multiple of the step: 399 / 144 is 2, so the page starts at 288.
    EXPECT_EQ(pager.Holding(0), 0);
    EXPECT_EQ(pager.Holding(143), 0);
    EXPECT_EQ(pager.Holding(144), 144);
    EXPECT_EQ(pager.Holding(399), 288);
}

TEST(Pager, WithoutAStepNextRedrawsAndNothingElseMoves) {
    const Pager pager;
    EXPECT_EQ(pager.Next(0, 400), 0) << "the same page, built again";
    EXPECT_EQ(pager.Next(0, 0), 0) << "even before anything was loaded";
    EXPECT_EQ(pager.Previous(0), std::nullopt);
    EXPECT_EQ(pager.Previous(50), 50) << "moves by nothing";
    EXPECT_EQ(pager.Last(0, 400), std::nullopt);
    EXPECT_EQ(pager.Holding(399), 0);
}

// ---- where pages start and end ----

TEST(Paging, NextAndPrevious) {
    struct Case { std::int64_t page, step, size; std::optional<std::int64_t> next, previous; const char* why; };
    // Next is page + step unless that passes size. A start equal to size is allowed, which yields
    // the extra empty page after a file that is a whole number of pages. Previous is page - step
    // clamped at 0, and there is none from 0. In the last case, 3,000,000,000 + 1,785,600 =
    // 3,001,785,600 needs 64 bits.
    const Case cases[] = {
        {0, 100, 250, 100, std::nullopt, "first page: only forward"},
        {200, 100, 250, std::nullopt, 100, "next would start past the end"},
        {100, 100, 200, 200, 0, "a whole number of pages: one extra, empty page"},
        {200, 100, 200, std::nullopt, 100, "on the extra page"},
        {0, 0, 0, 0, std::nullopt, "before any build: next redraws the same page"},
        {40, 100, 500, 140, 0, "previous from less than a step goes to 0"},
        {3'000'000'000, 1'785'600, 5'368'709'120, 3'001'785'600, 2'998'214'400, "beyond 32 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(NextPageStart(c.page, c.step, c.size), c.next);
        EXPECT_EQ(PreviousPageStart(c.page, c.step), c.previous);
    }
}

TEST(LastPageStart, StartsThePageThatHoldsTheLastByte) {
    struct Case { std::int64_t fileSize, pageStep; std::optional<std::int64_t> expected; const char* why; };
    // The last page start is the last byte's offset rounded down to the step. For 400 bytes that
    // is 399 - 399 % 144 = 288. For 288 bytes it is 287 - 143 = 144, not the empty page at 288. A
    // step of 0 or below yields no page.
    const Case cases[] = {
        {400, 144, 288, "a part page at the end"},
        {288, 144, 144, "a whole number of pages: the last full page, not the empty one after it"},
        {289, 144, 288, "one byte on the last page"},
        {144, 144, 0, "exactly one page"},
        {1, 144, 0, "one byte"},
        {0, 144, std::nullopt, "no bytes"},
        {400, 0, std::nullopt, "no paging found yet"},
        {400, -5, std::nullopt, "no paging"},
        {5'000'000'000, 1'785'600, 4'999'680'000, "beyond 32 bits"},
        {LargestOffset, 1'785'600, LargestOffset - 1 - (LargestOffset - 1) % 1'785'600, "the largest size: no sum overflows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(LastPageStart(c.fileSize, c.pageStep), c.expected);
    }
}

TEST(PageHolding, RoundsDownToAPageStart) {
    struct Case { std::int64_t offset, pageStep, expected; const char* why; };
    // 4,999,999,999 / 1,785,600 is 2800 whole steps, so the page starts at 2800 × 1,785,600 =
    // 4,999,680,000.
    const Case cases[] = {
        {0, 144, 0, "first byte"},
        {143, 144, 0, "last byte of the first page"},
        {144, 144, 144, "first byte of the second page"},
        {399, 144, 288, "inside the last page"},
        {399, 0, 0, "no paging: everything is on the one page"},
        {4'999'999'999, 1'785'600, 4'999'680'000, "beyond 32 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PageHolding(c.offset, c.pageStep), c.expected);
    }
}

TEST(PagerFaults, PagingAtTheEndOfTheLargestFiles) {
    struct Case { std::int64_t pageStart, step, fileSize; std::optional<std::int64_t> next; const char* why; };
    // HugeLength - 10 + 100 would exceed int64, yet no next page must be reported. HugeLength -
    // 100 + 100 lands exactly on the file size and counts as the extra empty page.
    const Case cases[] = {{HugeLength - 10, 100, HugeLength - 1, std::nullopt, "next page would pass the end"},
                          {HugeLength - 100, 100, HugeLength, HugeLength, "the extra, empty page at the very end"},
                          {HugeLength, 100, HugeLength, std::nullopt, "already past the last byte"},
                          {0, 1785600, HugeLength, 1785600, "an ordinary step"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(NextPageStart(c.pageStart, c.step, c.fileSize), c.next);
    }
}

TEST(PagerFaults, PageRangeOfTheLargestFilesEndsAtTheFile) {
    struct Case { std::int64_t pageStart, pageBytes, fileSize, end; const char* why; };
    // PageEnd is start + pageBytes clipped to the file size. In the first case that sum exceeds
    // int64, and the expected end is still the file size.
    const Case cases[] = {{HugeLength / 2 + 1, HugeLength - 1, HugeLength - 1, HugeLength - 1, "a page that fits counts the whole file"},
                          {HugeLength - 1, HugeLength - 1, HugeLength - 1, HugeLength - 1, "the empty page after the last"},
                          {10, 100, 1000, 110, "an ordinary page"},
                          {950, 100, 1000, 1000, "the last page, cut at the end"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PageEnd(c.pageStart, c.pageBytes, c.fileSize), c.end);
    }
}

// ---- how pages are counted ----

TEST(PagesOf, RoundsUpWithoutOverflow) {
    struct Case { std::int64_t bytes, perPage, pages; const char* why; };
    // Counts round up, so 145 bytes at 144 a page make 2 pages. HugeLength at 2 a page must give
    // HugeLength / 2 + 1, although HugeLength + 1 alone would overflow. Zero or negative sizes and
    // a zero page size all give 0 pages.
    const Case cases[] = {
        {0, 144, 0, "no bytes"},
        {1, 144, 1, "one byte fills a page"},
        {144, 144, 1, "exactly one page"},
        {145, 144, 2, "one byte over"},
        {-5, 144, 0, "no bytes below 0"},
        {400, 0, 0, "no pages without a page size"},
        {HugeLength, 1, HugeLength, "the largest size, a byte a page"},
        {HugeLength, 2, HugeLength / 2 + 1, "the largest size: rounded up without a sum that overflows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PagesOf(c.bytes, c.perPage), c.pages);
    }
}

TEST(PageNumberOf, PagesOfTheWholePane) {
    struct Case { int width, height, cellSize; std::int64_t start, size, page, total; const char* why; };
    // A page holds (width / cell) × (height / cell) cells. At cell 10 that is 186 × 96 = 17,856,
    // so 50,000 bytes make 3 pages, and a start of 10, inside page 1, is numbered 2. An empty file
    // or a pane with no room has a total of 0 but is still on page 1.
    const Case cases[] = {
        {1860, 960, 1, 0, 4'194'304, 1, 3, "first of three"},
        {1860, 960, 1, PaneCells, 4'194'304, 2, 3, "second"},
        {1860, 960, 1, 2 * PaneCells, 4'194'304, 3, 3, "third"},
        {1860, 960, 60, 0, 0, 1, 0, "empty file"},
        {1860, 960, 10, 10, 50'000, 2, 3, "a start inside the first page rounds up"},
        {1860, 960, 60, 496, 992, 2, 2, "cells of the whole pane: 31 x 16"},
        {0, 0, 1, 0, 10, 1, 0, "a pane with no room"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const PageNumber n = PageNumberOf(c.width, c.height, c.cellSize, c.start, c.size);
        EXPECT_EQ(n.page, c.page);
        EXPECT_EQ(n.total, c.total);
    }
}

// ---- the page an export shows ----

constexpr std::int64_t HugeFile = HugeLength - 1;  // one below the largest off_t
constexpr std::int64_t DefaultPaneCells = PaneCells;  // 1 x 1 cells on the default pane

TEST(PlanPatternPage, PagesAndOffsets) {
    struct Case {
        int width, height, cell;
        std::int64_t fileSize;
        std::optional<std::int64_t> page, offset;
        std::int64_t start, byteCount, pageStep, pageCount;
        int usedCell;
        const char* why;
    };
    const std::int64_t Pane = 1860 * 960;  // 1,785,600 cells at size 1
    // A cell of 0 lets the planner choose. 4,194,304 bytes exceed the 1,785,600 cells at size 1,
    // so they page by the whole pane, while 1,000 bytes fit at size 30, where the pane holds 62 ×
    // 32 = 1,984 cells. With a fixed 60 the step is 31 × 16 = 496, so 1,000 bytes make 3 pages,
    // and page 3 starts at 992 holding 8 bytes. An offset starts the page there but keeps the
    // whole file's step and count.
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
        // Stops the case on an error and prints it, since the plan fields would then mean nothing.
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
    // Errors come back as text and are compared whole; each message names the file's page count
    // and page size, with "page" in the singular for one.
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
        EXPECT_EQ(PlanPatternPage(1860, 960, c.cell, c.fileSize, c.page, c.offset).error, c.error);
    }
}

// On the panes the command line takes (whole 60-pixel units, which every cell size divides)
// the export's page step is the whole pane's cells, so it counts and numbers its pages as
// the window's page label does.
TEST(PlanPatternPage, CountsPagesAsThePageLabelDoes) {
    for (const int width : {60, 120, 1860})
        for (const int height : {60, 960})
            for (const int cell : CellSizes)
                for (const std::int64_t size : {std::int64_t{0}, std::int64_t{1}, std::int64_t{999},
                                                PaneCells, std::int64_t{4'194'304}, std::int64_t{5'000'000'000}}) {
                    SCOPED_TRACE(testing::Message() << width << "x" << height << ", cell " << cell << ", " << size);
                    const PagePlanResult first = PlanPatternPage(width, height, cell, size, 1, {});
                    ASSERT_TRUE(first.Ok());
                    EXPECT_EQ(first.plan.pageCount, PageNumberOf(width, height, cell, 0, size).total);
                    // Only files of two or more pages have a page 2 to compare with the label's
                    // numbering.
                    if (first.plan.pageCount < 2) continue;
                    const PagePlanResult second = PlanPatternPage(width, height, cell, size, 2, {});
                    ASSERT_TRUE(second.Ok());
                    // Page 2's planned start, fed back to PageNumberOf, must be numbered 2.
                    EXPECT_EQ(PageNumberOf(width, height, cell, second.plan.start, size).page, 2);
                }
}

TEST(PagerFaults, ExportPagesOfTheLargestFilesAreCountedWithoutOverflow) {
    struct Case {
        std::int64_t fileSize;
        std::optional<std::int64_t> page, offset;
        bool ok;
        std::int64_t start, byteCount;
        const char* why;
    };
    // At cell size 1 the largest file pages by 1,785,600. Its last page, 5,165,418,927,451, starts
    // at 5,165,418,927,450 × 1,785,600 = 9,223,372,036,854,720,000 and holds the 55,806 bytes left
    // up to HugeFile; one page more is refused.
    const Case cases[] = {
        {HugeFile, 2, {}, true, DefaultPaneCells, DefaultPaneCells, "the second page"},
        {HugeFile, 5'165'418'927'451, {}, true, 9'223'372'036'854'720'000, 55'806, "the last page, cut at the end"},
        {HugeFile, 5'165'418'927'452, {}, false, 0, 0, "one page past the last"},
        {HugeFile, std::numeric_limits<std::int64_t>::max(), {}, false, 0, 0, "the largest page number"},
        {HugeFile, {}, HugeFile - 1, true, HugeFile - 1, 1, "the last byte"},
        {HugeFile, {}, HugeFile, false, 0, 0, "an offset at the end"},
        {0, 1, {}, true, 0, 0, "page 1 of an empty file"},
        {0, 2, {}, false, 0, 0, "page 2 of an empty file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const PagePlanResult result = PlanPatternPage(1860, 960, 1, c.fileSize, c.page, c.offset);
        // Refused cases stop after the Ok check, so their start and byteCount fields go unread.
        ASSERT_EQ(result.Ok(), c.ok) << result.error;
        if (!c.ok) continue;
        EXPECT_EQ(result.plan.start, c.start);
        EXPECT_EQ(result.plan.byteCount, c.byteCount);
        EXPECT_EQ(result.plan.pageStep, DefaultPaneCells);
    }
}

}  // namespace
