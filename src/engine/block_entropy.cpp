#include "engine/block_entropy.h"

#include "engine/byte_count.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

std::array<double, NLog2NTableSize> MakeTable() {
    std::array<double, NLog2NTableSize> table{};
    for (std::size_t n = 2; n < table.size(); ++n) table[n] = static_cast<double>(n) * std::log2(static_cast<double>(n));
    return table;
}

const std::array<double, NLog2NTableSize> Table = MakeTable();

// Up to this size a block's values are summed by walking its bytes; beyond it, all 256.
constexpr std::int64_t SumByBytes = 512;
static_assert(SumByBytes < NLog2NTableSize);

}  // namespace

const double* NLog2NTable() { return Table.data(); }

double NLog2N(std::int64_t n) {
    if (n < NLog2NTableSize) return n <= 0 ? 0.0 : Table[static_cast<std::size_t>(n)];
    const double x = static_cast<double>(n);
    return x * std::log2(x);
}

double EntropyFromSum(double sum, std::int64_t total) {
    if (total <= 0) return 0.0;
    const double t = static_cast<double>(total);
    const double entropy = std::log2(t) - sum / t;
    return entropy > 0.0 ? entropy : 0.0;
}

double EntropyOfCounts(const ByteHistogram& counts, std::int64_t total) {
    if (total <= 0) return 0.0;
    double sum = 0.0;
    for (const std::int64_t count : counts) sum += NLog2N(count);
    return EntropyFromSum(sum, total);
}

BlockCounter::BlockCounter() { std::memset(lanes, 0, sizeof lanes); }

double BlockCounter::Entropy(std::span<const std::uint8_t> block) {
    const auto size = static_cast<std::int64_t>(block.size());
    if (size >= LargeBlockBytes) {
        ByteHistogram counts{};
        CountBytes(block, counts);
        return EntropyOfCounts(counts, size);
    }
    const std::uint8_t* const data = block.data();
    std::size_t i = 0;
    for (; i + 4 <= block.size(); i += 4) {
        ++lanes[0][data[i]];
        ++lanes[1][data[i + 1]];
        ++lanes[2][data[i + 2]];
        ++lanes[3][data[i + 3]];
    }
    for (; i < block.size(); ++i) ++lanes[0][data[i]];
    // Four sums, so the additions do not wait on each other. Every count is below
    // LargeBlockBytes, but may pass the table's end.
    double sums[4] = {};
    if (size <= SumByBytes) {
        // Only the values the block holds: a count is cleared when first met, so the value's
        // later bytes add the table's 0. No branch, which random bytes would mispredict.
        for (i = 0; i < block.size(); ++i) {
            const std::uint8_t v = data[i];
            sums[i & 3] += Table[lanes[0][v] + lanes[1][v] + lanes[2][v] + lanes[3][v]];
            lanes[0][v] = lanes[1][v] = lanes[2][v] = lanes[3][v] = 0;
        }
    } else {
        for (int v = 0; v < 256; ++v)
            sums[v & 3] += NLog2N(std::int64_t{lanes[0][v]} + lanes[1][v] + lanes[2][v] + lanes[3][v]);
        std::memset(lanes, 0, sizeof lanes);
    }
    return EntropyFromSum((sums[0] + sums[1]) + (sums[2] + sums[3]), size);
}
