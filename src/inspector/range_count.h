#pragma once
// The byte counts of a range of a file, for the statistics of a selection: read on the one
// streaming pass, so a selection of many GiB holds no more memory than its chunks. No GUI;
// it runs on the background runner.

#include "core/byte_histogram.h"
#include "core/byte_range.h"
#include "core/work_control.h"

#include <cstdint>
#include <optional>
#include <string>

// done: the bytes counted so far.
using RangeCountControl = WorkControl;

// Larger than the pass's chunks: a range this long is read as several.
constexpr std::int64_t RangeCountPiece = std::int64_t{1} << 20;

// The counts of `range` of `path`; none when the file cannot be opened or read to the
// range's end (it shrank), or when cancelled.
[[nodiscard]] std::optional<ByteHistogram> CountRange(const std::string& path, ByteRange range,
                                                      RangeCountControl& control);
