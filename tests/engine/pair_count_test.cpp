// Byte pairs counted exactly: against a plain count, across pieces, and at the ends.

#include "engine/pair_count.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

PairHistogram Plain(const std::vector<std::uint8_t>& bytes) {
    PairHistogram counts(PairValues, 0);
    for (std::size_t i = 1; i < bytes.size(); ++i) ++counts[static_cast<std::size_t>(bytes[i - 1]) << 8 | bytes[i]];
    return counts;
}

TEST(PairCounter, AgreesWithAPlainCountWhateverThePieces) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(10'007);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random() % 7 * 40);  // few values, many repeats
    const PairHistogram expected = Plain(bytes);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4096}, bytes.size()}) {
        SCOPED_TRACE(piece);
        PairCounter counter;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            counter.Add(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
        PairHistogram counts;
        counter.MoveTo(counts);
        EXPECT_EQ(counts, expected);
    }
}

TEST(PairCounter, ShortRunsAndStartingAgain) {
    PairCounter counter;
    PairHistogram counts;
    counter.MoveTo(counts);
    EXPECT_EQ(counts, PairHistogram(PairValues, 0));  // no bytes: no pairs
    const std::vector<std::uint8_t> one = {0x4D};
    counter.Add(one);
    counter.MoveTo(counts);
    EXPECT_EQ(counts, PairHistogram(PairValues, 0));  // one byte: no pair
    const std::vector<std::uint8_t> mz = {0x4D, 0x5A};
    counter.Add(one);
    counter.MoveTo(counts);  // starts again: the 4Dh above is no first byte of a pair
    counter.Add(std::span(mz).subspan(1));
    PairHistogram after;
    counter.MoveTo(after);
    EXPECT_EQ(after[0x4D5A], 0);
    counter.Add(mz);
    counter.MoveTo(after);
    EXPECT_EQ(after[0x4D5A], 1);
}

}  // namespace
