/*
 * Finds the next offset holding a byte value by reading the file piece by piece into one reused
 * buffer and scanning each piece with memchr. FindByteFrom opens the file and sizes the buffer,
 * then calls Scan twice: first from the start offset to the end, then from the beginning up to the
 * start offset, so the search wraps. Scan reports a read failure through a flag and progress
 * through shared atomics, and it checks for cancellation before each read.
 */
#include "engine/byte_search.h"

#include "core/file_access.h"

#include <algorithm>
#include <cstring>

namespace {

// Large enough that the read costs little beside the scan, small enough to stay in cache.
constexpr std::int64_t SearchPieceBytes = std::int64_t{1} << 20;

// The first offset in [begin, end) that holds `value`.
std::optional<std::int64_t> Scan(const ReadOnlyFile& file, std::uint8_t* buffer, std::uint8_t value,
                                 std::int64_t begin, std::int64_t end, const std::atomic<bool>* cancel,
                                 SearchProgress* progress, bool& failed) {
    for (std::int64_t at = begin; at < end; at += SearchPieceBytes) {
        // Cancellation is seen only between pieces, so a cancel takes effect after at most one
        // piece's read and scan.
        if (cancel && cancel->load(std::memory_order_relaxed)) return std::nullopt;
        const std::int64_t want = std::min(SearchPieceBytes, end - at);
        const std::int64_t got = file.ReadAt(at, buffer, want);
        if (file.ReadFailed()) {
            failed = true;
            return std::nullopt;
        }
        if (progress) progress->looked.fetch_add(got, std::memory_order_relaxed);
        // A hit's file offset is the piece's start plus its index within the buffer.
        if (const void* hit = std::memchr(buffer, value, static_cast<std::size_t>(got)))
            return at + (static_cast<const std::uint8_t*>(hit) - buffer);
        // Every piece asks for exactly the bytes left before end, up to one piece, so getting
        // fewer means the file ended early.
        if (got < want) return std::nullopt;  // the file ends early: it shrank
    }
    return std::nullopt;
}

}  // namespace

ByteSearchResult FindByteFrom(const std::string& path, std::uint8_t value, std::int64_t from,
                              const std::atomic<bool>* cancel, SearchProgress* progress) {
    ByteSearchResult result;
    ReadOnlyFile file;
    if (!file.Open(path)) {
        result.failed = true;
        return result;
    }
    const std::int64_t size = file.Size();
    if (progress) progress->size = size;
    // The buffer holds at least one byte, even for an empty file, and at most one piece.
    const auto buffer = TryAllocate(std::clamp<std::int64_t>(size, 1, SearchPieceBytes));
    if (!buffer) {
        result.failed = true;
        return result;
    }
    // A negative from becomes 0, and one past the end becomes size, which leaves the first Scan
    // empty so that the second covers the whole file.
    from = std::clamp<std::int64_t>(from, 0, size);
    result.offset = Scan(file, buffer.get(), value, from, size, cancel, progress, result.failed);
    // The second pass runs only when the first found nothing and did not fail; after a cancel it
    // returns nothing too, because Scan checks the flag before its first read.
    if (!result.offset && !result.failed) result.offset = Scan(file, buffer.get(), value, 0, from, cancel, progress, result.failed);
    return result;
}
