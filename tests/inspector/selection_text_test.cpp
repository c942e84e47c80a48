// The selection as clipboard text and its summary.

#include "inspector/selection_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SelectionText, HexAndCArray) {
    const std::vector<std::uint8_t> elf = {0x7F, 0x45, 0x4C, 0x46};
    EXPECT_EQ(HexText(elf), "7F 45 4C 46");
    EXPECT_EQ(HexText({}), "");
    std::vector<std::uint8_t> seventeen(17, 0xAB);
    EXPECT_EQ(HexText(seventeen), std::string("AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB\nAB"));
    EXPECT_EQ(CArrayText(elf, "data"), "unsigned char data[4] = {\n    0x7F, 0x45, 0x4C, 0x46\n};\n");
    const std::vector<std::uint8_t> thirteen(13, 0x00);
    EXPECT_EQ(CArrayText(thirteen, "z"),
              "unsigned char z[13] = {\n    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,\n"
              "    0x00\n};\n");
    EXPECT_EQ(CArrayText({}, "none"), "unsigned char none[0] = {\n};\n");
}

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
