#pragma once
// The byte counts of a range of a file, for the statistics of a selection: read in pieces,
// so a selection of many GiB holds no more memory than one piece. No GUI; it runs on the
// background runner.

#include "core/byte_histogram.h"
#include "core/byte_range.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

struct RangeCountControl {
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> done{0};  // bytes counted so far
};

constexpr std::int64_t RangeCountPiece = std::int64_t{1} << 20;

// The counts of `range` of `path`; none when the file cannot be opened or read to the
// range's end (it shrank), or when cancelled.
[[nodiscard]] std::optional<ByteHistogram> CountRange(const std::string& path, ByteRange range,
                                                      RangeCountControl& control);
