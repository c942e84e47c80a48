/*
 * Turns a histogram of byte values into the selection's figures: the byte statistics, the share of
 * each byte class and up to five most frequent values.
 */
#include "inspector/selection_text.h"

#include "engine/byte_class.h"

#include <algorithm>

SelectionSummary SummariseCounts(const ByteHistogram& counts) {
    SelectionSummary summary;
    summary.stats = ComputeByteStats(counts);
    // With no bytes counted, every share stays 0 instead of being divided by zero.
    if (summary.stats.size > 0) {
        for (int v = 0; v < 256; ++v)
            summary.classShares[static_cast<std::size_t>(ClassOf(static_cast<std::uint8_t>(v)))] +=
                static_cast<double>(counts[static_cast<std::size_t>(v)]);
        for (double& share : summary.classShares) share /= static_cast<double>(summary.stats.size);
    }
    // Only values that occur are listed, so a short selection may give fewer than five.
    for (int v = 0; v < 256; ++v)
        if (counts[static_cast<std::size_t>(v)] > 0) summary.topValues.emplace_back(v, counts[static_cast<std::size_t>(v)]);
    // Most frequent first; the lower value first on a tie, as the mode is chosen.
    std::stable_sort(summary.topValues.begin(), summary.topValues.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    // For example, 200 distinct values are cut to the five most frequent.
    if (summary.topValues.size() > 5) summary.topValues.resize(5);
    return summary;
}
