/*
 * Offset arithmetic for keyboard and wheel navigation in the dump, at sixteen bytes per row, where
 * a page is the shown row count times sixteen. Each function returns an offset or a range and
 * keeps no state.
 */
#include "inspector/dump_scroll.h"

#include "inspector/hex_rows.h"

#include <algorithm>

std::int64_t StepFocus(std::int64_t focus, FocusStep step, int rows, std::int64_t fileSize) {
    // An empty file has no byte to focus; 0 is returned for any step.
    if (fileSize <= 0) return 0;
    const std::int64_t page = std::int64_t{std::max(rows, 1)} * HexRowBytes;
    std::int64_t to = focus;
    switch (step) {
    case FocusStep::Left: to = focus - 1; break;
    case FocusStep::Right: to = focus + 1; break;
    case FocusStep::Up: to = focus - HexRowBytes; break;
    case FocusStep::Down: to = focus + HexRowBytes; break;
    case FocusStep::PageUp: to = focus - page; break;
    case FocusStep::PageDown: to = focus + page; break;
    case FocusStep::Home: to = 0; break;
    case FocusStep::End: to = fileSize - 1; break;
    }
    // A row step that would leave the file stays in the column it is in when it can.
    if ((step == FocusStep::Up || step == FocusStep::PageUp) && to < 0) to = focus % HexRowBytes;
    if ((step == FocusStep::Down || step == FocusStep::PageDown) && to >= fileSize) to = fileSize - 1;
    return std::clamp<std::int64_t>(to, 0, fileSize - 1);
}

std::int64_t WheelFocus(std::int64_t focus, int rows, std::int64_t fileSize) {
    if (fileSize <= 0) return 0;
    return std::clamp<std::int64_t>(focus + std::int64_t{rows} * HexRowBytes, 0, fileSize - 1);
}

std::int64_t TopRowFor(std::int64_t focus, std::int64_t top, int rows) {
    const std::int64_t row = focus - focus % HexRowBytes;
    const std::int64_t shown = std::int64_t{std::max(rows, 1)} * HexRowBytes;
    if (row < top) return row;
    // A focus row of 0x80 with top 0 and four rows (64 bytes shown) gives 0x80 - 64 + 16 = 0x50,
    // which leaves the focus row last.
    if (row >= top + shown) return row - shown + HexRowBytes;
    return top;
}

ByteRange ExtendedSelection(std::int64_t anchor, std::int64_t focus) {
    return {std::min(anchor, focus), std::max(anchor, focus) + 1};
}
