#pragma once
// The printable runs of a file, a range of it or a stream (ASCII and UTF-16LE), found on the
// streaming pass whatever the size, with memory that does not grow with it: each thread cuts
// the chunks it reads into runs and edges (engine/string_chunk.h), and the calling thread
// joins the edges in file order, so a run across chunks is told once and whole. The runs are
// those `strings -a -n N` (ASCII) and `strings -a -n N -e l` (UTF-16LE) print, at the same
// offsets, with the text of a long run cut at the cap. No GUI.

#include "core/byte_range.h"
#include "engine/stream_pass.h"
#include "engine/string_chunk.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr std::int64_t DefaultStringMinLength = 4;
constexpr std::int64_t MaxStringMinLength = std::int64_t{1} << 20;
// Text kept of one run. A run longer than this (a file of base64 without line ends, a disk
// of one repeated letter) is told with its whole length and its first 4096 characters:
// enough to read what it is, and a row or a list entry stays small.
constexpr std::int64_t DefaultStringTextCap = 4096;

struct StringRun {
    std::int64_t offset = 0;
    std::int64_t length = 0;  // characters; a UTF-16LE one is two bytes
    StringEncoding encoding = StringEncoding::Ascii;
    std::string_view text;    // the first min(length, text cap) characters; valid during the call
};

// The bytes a run covers.
[[nodiscard]] constexpr std::int64_t StringRunBytes(std::int64_t length, StringEncoding encoding) {
    return encoding == StringEncoding::Ascii ? length : 2 * length;
}

struct StringsOptions {
    StringScanRules rules;
    ByteRange range = WholeFile;               // files only; cut to the file's size
    const std::atomic<bool>* cancel = nullptr;  // as the streaming pass takes them
    std::atomic<std::int64_t>* sizeFound = nullptr;
    std::atomic<std::int64_t>* bytesDone = nullptr;
};

struct StringsResult {
    StreamStatus status = StreamStatus::Ok;
    std::int64_t fileSize = 0;   // as found on opening; -1 for a stream
    ByteRange range;             // the part read
    std::int64_t bytesRead = 0;
    std::int64_t runs = 0;       // told to onRun
};

// Told on the calling thread, in offset order (at one offset ASCII first). With minimum length
// 1 a long UTF-16LE run holds many one-letter ASCII runs; past 65,536 of them waiting for it
// to end they are told before it.
using OnStringRun = std::function<void(const StringRun& run)>;

// The runs of the regular file or block device at `path` (raw bytes), in options.range. Runs
// are cut at the range's ends. A failed or cancelled pass has told the runs found before.
[[nodiscard]] StringsResult FindStringsFile(const std::string& path, const StringsOptions& options,
                                            const OnStringRun& onRun);
// The runs of what the descriptor delivers up to its end (standard input, a pipe).
[[nodiscard]] StringsResult FindStringsStream(int fd, const StringsOptions& options, const OnStringRun& onRun);
// The runs of bytes in memory, cut into pieces of `pieceBytes` (even, at least 2) as the pass
// would cut a file: offsets from 0.
std::int64_t FindStringsInBytes(std::span<const std::uint8_t> bytes, const StringScanRules& rules,
                                std::int64_t pieceBytes, const OnStringRun& onRun);

// A run kept after the pass told it.
struct HeldString {
    std::int64_t offset = 0;
    std::int64_t length = 0;
    StringEncoding encoding = StringEncoding::Ascii;
    std::string text;
};

// The first `cap` runs of a pass and the count of the rest: a list that stays small however
// many runs a disk holds. Text is kept up to textCap characters a run.
class StringList {
public:
    explicit StringList(std::int64_t cap, std::int64_t textCap = DefaultStringTextCap) : cap(cap), textCap(textCap) {}
    void Add(const StringRun& run);
    [[nodiscard]] const std::vector<HeldString>& Runs() const { return runs; }
    [[nodiscard]] std::int64_t Total() const { return total; }
    [[nodiscard]] std::int64_t NotHeld() const { return total - static_cast<std::int64_t>(runs.size()); }

private:
    std::int64_t cap;
    std::int64_t textCap;
    std::vector<HeldString> runs;
    std::int64_t total = 0;
};
