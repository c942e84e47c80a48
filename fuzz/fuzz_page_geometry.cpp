// The pattern page geometry over arbitrary panes (zero, negative, tiny, huge), file sizes
// up to the largest a file system can report, every cell-size item and page offsets inside
// and outside the file. Rules: no division by zero and no overflow anywhere; the grid never
// needs more pixels than the pane has; a page that does not fit is cut to whole rows of the
// pane and then pages through the file to its last byte; a cell under the mouse always
// names a byte inside the file, on the page shown, under that very pixel; the page label
// counts pages from 1.

#include "fuzz_check.h"
#include "pattern/page_geometry.h"
#include "pattern/pager.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int paneWidth = input.ConsumeIntegralInRange<int>(-100, 100000);
    const int paneHeight = input.ConsumeIntegralInRange<int>(-100, 100000);
    const int item = input.ConsumeIntegralInRange<int>(-1, 13);
    const int cellSize = CellSizeForItem(item, input.PickValueInArray(CellSizes));
    FUZZ_CHECK(cellSize == 0 || std::find(CellSizes.begin(), CellSizes.end(), cellSize) != CellSizes.end());
    // One below the largest off_t, so that the page after the last one still has a number.
    const auto fileSize = input.ConsumeIntegralInRange<std::int64_t>(0, INT64_MAX - 1);
    const auto pageStart = input.ConsumeIntegralInRange<std::int64_t>(0, fileSize);

    const PageLayout layout = ComputePageLayout(paneWidth, paneHeight, cellSize, fileSize, pageStart);
    const std::int64_t width = std::max(paneWidth, 0);
    const std::int64_t height = std::max(paneHeight, 0);
    FUZZ_CHECK(std::find(CellSizes.begin(), CellSizes.end(), layout.cellSize) != CellSizes.end());
    FUZZ_CHECK(cellSize == 0 || layout.cellSize == cellSize);
    FUZZ_CHECK(layout.gridCols >= 0 && layout.gridRows >= 0);
    FUZZ_CHECK(std::int64_t{layout.gridCols} * layout.cellSize <= width);
    FUZZ_CHECK(layout.gridRows <= height / layout.cellSize);  // the rows fit the pane
    if (layout.fits) {
        FUZZ_CHECK(layout.pageBytes == fileSize);
        const std::int64_t measured = cellSize == 0 ? fileSize : fileSize - pageStart;
        FUZZ_CHECK(measured <= std::int64_t{layout.gridCols} * layout.gridRows);
    } else {
        FUZZ_CHECK(layout.gridRows == (layout.gridCols > 0 ? height / layout.cellSize : 0));
        FUZZ_CHECK(layout.pageBytes == std::int64_t{layout.gridCols} * layout.gridRows);
    }

    // Paging by the step of a page that does not fit reaches the last byte, and stops.
    if (!layout.fits && layout.pageBytes > 0) {
        const std::int64_t step = layout.pageBytes;
        const std::int64_t lastPage = (fileSize - 1) / step * step;  // page holding the last byte
        const auto next = NextPageStart(lastPage, step, fileSize);
        FUZZ_CHECK(!next || *next == fileSize);  // at most the extra, empty page
        if (next) FUZZ_CHECK(!NextPageStart(*next, step, fileSize));
        const auto back = PreviousPageStart(pageStart, step);
        FUZZ_CHECK(pageStart == 0 ? !back : (back && *back >= 0 && *back < pageStart));
    }

    const PageNumber number = PageNumberOf(paneWidth, paneHeight, layout.cellSize, pageStart, fileSize);
    FUZZ_CHECK(number.page >= 1 && number.total >= 0);
    // The label counts whole panes; on panes made of whole cells (multiples of 60, as the
    // window's are) that is the paging step.
    if (!layout.fits && layout.pageBytes > 0 && pageStart % layout.pageBytes == 0 &&
        width % layout.cellSize == 0 && height % layout.cellSize == 0) {
        FUZZ_CHECK(number.page == pageStart / layout.pageBytes + 1);
        FUZZ_CHECK(number.total == (fileSize - 1) / layout.pageBytes + 1);
    }

    // The mouse anywhere near the pane.
    const int x = input.ConsumeIntegralInRange<int>(-200, static_cast<int>(std::min<std::int64_t>(width, 200000)) + 200);
    const int y = input.ConsumeIntegralInRange<int>(-200, static_cast<int>(std::min<std::int64_t>(height, 200000)) + 200);
    const auto cell = CellUnderMouse(x, y, layout.cellSize, layout.gridCols, layout.gridRows, pageStart, fileSize);
    if (cell) {
        FUZZ_CHECK(cell->offset >= pageStart && cell->offset < fileSize);
        FUZZ_CHECK(cell->col >= 1 && cell->col <= layout.gridCols);
        FUZZ_CHECK(cell->row >= 1 && cell->row <= layout.gridRows);
        FUZZ_CHECK(cell->offset - pageStart == std::int64_t{cell->row - 1} * layout.gridCols + cell->col - 1);
        if (x >= 0 && y >= 0) {
            FUZZ_CHECK(x / layout.cellSize == cell->col - 1);
            FUZZ_CHECK(y / layout.cellSize == cell->row - 1);
        }
    } else if (x >= 0 && y >= 0 && x < std::int64_t{layout.gridCols} * layout.cellSize &&
               y < layout.gridRows * layout.cellSize) {
        // Inside the grid: only cells past the file's last byte give nothing.
        const std::int64_t k = std::int64_t{y / layout.cellSize} * layout.gridCols + x / layout.cellSize;
        FUZZ_CHECK(k >= fileSize - pageStart);
    }
    return 0;
}
