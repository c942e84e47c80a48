#pragma once
// The names of a --files-from list, read from a descriptor a piece at a time: a list of
// any length (or none of separators at all, as /dev/zero) takes a bounded amount of memory.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class NameList {
public:
    // Longer than any path the system can open a folder at a time, short enough that a list
    // without separators cannot exhaust memory.
    static constexpr std::size_t MaxEntryBytes = std::size_t{64} << 10;
    // Bytes read without a name coming of them (an entry too long to keep, empty entries)
    // after which the list is given up as no list of names: /dev/zero would be read for ever.
    static constexpr std::size_t MaxPassedBytes = std::size_t{16} << 20;

    struct Entry {
        std::string name;     // raw bytes, without the separator
        std::string problem;  // not empty: the entry names no file, and why
        bool cut = false;     // longer than MaxEntryBytes: `name` keeps only its first bytes
    };

    // Reads `fd` (not owned), whose entries end with `separator` ('\n' or '\0').
    NameList(int fd, char separator) : fd(fd), separator(separator) {}

    // The next entry that is not empty; nothing at the list's end, when a read failed, or
    // when MaxPassedBytes passed without a name (an entry too long to keep that was being
    // passed over is given first, as such).
    [[nodiscard]] std::optional<Entry> Next();
    // Why a read of the list failed (the system's words, or that no name came in
    // MaxPassedBytes); empty when none did.
    [[nodiscard]] const std::string& ReadError() const { return readError; }
    [[nodiscard]] std::int64_t BytesRead() const { return bytesRead; }

private:
    // Refills the buffer; false at the end or on a failed read.
    bool Fill();
    // `entry` cut to its first bytes, with the problem of an entry too long.
    [[nodiscard]] static Entry Overlong(Entry entry);

    int fd;
    char separator;
    std::vector<char> buffer = std::vector<char>(std::size_t{64} << 10);
    std::size_t begin = 0;
    std::size_t end = 0;
    bool ended = false;
    bool givenUp = false;  // MaxPassedBytes read without a name: nothing more is read
    std::string readError;
    std::int64_t bytesRead = 0;
};
