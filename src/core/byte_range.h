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
    // The part to scan of a file of `size` bytes: this range within it, or the whole file
    // when this range is empty (no range asked for).
    [[nodiscard]] constexpr ByteRange WithinFile(std::int64_t size) const {
        return Empty() ? ByteRange{0, std::max<std::int64_t>(size, 0)} : ClampedTo(size);
    }
    friend constexpr bool operator==(const ByteRange&, const ByteRange&) = default;
};
