/*
 * Cuts an asked byte range to a file's size. A note is written only when the range reaches past
 * the end, telling whether nothing or a smaller range was read. RangeText writes a range as
 * start:end.
 */
#include "cli/cli_range.h"

RangeInFile CutRange(const ByteRange& asked, std::int64_t size) {
    RangeInFile cut{asked.ClampedTo(size), {}};
    if (asked.end <= size) return cut;
    const std::string sizeText = std::to_string(size) + (size == 1 ? " byte" : " bytes");
    if (cut.range.Empty()) cut.note = "range " + RangeText(asked) + " starts at or past the end (" + sizeText + "): nothing read";
    else cut.note = "range " + RangeText(asked) + " ends past the end (" + sizeText + "): read " + RangeText(cut.range);
    return cut;
}

std::string RangeText(const ByteRange& range) { return std::to_string(range.start) + ':' + std::to_string(range.end); }
