#pragma once
// The bytes of the file the pattern window draws. The file stays open while the window
// shows it and only the page being drawn is read, whatever the file's size; a few pages
// drawn lately are kept, up to a fixed number of bytes, so that paging back and forth
// does not read them again. Memory use does not grow with the file.

#include "core/file_access.h"

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>

enum class LoadStatus { Ok, CantOpen };

// Ok: the page holds the file's bytes (fewer where the file ends). NoMemory: no buffer for
// the page could be had. Unreadable: a read failed, or the page starts past the end of a
// file that shrank: what there is to show is not the file.
enum class PageStatus { Ok, NoMemory, Unreadable };

class PatternSource {
public:
    // Bytes of pages other than the current one kept for paging back: 16 MiB holds nine
    // pages of one-pixel cells on a 1860 x 960 pane.
    static constexpr std::int64_t DefaultCacheBytes = std::int64_t{16} << 20;

    explicit PatternSource(std::int64_t cacheBytes = DefaultCacheBytes) : cacheBytes(cacheBytes) {}

    // Opens `path` (raw bytes) and measures it; reads nothing. Nothing is kept after a failure.
    [[nodiscard]] LoadStatus Load(const std::string& path);
    [[nodiscard]] bool Loaded() const { return loaded; }
    // The file's length: measured when it was opened, shortened when a page read finds
    // that the file has shrunk since (a file is as long as what could be read).
    [[nodiscard]] std::int64_t Size() const { return size; }

    // Makes the `count` bytes from `offset` on (fewer where the file ends) the current page,
    // from the kept pages or from the file. After a failure the current page is empty.
    [[nodiscard]] PageStatus ReadPage(std::int64_t offset, std::int64_t count);
    // The current page's bytes; valid until the next ReadPage, Release or Load.
    [[nodiscard]] std::span<const std::uint8_t> Page() const { return current; }
    // The byte at `offset`: from the pages in memory, else from the file; nothing past the
    // file's end.
    [[nodiscard]] std::optional<std::uint8_t> ByteAt(std::int64_t offset) const;
    // Up to `count` bytes from `offset` straight from the file, into `buffer`; the bytes
    // delivered (fewer at the end, 0 on a failure). For the few bytes around a page.
    [[nodiscard]] std::int64_t ReadAround(std::int64_t offset, std::uint8_t* buffer, std::int64_t count) const;
    // Memory held by pages other than the current one (never more than the cache size).
    [[nodiscard]] std::int64_t KeptBytes() const;

    // Lets go of every page and closes the file.
    void Release();

private:
    struct Room {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::int64_t size = 0;
    };
    struct Piece {
        std::int64_t start = 0;
        std::int64_t length = 0;
        Room room;
    };
    [[nodiscard]] Room RoomFor(std::int64_t count);
    void Shrunk(std::int64_t newSize);
    void KeepWithinCache();

    std::int64_t cacheBytes;
    bool loaded = false;
    std::int64_t size = 0;
    ReadOnlyFile file;
    std::list<Piece> pieces;  // most recently used first; the current page, if any, is the first
    std::span<const std::uint8_t> current;
    // The room of the page let go of last, for the next page read: fresh memory of a large
    // page costs more in page faults than reading the page into it.
    Room spare;
};
