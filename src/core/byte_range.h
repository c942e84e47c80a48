#pragma once
// A run of a file's bytes, [start, end): a page, a selection, a zoomed range.

#include <algorithm>
#include <cstdint>

struct ByteRange {
    std::int64_t start = 0;
    std::int64_t end = 0;

    [[nodiscard]] constexpr bool Empty() const { return end <= start; }
    [[nodiscard]] constexpr std::int64_t Length() const { return Empty() ? 0 : end - start; }
    [[nodiscard]] constexpr bool Contains(std::int64_t offset) const { return offset >= start && offset < end; }
    // The part of this range that lies in a file of `size` bytes.
    [[nodiscard]] constexpr ByteRange ClampedTo(std::int64_t size) const {
        const std::int64_t s = std::clamp<std::int64_t>(start, 0, std::max<std::int64_t>(size, 0));
        return {s, std::clamp<std::int64_t>(end, s, std::max<std::int64_t>(size, 0))};
    }
    friend constexpr bool operator==(const ByteRange&, const ByteRange&) = default;
};
