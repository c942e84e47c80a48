#pragma once
// The arithmetic the entropy of a block is made of, shared by the file profile and the
// pattern view's sliding window. No GUI.

#include "core/byte_histogram.h"

#include <cstdint>
#include <span>

// n * log2(n), 0 for n <= 0; from a table below NLog2NTableSize, where nearly every
// count of a block or window falls, so no logarithm is taken per value.
constexpr std::int64_t NLog2NTableSize = 4097;
[[nodiscard]] double NLog2N(std::int64_t n);
// The table itself, for loops that know their counts are below NLog2NTableSize.
[[nodiscard]] const double* NLog2NTable();

// The entropy in bits per byte of `total` bytes whose counts give sum(c * log2 c) = `sum`:
// log2(total) - sum / total, never below 0 (rounding leaves a hair below 0 for one value).
[[nodiscard]] double EntropyFromSum(double sum, std::int64_t total);

// Shannon entropy, bits per byte, of `counts` summing to `total`; 0 when total is 0: the one
// computation from 256 counts, for blocks counted whole and for blocks joined from pieces.
[[nodiscard]] double EntropyOfCounts(const ByteHistogram& counts, std::int64_t total);

// Counts blocks one after another and gives their entropy. Small blocks go through four
// lane tables of its own (a table per lane, so a run of one value does not wait on one
// counter), which cost far less to clear than CountBytes's set-up; large ones through
// CountBytes.
class BlockCounter {
public:
    BlockCounter();
    [[nodiscard]] double Entropy(std::span<const std::uint8_t> block);

private:
    alignas(64) std::uint32_t lanes[4][256];
};

// CountBytes takes blocks from this size on.
constexpr std::int64_t LargeBlockBytes = std::int64_t{64} << 10;
