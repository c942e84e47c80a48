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

// The first offset at or after `from` that holds `value`, wrapping at the end of the file to
// search from its start up to `from`; so each offset is looked at once. `cancel` (may be
// null) stops the search, which then finds nothing.
[[nodiscard]] ByteSearchResult FindByteFrom(const std::string& path, std::uint8_t value, std::int64_t from,
                                            const std::atomic<bool>* cancel = nullptr);
