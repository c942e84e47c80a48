/*
 * Computes the summary figures in two passes over the 256 counts. The first pass totals the
 * counts, the weighted sum, the distinct values and the mode. The second computes entropy, and
 * chi-square against an expected total/256 per value.
 */
#include "core/byte_stats.h"

#include <cmath>

ByteStats ComputeByteStats(const ByteHistogram& counts) {
    ByteStats stats;
    long double weighted = 0.0L;
    for (int value = 0; value < 256; ++value) {
        const std::int64_t count = counts[value];
        stats.size += count;
        weighted += static_cast<long double>(count) * value;
        if (count > 0) ++stats.distinct;
        // Strictly greater, so on a tie the lower value, seen first, stays the mode.
        if (count > stats.modeCount) {
            stats.modeCount = count;
            stats.modeValue = value;
        }
    }
    // With no bytes it returns before any division, leaving the optional figures empty and entropy
    // at 0.
    if (stats.size == 0) return stats;

    // Long double keeps the sums exact well past 2^53 bytes; the results are rounded once.
    const long double total = static_cast<long double>(stats.size);
    const long double expected = total / 256.0L;
    long double entropy = 0.0L;
    long double chiSquare = 0.0L;
    for (const std::int64_t count : counts) {
        const long double c = static_cast<long double>(count);
        if (count > 0) {
            const long double p = c / total;
            entropy -= p * std::log2(p);
        }
        // Zero counts still add to chi-square. Example: 512 bytes all 0 give an expected count of
        // 2, so 510²/2 + 255·2 = 130560.
        chiSquare += (c - expected) * (c - expected) / expected;
    }
    stats.entropy = static_cast<double>(entropy);
    stats.chiSquare = static_cast<double>(chiSquare);
    stats.mean = static_cast<double>(weighted / total);
    return stats;
}
