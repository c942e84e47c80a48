// The byte count over arbitrary bytes: the counts sum to the number of bytes, counting in
// pieces at arbitrary (unaligned) cuts gives what counting in one go and a naive loop give,
// and the exclusions and the maximum keep their rules.

#include "fuzz_check.h"
#include "engine/byte_count.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const Exclusions excluded{input.ConsumeBool(), input.ConsumeBool(), input.ConsumeBool(), input.ConsumeBool()};
    std::vector<std::size_t> cuts(input.ConsumeIntegralInRange<int>(0, 6));
    for (std::size_t& cut : cuts) cut = input.ConsumeIntegral<std::uint16_t>();
    const std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();

    ByteHistogram naive{};
    for (const std::uint8_t b : bytes) ++naive[b];

    ByteHistogram whole{};
    CountBytes(bytes, whole);
    FUZZ_CHECK(whole == naive);
    FUZZ_CHECK(std::accumulate(whole.begin(), whole.end(), std::int64_t{0}) ==
               static_cast<std::int64_t>(bytes.size()));

    // Pieces add up into one table, as the chunked file count does.
    for (std::size_t& cut : cuts) cut = bytes.empty() ? 0 : cut % (bytes.size() + 1);
    cuts.push_back(0);
    cuts.push_back(bytes.size());
    std::sort(cuts.begin(), cuts.end());
    ByteHistogram pieces{};
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        CountBytes(std::span(bytes).subspan(cuts[i], cuts[i + 1] - cuts[i]), pieces);
    FUZZ_CHECK(pieces == naive);

    ByteHistogram kept = whole;
    ApplyExclusions(kept, excluded);
    for (int v = 0; v < 256; ++v) {
        const bool off = (v == 0x00 && excluded.no00) || (v == 0x01 && excluded.no01) ||
                         (v == 0x80 && excluded.no80) || (v == 0xFF && excluded.noFF);
        FUZZ_CHECK(kept[v] == (off ? 0 : whole[v]));
    }

    const std::int64_t maxCount = MaxCountOf(kept);
    FUZZ_CHECK(maxCount == std::max<std::int64_t>(0, *std::max_element(kept.begin(), kept.end())));
    return 0;
}
