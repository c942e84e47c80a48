#pragma once
// The paging rules of the pattern view and of its export: where pages start and end, which
// page holds an offset, how pages are numbered and counted, the Pager the window moves with,
// and the page an export shows. No GUI: the window and the command line ask, then lay out
// and draw that page (pattern/page_geometry.h).

#include "pattern/page_geometry.h"

#include <cstdint>
#include <optional>
#include <string>

// Where the next page starts, or nothing when it would start past the end of the file. A
// page starting exactly at the end is allowed: a file that is a whole number of pages long
// gets one extra, empty page.
[[nodiscard]] std::optional<std::int64_t> NextPageStart(std::int64_t pageStart, std::int64_t pageStep,
                                                        std::int64_t fileSize);

// Where the previous page starts (never below 0), or nothing when already at offset 0.
[[nodiscard]] std::optional<std::int64_t> PreviousPageStart(std::int64_t pageStart, std::int64_t pageStep);

// Where the page holding the file's last byte starts: the largest multiple of `pageStep`
// below `fileSize`. Nothing without paging (`pageStep` ≤ 0) or without bytes.
[[nodiscard]] std::optional<std::int64_t> LastPageStart(std::int64_t fileSize, std::int64_t pageStep);

// Where the page holding `offset` (≥ 0) starts: `offset` rounded down to a multiple of
// `pageStep`, or 0 without paging.
[[nodiscard]] std::int64_t PageHolding(std::int64_t offset, std::int64_t pageStep);

// The page's planned end: page start + page bytes, but not past the end of the file.
[[nodiscard]] std::int64_t PageEnd(std::int64_t pageStart, std::int64_t pageBytes, std::int64_t fileSize);

// The pages of `perPage` bytes that `bytes` fill, the last one possibly short: the one page
// count of the label and the export. 0 without bytes or without pages (`perPage` ≤ 0).
[[nodiscard]] std::int64_t PagesOf(std::int64_t bytes, std::int64_t perPage);

// The page label's numbers: the 1-based page that starts at `pageStart` and the page count,
// both measured in panes of the whole pane's cells (not the grid's): (W / cell) × (H / cell)
// in real numbers, rounded up. A pane with room for no cell gives page 1 of 0.
struct PageNumber {
    std::int64_t page = 1;
    std::int64_t total = 0;
};
[[nodiscard]] PageNumber PageNumberOf(int paneWidth, int paneHeight, int cellSize, std::int64_t pageStart,
                                      std::int64_t fileSize);

// The pattern window's pager: the step it pages by, and where each move lands.
class Pager {
public:
    // Takes the step from a build's layout: a page that does not fit the pane pages by its
    // cells; one that fits keeps the step of the last one that did not (0 before any), so
    // with a step of 0 "next" redraws the page it is on.
    void Follow(const PageLayout& layout) {
        if (!layout.fits) step = layout.pageBytes;
    }
    [[nodiscard]] std::int64_t Step() const { return step; }

    // The page after the one at `from`; nothing when it would start past the file's end.
    // A page starting exactly at the end is allowed: a file that is a whole number of
    // pages long gets one extra, empty page.
    [[nodiscard]] std::optional<std::int64_t> Next(std::int64_t from, std::int64_t fileSize) const;
    // The page before the one at `from` (never before offset 0); nothing at offset 0.
    [[nodiscard]] std::optional<std::int64_t> Previous(std::int64_t from) const;
    // The first page; nothing when `from` is already there.
    [[nodiscard]] std::optional<std::int64_t> First(std::int64_t from) const;
    // The page that holds the file's last byte; nothing without paging or bytes, or when
    // `from` is already there.
    [[nodiscard]] std::optional<std::int64_t> Last(std::int64_t from, std::int64_t fileSize) const;
    // The page that holds `offset` (>= 0); 0 without paging.
    [[nodiscard]] std::int64_t Holding(std::int64_t offset) const;

private:
    std::int64_t step = 0;
};

// The page an export of the pattern shows. Pages are numbered the way the pattern window
// pages: page N starts (N − 1) × pageStep bytes in, pageStep being the cells of the whole
// pane at the cell size in use; with "auto" that size is the one the auto rule picks for the
// whole file (from offset 0). An offset starts the page at that byte instead. The layout
// for the start found is then the window's own, so the picture is the one the window would
// draw there.
struct PagePlan {
    std::int64_t start = 0;       // offset of the page's first byte
    std::int64_t byteCount = 0;   // bytes to read from `start` (the cells the page paints)
    std::int64_t pageStep = 0;    // cells of the pane at the cell size in use
    std::int64_t pageCount = 0;   // pages the file fills at that step (0 for an empty file)
    PageLayout layout;
};

struct PagePlanResult {
    PagePlan plan;
    std::string error;  // set when the page or offset lies past the file's end
    [[nodiscard]] bool Ok() const { return error.empty(); }
};

// `cellSize` 0 = auto. Without page and offset the page is the first. Page 1 and offset 0
// always exist, even for an empty file; any other page or offset must start on a byte.
[[nodiscard]] PagePlanResult PlanPatternPage(int paneWidth, int paneHeight, int cellSize, std::int64_t fileSize,
                                             std::optional<std::int64_t> page, std::optional<std::int64_t> offset);
