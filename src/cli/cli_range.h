#pragma once
// --range against one file: the part of the range the file has, and the note when the range
// went past its end (the rows printed keep the file's offsets, so nothing else changes).

#include "core/byte_range.h"

#include <cstdint>
#include <string>

struct RangeInFile {
    ByteRange range;   // the bytes to read: empty when the range starts at or past the end
    std::string note;  // empty unless the range was cut
};

// `asked` cut to a file of `size` bytes.
[[nodiscard]] RangeInFile CutRange(const ByteRange& asked, std::int64_t size);

// "START:END" as the notes write a range, in decimal.
[[nodiscard]] std::string RangeText(const ByteRange& range);
