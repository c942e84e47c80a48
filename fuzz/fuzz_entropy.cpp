// The entropy of blocks and of the pattern view's sliding window over arbitrary bytes: the
// blocks tile the bytes with entropies from 0 to 8 that a fresh count gives, and every
// cell's window level, slid or not, is the level of its window counted afresh, whatever
// part of the file the context holds.

#include "fuzz_check.h"
#include "engine/entropy_profile.h"
#include "viewkit/cell_colours.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

void CheckBlocks(const std::vector<std::uint8_t>& bytes, std::int64_t blockSize) {
    const std::vector<BlockEntropy> blocks = ProfileBytes(bytes, blockSize);
    std::int64_t next = 0;
    for (const BlockEntropy& block : blocks) {
        FUZZ_CHECK(block.offset == next);
        FUZZ_CHECK(block.size > 0 && block.size <= blockSize);
        next += block.size;
        ByteHistogram counts{};
        for (std::int64_t i = block.offset; i < next; ++i) ++counts[bytes[static_cast<std::size_t>(i)]];
        FUZZ_CHECK(block.entropy >= 0.0 && block.entropy <= 8.0);
        FUZZ_CHECK(std::fabs(block.entropy - EntropyOfCounts(counts, block.size)) < 1e-9);
    }
    FUZZ_CHECK(next == static_cast<std::int64_t>(bytes.size()));
}

void CheckWindows(const std::vector<std::uint8_t>& bytes, std::int64_t pageStart, std::int64_t pageBytes,
                  std::int64_t haveFrom, std::int64_t haveTo) {
    const auto fileSize = static_cast<std::int64_t>(bytes.size());
    const EntropyContext context{std::span(bytes).subspan(static_cast<std::size_t>(haveFrom),
                                                          static_cast<std::size_t>(haveTo - haveFrom)),
                                 haveFrom, fileSize};
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(pageBytes));
    WindowEntropyLevels(context, pageStart, levels);
    for (std::int64_t i = 0; i < pageBytes; ++i) {
        const std::int64_t offset = pageStart + i;
        const std::int64_t start = std::clamp<std::int64_t>(offset - EntropyWindow / 2, 0,
                                                            std::max<std::int64_t>(0, fileSize - EntropyWindow));
        const std::int64_t from = std::clamp(start, haveFrom, haveTo);
        const std::int64_t to = std::clamp(std::min(start + EntropyWindow, fileSize), from, haveTo);
        ByteHistogram counts{};
        for (std::int64_t k = from; k < to; ++k) ++counts[bytes[static_cast<std::size_t>(k)]];
        const double bits = WindowEntropyAt(context, offset);
        FUZZ_CHECK(std::fabs(bits - EntropyOfCounts(counts, to - from)) < 1e-9);
        // The scale is calibrated to the bytes the window holds.
        FUZZ_CHECK(levels[static_cast<std::size_t>(i)] == EntropyLevel(bits, to - from));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::int64_t blockSize = input.ConsumeIntegralInRange<std::int64_t>(MinEntropyBlock, 5000);
    const auto pageStart = input.ConsumeIntegral<std::uint16_t>();
    const auto pageBytes = input.ConsumeIntegral<std::uint16_t>();
    const auto cutFront = input.ConsumeIntegral<std::uint16_t>();
    const auto cutBack = input.ConsumeIntegral<std::uint16_t>();
    const bool shortContext = input.ConsumeBool();
    const std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();
    CheckBlocks(bytes, blockSize);

    const auto fileSize = static_cast<std::int64_t>(bytes.size());
    if (fileSize == 0) return 0;
    // A page inside the file, and the context it asks for or, as after a short read, less.
    const std::int64_t start = pageStart % fileSize;
    const std::int64_t length = std::min<std::int64_t>(pageBytes % 4096, fileSize - start);
    std::int64_t from = EntropyContextStart(start), to = EntropyContextEnd(start + length, fileSize);
    if (shortContext) {
        from = std::min(to, from + cutFront % 512);
        to = std::max(from, to - cutBack % 512);
    }
    CheckWindows(bytes, start, length, from, to);
    return 0;
}
