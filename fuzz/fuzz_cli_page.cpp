// The page an export of the pattern shows, for any pane the command line accepts, any cell
// size, any file size and any --page or --offset: a page or offset past the end is refused,
// and an accepted one starts on a byte of the file (or at 0), on a page boundary when given
// as a page, and reads no byte past the end nor more than the page's cells.

#include "cli/cli_args.h"
#include "fuzz_check.h"
#include "pattern/pager.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int width = PaneUnit * input.ConsumeIntegralInRange<int>(1, MaxPaneSide / PaneUnit);
    const int height = PaneUnit * input.ConsumeIntegralInRange<int>(1, MaxPaneSide / PaneUnit);
    const int cellSize = input.ConsumeBool() ? 0 : input.PickValueInArray(CellSizes);
    // Up to a size a file system may report; one below the largest off_t.
    const auto fileSize = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::int64_t>(0, 1 << 24)
                                              : input.ConsumeIntegralInRange<std::int64_t>(0, INT64_MAX - 1);
    std::optional<std::int64_t> page, offset;
    const int mode = input.ConsumeIntegralInRange<int>(0, 2);
    if (mode == 1) page = input.ConsumeIntegralInRange<std::int64_t>(1, INT64_MAX);
    if (mode == 2) offset = input.ConsumeIntegralInRange<std::int64_t>(0, INT64_MAX);

    const PagePlanResult result = PlanPatternPage(width, height, cellSize, fileSize, page, offset);
    if (!result.Ok()) {
        FUZZ_CHECK(page || offset);
        return 0;
    }
    const PagePlan& plan = result.plan;
    FUZZ_CHECK(plan.start == 0 || plan.start < fileSize);
    FUZZ_CHECK(plan.byteCount >= 0 && plan.byteCount <= fileSize - plan.start);
    FUZZ_CHECK(plan.byteCount <= std::int64_t{plan.layout.gridCols} * plan.layout.gridRows);
    FUZZ_CHECK(std::int64_t{plan.layout.gridCols} * plan.layout.cellSize <= width);
    FUZZ_CHECK(plan.layout.gridRows <= height / plan.layout.cellSize);
    FUZZ_CHECK(plan.pageStep > 0 && plan.pageCount >= 0);
    if (page) FUZZ_CHECK(plan.start % plan.pageStep == 0 && plan.start / plan.pageStep == *page - 1);
    if (offset) FUZZ_CHECK(plan.start == *offset);
    if (!page && !offset) FUZZ_CHECK(plan.start == 0);
    return 0;
}
