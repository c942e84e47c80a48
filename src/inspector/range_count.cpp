#include "inspector/range_count.h"

#include "core/file_access.h"
#include "engine/byte_count.h"

#include <memory>
#include <span>

std::optional<ByteHistogram> CountRange(const std::string& path, ByteRange range, RangeCountControl& control) {
    ReadOnlyFile file;
    if (!file.Open(path)) return std::nullopt;
    ByteHistogram counts{};
    const auto buffer = std::make_unique<std::uint8_t[]>(RangeCountPiece);
    for (std::int64_t at = range.start; at < range.end;) {
        if (control.cancel) return std::nullopt;
        const std::int64_t want = std::min(RangeCountPiece, range.end - at);
        const std::int64_t got = file.ReadAt(at, buffer.get(), want);
        if (got <= 0) return std::nullopt;  // a read error, or the file ends before the range
        CountBytes(std::span<const std::uint8_t>(buffer.get(), static_cast<std::size_t>(got)), counts);
        at += got;
        control.done = at - range.start;
    }
    return counts;
}
