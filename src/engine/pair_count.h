#pragma once
// Counting byte pairs: for every byte but the last, the pair of it and the byte that
// follows it, 65,536 counters. No GUI; the byte-pairs view and --digram read them.

#include <cstdint>
#include <span>
#include <vector>

constexpr int PairValues = 65536;

// counts[first * 256 + second]
using PairHistogram = std::vector<std::int64_t>;

// Counts the pairs of a run of bytes given a piece at a time: the pair across two pieces
// counts once, as if the bytes had come in one piece.
class PairCounter {
public:
    PairCounter();
    void Add(std::span<const std::uint8_t> bytes);
    // Adds the pairs counted so far to `counts` (sized PairValues) and starts again, with
    // no byte before the next piece.
    void MoveTo(PairHistogram& counts);

private:
    void Fold();

    // Two tables, for pairs starting at even and at odd positions, so that a run of one
    // pair does not wait on one counter; 32-bit, folded into 64-bit totals before they wrap.
    std::vector<std::uint32_t> lanes;
    PairHistogram totals;
    std::int64_t sinceFold = 0;
    int previous = -1;  // the last byte of the previous piece; -1 for none
};
