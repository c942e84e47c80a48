// The headless export's page plan at the edges: a file system (a network or FUSE mount)
// may report any size up to the largest off_t, and --page or --offset may name anything.
// Pages are counted without overflow, so the last page of even the largest file exists and
// the one after it is refused.

#include "cli/cli_page.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr std::int64_t Huge = std::numeric_limits<std::int64_t>::max() - 1;
constexpr std::int64_t PageCells = 1860 * 960;  // 1 x 1 cells on the default pane

TEST(CliFaults, PagesOfTheLargestFilesAreCountedWithoutOverflow) {
    struct Case {
        std::int64_t fileSize;
        std::optional<std::int64_t> page, offset;
        bool ok;
        std::int64_t start, byteCount;
        const char* why;
    };
    const Case cases[] = {
        {Huge, 2, {}, true, PageCells, PageCells, "the second page"},
        {Huge, 5'165'418'927'451, {}, true, 9'223'372'036'854'720'000, 55'806, "the last page, cut at the end"},
        {Huge, 5'165'418'927'452, {}, false, 0, 0, "one page past the last"},
        {Huge, std::numeric_limits<std::int64_t>::max(), {}, false, 0, 0, "the largest page number"},
        {Huge, {}, Huge - 1, true, Huge - 1, 1, "the last byte"},
        {Huge, {}, Huge, false, 0, 0, "an offset at the end"},
        {0, 1, {}, true, 0, 0, "page 1 of an empty file"},
        {0, 2, {}, false, 0, 0, "page 2 of an empty file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const PagePlanResult result = PlanPatternPage(1860, 960, 1, c.fileSize, c.page, c.offset);
        ASSERT_EQ(result.Ok(), c.ok) << result.error;
        if (!c.ok) continue;
        EXPECT_EQ(result.plan.start, c.start);
        EXPECT_EQ(result.plan.byteCount, c.byteCount);
        EXPECT_EQ(result.plan.pageStep, PageCells);
    }
}

}  // namespace
