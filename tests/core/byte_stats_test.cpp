/*
 * Checks ComputeByteStats against histograms worked out by hand. It checks size, entropy in bits,
 * the mode with ties going to the lower value, the count of distinct values, chi-square against an
 * even spread over 256 values, and the mean. An empty histogram must leave the mode, chi-square
 * and mean unset, with an entropy of +0.0.
 */
#include "core/byte_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// Sets the listed values to their counts and leaves every other value at zero.
ByteHistogram Counts(std::initializer_list<std::pair<int, std::int64_t>> entries) {
    ByteHistogram counts{};
    for (const auto& [value, count] : entries) counts[value] = count;
    return counts;
}

ByteHistogram Uniform(std::int64_t each) {
    ByteHistogram counts{};
    counts.fill(each);
    return counts;
}

TEST(ComputeByteStats, WorkedHistograms) {
    struct Case {
        ByteHistogram counts;
        std::int64_t size;
        double entropy;
        int modeValue;
        std::int64_t modeCount;
        int distinct;
        double chiSquare;
        double mean;
        const char* why;
    };
    // For {7:3, 2:3, 9:1}, N = 7. Chi-square is 256 * (sum of squared counts) / N - N, which gives
    // 256 * 19 / 7 - 7, and the mean is (21 + 6 + 9) / 7 = 36/7.
    const Case cases[] = {
        {Counts({{0x41, 1000}}), 1000, 0.0, 0x41, 1000, 1, 255000.0, 65.0,
         "one value: chi-square is N * 256 - N"},
        {Uniform(1), 256, 8.0, 0, 1, 256, 0.0, 127.5, "every value once: 8 bits, the lowest value wins the tie"},
        {Counts({{0, 1}, {255, 1}}), 2, 1.0, 0, 1, 2, 254.0, 127.5, "two values: one bit"},
        {Counts({{7, 3}, {2, 3}, {9, 1}}), 7, 1.4488156357251847, 2, 3, 3, 19.0 * 256.0 / 7.0 - 7.0, 36.0 / 7.0,
         "a tie goes to the lower value"},
        {Uniform(std::int64_t{1} << 33), std::int64_t{1} << 41, 8.0, 0, std::int64_t{1} << 33, 256, 0.0, 127.5,
         "counts beyond 32 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const ByteStats s = ComputeByteStats(c.counts);
        EXPECT_EQ(s.size, c.size);
        EXPECT_NEAR(s.entropy, c.entropy, 1e-12);
        EXPECT_EQ(s.modeValue, c.modeValue);
        EXPECT_EQ(s.modeCount, c.modeCount);
        EXPECT_EQ(s.distinct, c.distinct);
        ASSERT_TRUE(s.chiSquare && s.mean);
        EXPECT_NEAR(*s.chiSquare, c.chiSquare, 1e-9 * std::max(1.0, c.chiSquare));
        EXPECT_DOUBLE_EQ(*s.mean, c.mean);
    }
}

TEST(ComputeByteStats, NoBytesHasNoMeanChiSquareOrMode) {
    const ByteStats s = ComputeByteStats(ByteHistogram{});
    EXPECT_EQ(s.size, 0);
    EXPECT_EQ(s.entropy, 0.0);
    // EXPECT_EQ treats -0.0 as equal to 0.0, so signbit is what checks the sign.
    EXPECT_FALSE(std::signbit(s.entropy));
    EXPECT_FALSE(s.modeValue);
    EXPECT_EQ(s.modeCount, 0);
    EXPECT_EQ(s.distinct, 0);
    EXPECT_FALSE(s.chiSquare);
    EXPECT_FALSE(s.mean);
}

}  // namespace
