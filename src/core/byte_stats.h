#pragma once
// Summary figures of a byte histogram, the ones analysts compare files by. No GUI; a
// pure function of the 256 counts, so it needs no second pass over the file.

#include "core/byte_histogram.h"

#include <cstdint>
#include <optional>

struct ByteStats {
    std::int64_t size = 0;             // bytes the figures describe: the sum of the counts
    double entropy = 0.0;              // Shannon entropy in bits per byte, 0 for no bytes
    std::optional<int> modeValue;      // most frequent value (the lowest on a tie); none for no bytes
    std::int64_t modeCount = 0;
    int distinct = 0;                  // values that occur at least once
    std::optional<double> chiSquare;   // against a uniform spread over 256 values; none for no bytes
    std::optional<double> mean;        // arithmetic mean of the byte values; none for no bytes
};

// The figures of `counts`; an excluded value (count 0) is simply absent.
[[nodiscard]] ByteStats ComputeByteStats(const ByteHistogram& counts);
