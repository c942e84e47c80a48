#pragma once
// Where a byte value next occurs in a file: read forward in large pieces and scanned with
// memchr, at memory speed, never the whole file in memory. No GUI.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

struct ByteSearchResult {
    std::optional<std::int64_t> offset;  // where the value was found; none when it does not occur
    bool failed = false;                 // the file could not be opened or read
};

// How far a search has got, for a progress bar: the file's size once it is open, and the
// bytes looked at so far (both parts of a search that wraps, so it ends at most at the size).
struct SearchProgress {
    std::atomic<std::int64_t> size{-1};  // -1 until the file is open
    std::atomic<std::int64_t> looked{0};  // grows by a piece at a time
};

// The first offset at or after `from` that holds `value`, wrapping at the end of the file to
// search from its start up to `from`; so each offset is looked at once. `cancel` (may be
// null) stops the search, which then finds nothing; `progress` (may be null) is told how
// far it has got.
[[nodiscard]] ByteSearchResult FindByteFrom(const std::string& path, std::uint8_t value, std::int64_t from,
                                            const std::atomic<bool>* cancel = nullptr,
                                            SearchProgress* progress = nullptr);
