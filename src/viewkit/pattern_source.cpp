#include "viewkit/pattern_source.h"

#include <algorithm>
#include <utility>

LoadStatus PatternSource::Load(const std::string& path) {
    Release();
    if (!file.Open(path)) return LoadStatus::CantOpen;
    size = file.Size();
    loaded = true;
    return LoadStatus::Ok;
}

PageStatus PatternSource::ReadPage(std::int64_t offset, std::int64_t count) {
    current = {};
    if (!loaded || offset < 0 || offset >= size || count <= 0) return PageStatus::Ok;
    const std::int64_t wanted = std::min(count, size - offset);
    const auto kept = std::find_if(pieces.begin(), pieces.end(), [&](const Piece& piece) {
        return piece.start == offset && piece.length >= wanted;
    });
    if (kept != pieces.end()) {
        pieces.splice(pieces.begin(), pieces, kept);
        current = {pieces.front().room.bytes.get(), static_cast<std::size_t>(wanted)};
        KeepWithinCache();  // the page drawn before now counts as kept
        return PageStatus::Ok;
    }

    Room room = RoomFor(wanted);
    if (!room.bytes) return PageStatus::NoMemory;
    const std::int64_t delivered = file.ReadAt(offset, room.bytes.get(), wanted);
    // Bytes before a failed read are not the file; nor is a page past the end of a file
    // that shrank under it.
    if (file.ReadFailed() || (delivered == 0 && offset > 0)) {
        spare = std::move(room);
        return PageStatus::Unreadable;
    }
    // A read that met the end early: the file shrank, and is as long as what could be read.
    if (delivered < wanted) Shrunk(offset + delivered);
    pieces.push_front({offset, delivered, std::move(room)});
    current = {pieces.front().room.bytes.get(), static_cast<std::size_t>(delivered)};
    KeepWithinCache();
    return PageStatus::Ok;
}

// Under memory pressure the kept pages are given up before the page being drawn is.
PatternSource::Room PatternSource::RoomFor(std::int64_t count) {
    if (spare.size >= count) return std::exchange(spare, Room());
    spare = Room();
    std::unique_ptr<std::uint8_t[]> bytes = TryAllocate(count);
    if (!bytes) {
        pieces.clear();
        bytes = TryAllocate(count);
    }
    PreferHugePages(bytes.get(), count);
    return {std::move(bytes), count};
}

void PatternSource::Shrunk(std::int64_t newSize) {
    size = newSize;
    pieces.remove_if([&](const Piece& piece) { return piece.start >= newSize; });
    for (Piece& piece : pieces) piece.length = std::min(piece.length, newSize - piece.start);
}

void PatternSource::KeepWithinCache() {
    std::int64_t others = KeptBytes();
    while (pieces.size() > 1 && others > cacheBytes) {
        others -= pieces.back().room.size;
        if (pieces.back().room.size > spare.size) spare = std::move(pieces.back().room);
        pieces.pop_back();
    }
}

std::int64_t PatternSource::KeptBytes() const {
    std::int64_t bytes = 0;
    for (auto piece = std::next(pieces.begin(), pieces.empty() ? 0 : 1); piece != pieces.end(); ++piece)
        bytes += piece->room.size;  // the memory held, which a reused room can make more than the page
    return bytes;
}

std::optional<std::uint8_t> PatternSource::ByteAt(std::int64_t offset) const {
    if (!loaded || offset < 0 || offset >= size) return std::nullopt;
    for (const Piece& piece : pieces)
        if (offset >= piece.start && offset < piece.start + piece.length)
            return piece.room.bytes[offset - piece.start];
    std::uint8_t value = 0;
    if (file.ReadAt(offset, &value, 1) != 1) return std::nullopt;
    return value;
}

std::int64_t PatternSource::ReadAround(std::int64_t offset, std::uint8_t* buffer, std::int64_t count) const {
    if (!loaded || offset < 0 || count <= 0) return 0;
    const std::int64_t delivered = file.ReadAt(offset, buffer, count);
    return file.ReadFailed() ? 0 : delivered;
}

void PatternSource::Release() {
    loaded = false;
    size = 0;
    current = {};
    pieces.clear();
    spare = Room();
    file.Close();
}
