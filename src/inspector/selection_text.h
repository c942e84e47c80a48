#pragma once
// The summary figures of a selection. No GUI.

#include "core/byte_histogram.h"
#include "core/byte_stats.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// What the inspector tells of a selection, from its counts alone.
struct SelectionSummary {
    ByteStats stats;
    std::array<double, 5> classShares{};                   // by ByteClass, 0 to 1; all 0 for no bytes
    std::vector<std::pair<int, std::int64_t>> topValues;   // up to five (value, count), most frequent first
};
[[nodiscard]] SelectionSummary SummariseCounts(const ByteHistogram& counts);
