/*
 * Finds the bytes one exported pattern page covers. The page step comes from the layout at offset
 * 0, so the numbering does not depend on the page asked for. A page or offset is checked against
 * the file size, and the layout at the chosen start gives the bytes painted.
 */
#include "cli/cli_page.h"

#include <algorithm>

PagePlanResult PlanPatternPage(int paneWidth, int paneHeight, int cellSize, std::int64_t fileSize,
                               std::optional<std::int64_t> page, std::optional<std::int64_t> offset) {
    PagePlanResult result;
    PagePlan& plan = result.plan;
    // If the layout uses cells of 4, a 640×480 pane steps 160 × 120 = 19200 bytes, and a
    // 40000-byte file fills 3 pages.
    const int usedCell = std::max(1, ComputePageLayout(paneWidth, paneHeight, cellSize, fileSize, 0).cellSize);
    plan.pageStep = std::int64_t{paneWidth / usedCell} * (paneHeight / usedCell);
    // Rounded up without adding first: the sum would overflow for the largest sizes a
    // network or FUSE file system may report.
    plan.pageCount = plan.pageStep > 0 ? fileSize / plan.pageStep + (fileSize % plan.pageStep != 0 ? 1 : 0) : 0;

    if (page) {
        const std::int64_t lastPage = std::max<std::int64_t>(1, plan.pageCount);
        if (*page < 1 || *page > lastPage) {
            result.error = "page " + std::to_string(*page) + " does not exist: the file fills " +
                           std::to_string(plan.pageCount) + (plan.pageCount == 1 ? " page" : " pages") +
                           " of " + std::to_string(plan.pageStep) + " bytes";
            return result;
        }
        plan.start = (*page - 1) * plan.pageStep;  // below fileSize, so no overflow
    } else if (offset) {
        if (*offset < 0 || (*offset >= fileSize && *offset != 0)) {
            result.error = "offset " + std::to_string(*offset) + " lies past the last byte (the file holds " +
                           std::to_string(fileSize) + " bytes)";
            return result;
        }
        plan.start = *offset;
    }

    plan.layout = ComputePageLayout(paneWidth, paneHeight, cellSize, fileSize, plan.start);
    const std::int64_t cells = std::int64_t{plan.layout.gridCols} * plan.layout.gridRows;
    // The last page paints only the bytes left, which can be fewer than its cells.
    plan.byteCount = std::clamp<std::int64_t>(fileSize - plan.start, 0, cells);
    return result;
}
