#pragma once
// Which bytes of a file one exported pattern page shows. No GUI, no file access.
//
// Pages are numbered the way the pattern window pages: page N starts (N − 1) × PageStep
// bytes in, PageStep being the cells of the whole pane at the cell size in use; with
// "auto" that size is the one the auto rule picks for the whole file (from offset 0).
// An offset starts the page at that byte instead. The layout for the start found is then
// the pattern window's own, so the picture is the one the window would draw there.

#include "pattern/page_geometry.h"

#include <cstdint>
#include <optional>
#include <string>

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
