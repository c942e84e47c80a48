// The summary of a selection's counts.

#include "inspector/selection_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SummariseCounts, ClassSharesAndTheMostFrequentValues) {
    ByteHistogram counts{};
    counts[0x00] = 50;
    counts['A'] = 30;
    counts[0x01] = 10;
    counts[0xFF] = 5;
    counts[0x80] = 5;
    counts['B'] = 5;  // ties with FFh and 80h: the lower values come first
    const SelectionSummary summary = SummariseCounts(counts);
    EXPECT_EQ(summary.stats.size, 105);
    EXPECT_NEAR(summary.classShares[0], 50.0 / 105, 1e-12);  // zero
    EXPECT_NEAR(summary.classShares[1], 5.0 / 105, 1e-12);   // ones
    EXPECT_NEAR(summary.classShares[2], 35.0 / 105, 1e-12);  // text
    EXPECT_NEAR(summary.classShares[3], 10.0 / 105, 1e-12);  // control
    EXPECT_NEAR(summary.classShares[4], 5.0 / 105, 1e-12);   // high
    const std::vector<std::pair<int, std::int64_t>> top = {{0x00, 50}, {'A', 30}, {0x01, 10}, {'B', 5}, {0x80, 5}};
    EXPECT_EQ(summary.topValues, top);
    const SelectionSummary none = SummariseCounts(ByteHistogram{});
    EXPECT_TRUE(none.topValues.empty());
    for (const double share : none.classShares) EXPECT_EQ(share, 0.0);
}

}  // namespace
