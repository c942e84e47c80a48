#pragma once
// Counting the 256 byte values of a buffer or a file. No GUI; the main window and the
// command line both call it.

#include "core/byte_histogram.h"
#include "engine/stream_pass.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

// The four values the user can leave out of the graph.
struct Exclusions {
    bool no00 = false;
    bool no01 = false;
    bool no80 = false;
    bool noFF = false;
};

enum class ReadStatus { Ok, CantOpen, NoMemory, Cancelled };

struct CountResult {
    ByteHistogram counts{};        // after the exclusions; all zero after a failure
    std::int64_t maxCount = 0;     // largest remaining count, 0 when every entry is 0
    std::int64_t bytesCounted = 0; // bytes actually delivered by the file
    ReadStatus status = ReadStatus::Ok;
};

// Adds the bytes of `data` to four sub-tables, one per byte lane of the unrolled loop:
// bytes close to each other land in different counters, so a run of one value does not
// wait on one memory location. Each table takes at most a quarter of the bytes (plus a tail
// below 16); the caller picks a counter type wide enough for that.
template <typename Counter>
void CountByteLanes(const std::uint8_t* data, std::size_t size, Counter (&lanes)[4][256]) {
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        std::uint32_t w[4];
        std::memcpy(w, data + i, sizeof w);
        for (const std::uint32_t word : w) {
            ++lanes[0][word & 0xFF];
            ++lanes[1][(word >> 8) & 0xFF];
            ++lanes[2][(word >> 16) & 0xFF];
            ++lanes[3][word >> 24];
        }
    }
    for (; i < size; ++i) ++lanes[i & 3][data[i]];
}

// Adds the byte values of `data` to `counts`, with the fastest loop this processor has.
void CountBytes(std::span<const std::uint8_t> data, ByteHistogram& counts);

// The counting loops: Portable runs anywhere; Wide needs an x86-64 processor with AVX-512
// (BW, VBMI, VPOPCNTDQ) and GFNI, and counts about one and a half times as fast.
enum class CountLoop { Portable, Wide };
[[nodiscard]] bool CountLoopAvailable(CountLoop loop);
// CountBytes with the given loop; one the processor lacks gives way to Portable.
void CountBytesWith(CountLoop loop, std::span<const std::uint8_t> data, ByteHistogram& counts);

// Zeroes the excluded entries, in the order 00h, 01h, 80h, FFh.
void ApplyExclusions(ByteHistogram& counts, const Exclusions& excluded);

// The largest entry (a strictly greater one replaces the one found so far); 0 for none.
[[nodiscard]] std::int64_t MaxCountOf(const ByteHistogram& counts);

// The count runs on the streaming pass (engine/stream_pass.h): chunks of CountChunkBytes,
// each thread with a buffer of its own; from TwoThreadCountBytes on, two threads share the
// chunks when two processors are free.
constexpr std::int64_t CountChunkBytes = StreamChunkBytes;
constexpr std::int64_t TwoThreadCountBytes = TwoThreadStreamBytes;

// Streams the regular file or block device (disk, partition, loop device) at `path` (raw
// bytes) through CountBytes in chunks, up to the size it had when opened (a device's as
// the device tells it); a file that shrinks meanwhile gives the count of the bytes its
// reads delivered (bytesCounted). Memory use does not depend on the file's size: at most
// two chunk buffers, whose allocation failing gives NoMemory. Anything else (FIFO,
// character device, socket, directory) gives CantOpen at once, and so does a read that
// fails (a bad sector, a lost network share): a part of the file is not its count.
[[nodiscard]] CountResult CountFile(const std::string& path, const Exclusions& excluded);

// What a count running on another thread shares with whoever waits for it. Both sides
// may touch it at any time.
struct CountControl {
    std::atomic<std::int64_t> size{-1};        // the size found on opening; -1 until then
    std::atomic<std::int64_t> bytesCounted{0};  // grows by a chunk at a time
    std::atomic<bool> cancel{false};            // asks the count to stop before its next chunk
};

// CountFile that tells its progress through `control` and stops when asked to. Once
// `cancel` is set the result is Cancelled with no counts, whatever else happened (a failed
// read, a count that had just ended): the user asked for no result.
[[nodiscard]] CountResult CountFile(const std::string& path, const Exclusions& excluded, CountControl& control);
// The count of the bytes in `range` only (cut to the file's size as found on opening).
[[nodiscard]] CountResult CountFile(const std::string& path, const Exclusions& excluded, ByteRange range,
                                    CountControl& control);

// CountFile over what the descriptor `fd` delivers until its end (standard input, a pipe):
// engine/stream_pass.h StreamDescriptor, one chunk buffer. A read that fails gives CantOpen.
[[nodiscard]] CountResult CountStream(int fd, const Exclusions& excluded);
