#include "pattern/pattern_source.h"

#include <algorithm>

LoadStatus PatternSource::Load(const std::string& path) {
    Release();
    ReadOnlyFile opened;
    if (!opened.Open(path)) return LoadStatus::CantOpen;
    const std::int64_t measured = opened.Size();
    if (measured > wholeFileLimit) {
        file = std::move(opened);
        size = measured;
        loaded = true;
        return LoadStatus::Ok;
    }
    std::unique_ptr<std::uint8_t[]> buffer = TryAllocate(measured + 1);
    if (!buffer) return LoadStatus::NoMemory;
    // A file that shrank delivers fewer bytes; only those count, so nothing unread is shown.
    size = opened.ReadAt(0, buffer.get(), measured);
    // A read that failed (not one that met the end of a shrunken file) leaves bytes that
    // are not the file: it is reported like a file that cannot be opened.
    if (opened.ReadFailed()) {
        size = 0;
        return LoadStatus::CantOpen;
    }
    whole = std::move(buffer);
    loaded = true;
    return LoadStatus::Ok;
}

bool PatternSource::ReservePage(std::int64_t count) {
    if (whole || count <= pageRoom) return true;
    std::unique_ptr<std::uint8_t[]> room = TryAllocate(count);
    if (!room) return false;
    page = std::move(room);
    pageRoom = count;
    pageLength = 0;
    return true;
}

std::span<const std::uint8_t> PatternSource::Page(std::int64_t offset, std::int64_t count) {
    pageShort = false;
    if (!loaded || offset < 0 || offset >= size || count <= 0) return {};
    const std::int64_t wanted = std::min(count, size - offset);
    if (whole) return {whole.get() + offset, static_cast<std::size_t>(wanted)};
    const std::int64_t fitting = std::min(wanted, pageRoom);
    pageStart = offset;
    pageLength = fitting > 0 ? file.ReadAt(offset, page.get(), fitting) : 0;
    pageShort = pageLength < fitting;
    return {page.get(), static_cast<std::size_t>(pageLength)};
}

std::optional<std::uint8_t> PatternSource::ByteAt(std::int64_t offset) const {
    if (!loaded || offset < 0 || offset >= size) return std::nullopt;
    if (whole) return whole[offset];
    if (offset >= pageStart && offset < pageStart + pageLength) return page[offset - pageStart];
    std::uint8_t value = 0;
    if (file.ReadAt(offset, &value, 1) != 1) return std::nullopt;
    return value;
}

void PatternSource::Release() {
    loaded = false;
    pageShort = false;
    size = 0;
    whole.reset();
    file.Close();
    page.reset();
    pageRoom = 0;
    pageStart = 0;
    pageLength = 0;
}
