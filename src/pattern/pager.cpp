/*
 * Works out where pattern pages start, end and are numbered, given a page step in bytes. Each
 * navigation helper returns nothing when there is no page to go to or when it would not move.
 * Pager passes its stored step to them. PlanPatternPage derives the step from the pane and cell
 * size, checks a requested page number or offset, then lays out the page from its start and counts
 * the bytes it holds.
 */
#include "pattern/pager.h"

#include <algorithm>

std::optional<std::int64_t> NextPageStart(std::int64_t pageStart, std::int64_t pageStep, std::int64_t fileSize) {
    // With a 250-byte file and a step of 100, start 100 gives 200, while start 200 gives nothing,
    // since 100 exceeds the 50 bytes left.
    if (pageStep <= fileSize - pageStart) return pageStart + pageStep;  // no sum that could overflow
    return std::nullopt;
}

std::optional<std::int64_t> PreviousPageStart(std::int64_t pageStart, std::int64_t pageStep) {
    if (pageStart == 0) return std::nullopt;
    // A start off the step grid clamps to 0: start 30 with step 100 goes to 0.
    return std::max<std::int64_t>(pageStart - pageStep, 0);
}

std::optional<std::int64_t> LastPageStart(std::int64_t fileSize, std::int64_t pageStep) {
    if (pageStep <= 0 || fileSize <= 0) return std::nullopt;
    const std::int64_t lastByte = fileSize - 1;
    // This is the page holding the last byte: a 250-byte file with step 100 gives 249 − 49 = 200,
    // and a 200-byte one gives 100, not an empty page at 200.
    return lastByte - lastByte % pageStep;
}

std::int64_t PageHolding(std::int64_t offset, std::int64_t pageStep) {
    if (pageStep <= 0 || offset <= 0) return 0;
    return offset - offset % pageStep;
}

std::int64_t PageEnd(std::int64_t pageStart, std::int64_t pageBytes, std::int64_t fileSize) {
    // Compared as what is left of the file: for a page that fits, pageBytes is the whole
    // file, and the sum would overflow for the largest sizes a file system may report.
    return pageBytes >= fileSize - pageStart ? fileSize : pageStart + pageBytes;
}

std::int64_t PagesOf(std::int64_t bytes, std::int64_t perPage) {
    if (perPage <= 0) return 0;
    return CeilDiv(std::max<std::int64_t>(bytes, 0), perPage);
}

PageNumber PageNumberOf(int paneWidth, int paneHeight, int cellSize, std::int64_t pageStart, std::int64_t fileSize) {
    if (cellSize <= 0 || paneWidth <= 0 || paneHeight <= 0) return {};
    // (W / cell) × (H / cell) in real numbers, rounded up: exact in integers as W·H / cell².
    const std::int64_t perPage = CeilDiv(std::int64_t{paneWidth} * paneHeight, std::int64_t{cellSize} * cellSize);
    PageNumber number;
    // A start part-way into a page rounds up: start 5 with 12 per page counts as page 2.
    number.page = CeilDiv(std::max<std::int64_t>(pageStart, 0), perPage) + 1;
    number.total = PagesOf(fileSize, perPage);
    return number;
}

std::optional<std::int64_t> Pager::Next(std::int64_t from, std::int64_t fileSize) const {
    return NextPageStart(from, step, fileSize);
}

std::optional<std::int64_t> Pager::Previous(std::int64_t from) const { return PreviousPageStart(from, step); }

std::optional<std::int64_t> Pager::First(std::int64_t from) const {
    if (from == 0) return std::nullopt;
    return 0;
}

std::optional<std::int64_t> Pager::Last(std::int64_t from, std::int64_t fileSize) const {
    const std::optional<std::int64_t> last = LastPageStart(fileSize, step);
    if (!last || *last == from) return std::nullopt;
    return last;
}

std::int64_t Pager::Holding(std::int64_t offset) const { return PageHolding(offset, step); }

PagePlanResult PlanPatternPage(int paneWidth, int paneHeight, int cellSize, std::int64_t fileSize,
                               std::optional<std::int64_t> page, std::optional<std::int64_t> offset) {
    PagePlanResult result;
    PagePlan& plan = result.plan;
    // This is measured from offset 0, so auto picks its size from the whole file; the floor of 1
    // guards the divisions below.
    const int usedCell = std::max(1, ComputePageLayout(paneWidth, paneHeight, cellSize, fileSize, 0).cellSize);
    plan.pageStep = std::int64_t{paneWidth / usedCell} * (paneHeight / usedCell);
    plan.pageCount = PagesOf(fileSize, plan.pageStep);

    if (page) {
        // The floor of 1 means page 1 of an empty file is accepted and starts at 0.
        const std::int64_t lastPage = std::max<std::int64_t>(1, plan.pageCount);
        if (*page < 1 || *page > lastPage) {
            result.error = "page " + std::to_string(*page) + " does not exist: the file fills " +
                           std::to_string(plan.pageCount) + (plan.pageCount == 1 ? " page" : " pages") +
                           " of " + std::to_string(plan.pageStep) + " bytes";
            return result;
        }
        plan.start = (*page - 1) * plan.pageStep;  // below fileSize, so no overflow
    } else if (offset) {
        // Offset 0 is accepted even for an empty file.
        if (*offset < 0 || (*offset >= fileSize && *offset != 0)) {
            result.error = "offset " + std::to_string(*offset) + " lies past the last byte (the file holds " +
                           std::to_string(fileSize) + " bytes)";
            return result;
        }
        plan.start = *offset;
    }

    plan.layout = ComputePageLayout(paneWidth, paneHeight, cellSize, fileSize, plan.start);
    const std::int64_t cells = std::int64_t{plan.layout.gridCols} * plan.layout.gridRows;
    plan.byteCount = std::clamp<std::int64_t>(fileSize - plan.start, 0, cells);
    return result;
}
