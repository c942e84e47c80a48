/*
 * Builds a two-byte pattern from the pair and runs the pattern search from the focus, or from
 * offset 0 when there is none.
 */
#include "pairs/pair_find.h"

#include "engine/byte_pattern.h"

#include <vector>

PatternHit FindNextPair(const std::string& path, std::uint8_t first, std::uint8_t second,
                        std::optional<std::int64_t> focus, SearchControl& control) {
    const BytePattern pair({first, second}, {false, false}, false);
    return FindPattern(path, pair, focus.value_or(0), false, !focus.has_value(), control);
}
