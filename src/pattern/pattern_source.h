#pragma once
// The bytes of the file the pattern window draws. A file up to the whole-file limit is
// read into memory with one read and closed; a larger one stays open and only the page
// being drawn is read, so files of any size can be shown without holding them in memory.

#include "core/file_access.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

enum class LoadStatus { Ok, CantOpen, NoMemory };

class PatternSource {
public:
    static constexpr std::int64_t DefaultWholeFileLimit = std::int64_t{1} << 31;  // 2 GiB

    explicit PatternSource(std::int64_t wholeFileLimit = DefaultWholeFileLimit) : wholeFileLimit(wholeFileLimit) {}

    // Opens `path` (raw bytes). Nothing is kept after a failure.
    [[nodiscard]] LoadStatus Load(const std::string& path);
    [[nodiscard]] bool Loaded() const { return loaded; }
    // The file's length: for a file read whole, the bytes the read delivered (a file that
    // shrank since it was measured is as long as what could be read); otherwise the length
    // measured when it was opened.
    [[nodiscard]] std::int64_t Size() const { return size; }
    [[nodiscard]] bool WholeInMemory() const { return whole != nullptr; }

    // Makes room for pages of up to `count` bytes; false when that memory cannot be had.
    // A file read whole needs no room.
    [[nodiscard]] bool ReservePage(std::int64_t count);
    // The bytes from `offset` on: at most `count`, at most the reserved room, fewer where the
    // file ends or delivers less. Valid until the next Page, Release or Load.
    [[nodiscard]] std::span<const std::uint8_t> Page(std::int64_t offset, std::int64_t count);
    // True when the last Page, read from the file on its own, failed or came back with fewer
    // bytes than the file's measured length promised: what it holds is not the file. A file
    // read whole never is: its length is what the read delivered.
    [[nodiscard]] bool PageCameBackShort() const { return pageShort; }
    // The byte at `offset`; nothing past the bytes the file delivers.
    [[nodiscard]] std::optional<std::uint8_t> ByteAt(std::int64_t offset) const;

    // Lets go of the bytes and closes the file.
    void Release();

private:
    std::int64_t wholeFileLimit;
    bool loaded = false;
    std::int64_t size = 0;
    std::unique_ptr<std::uint8_t[]> whole;  // the file read whole, or null
    ReadOnlyFile file;                      // open while pages are read from it
    std::unique_ptr<std::uint8_t[]> page;   // room for one page of a large file
    std::int64_t pageRoom = 0;
    std::int64_t pageStart = 0;             // what `page` holds now
    std::int64_t pageLength = 0;
    bool pageShort = false;
};
