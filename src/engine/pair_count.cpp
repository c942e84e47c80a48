#include "engine/pair_count.h"

#include <algorithm>
#include <cstring>

namespace {

// Each lane gets at most half of the pairs counted since the last fold.
constexpr std::int64_t FoldPairs = std::int64_t{1} << 31;

}  // namespace

PairCounter::PairCounter() : lanes(2 * PairValues, 0), totals(PairValues, 0) {}

void PairCounter::Add(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    const std::uint8_t* data = bytes.data();
    std::size_t size = bytes.size();
    if (previous >= 0) {
        ++lanes[static_cast<std::size_t>(previous) << 8 | data[0]];
        ++sinceFold;
    }
    previous = data[size - 1];
    while (size > 1) {
        if (sinceFold >= FoldPairs) Fold();
        const auto part = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(size) - 1,
                                                                          FoldPairs - sinceFold));
        std::uint32_t* const even = lanes.data();
        std::uint32_t* const odd = lanes.data() + PairValues;
        std::size_t i = 0;
        for (; i + 2 <= part; i += 2) {
            ++even[static_cast<std::size_t>(data[i]) << 8 | data[i + 1]];
            ++odd[static_cast<std::size_t>(data[i + 1]) << 8 | data[i + 2]];
        }
        if (i < part) ++even[static_cast<std::size_t>(data[i]) << 8 | data[i + 1]];
        sinceFold += static_cast<std::int64_t>(part);
        data += part;
        size -= part;
    }
}

void PairCounter::Fold() {
    for (int p = 0; p < PairValues; ++p)
        totals[static_cast<std::size_t>(p)] += std::int64_t{lanes[static_cast<std::size_t>(p)]} +
                                               lanes[static_cast<std::size_t>(p + PairValues)];
    std::fill(lanes.begin(), lanes.end(), 0u);
    sinceFold = 0;
}

void PairCounter::MoveTo(PairHistogram& counts) {
    Fold();
    counts.resize(PairValues, 0);
    for (int p = 0; p < PairValues; ++p) counts[static_cast<std::size_t>(p)] += totals[static_cast<std::size_t>(p)];
    std::fill(totals.begin(), totals.end(), 0);
    previous = -1;
}
