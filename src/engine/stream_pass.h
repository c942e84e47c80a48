#pragma once
// The one streaming pass every whole-file computation runs on: the bytes of a file, or of a
// range of it, read in chunks by one or two threads, each with a buffer of its own had
// before the first read; the cancel flag looked at before every chunk; the bytes done told
// as they go; a read that fails and a file that shrinks handled once, here. What is done
// with the bytes is the caller's StreamWork: the count adds each chunk up on the thread
// that read it; the profile makes a result of each chunk, which the pass hands back in
// file order on the calling thread. No GUI.

#include "core/byte_range.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

// A chunk is small enough that the bytes the kernel copied into it are still in the core's
// L2 cache when the work walks them, and large enough that the read calls cost next to
// nothing. From TwoThreadStreamBytes on, two threads share the chunks when two processors
// are free; below it a second thread costs more than it saves.
constexpr std::int64_t StreamChunkBytes = std::int64_t{256} << 10;
constexpr std::int64_t TwoThreadStreamBytes = std::int64_t{4} << 20;

// Processors this process may run on (its affinity, not the machine's total), at least 1.
[[nodiscard]] int UsableProcessors();
// Threads a pass over `size` bytes uses: two from TwoThreadStreamBytes on, when two
// processors are free; else one.
[[nodiscard]] int StreamThreadsFor(std::int64_t size);

// The whole file, whatever its size: what a pass reads unless told otherwise.
constexpr ByteRange WholeFile{0, std::numeric_limits<std::int64_t>::max()};

enum class StreamStatus {
    Ok,
    CantOpen,    // not a regular file or block device that can be read
    NoMemory,    // a buffer, or the work's own room, could not be had: nothing was read
    ReadFailed,  // a read failed (a bad sector, a lost network share)
    Cancelled,   // the cancel flag was set
};

// What the pass found on opening, and how it will read.
struct StreamStart {
    std::int64_t fileSize = 0;  // as found on opening (a device's as the device tells it)
    ByteRange range;            // the part read: the range asked for, within the file
    std::int64_t chunks = 0;    // of StreamChunkBytes from range.start, the last one possibly shorter
    int threads = 1;            // 1 or 2, as StreamThreadsFor(range.Length()) says
};

// One chunk as the pass hands it on.
struct StreamChunk {
    std::int64_t index = 0;               // 0 for the chunk at range.start, in file order
    std::int64_t offset = 0;              // of its first byte in the file
    std::int64_t wanted = 0;              // bytes asked for
    std::span<const std::uint8_t> bytes;  // those delivered: fewer than wanted where the file
                                          // ended (it shrank); empty in Deliver
    int lane = 0;                         // the thread that read it: 0 the calling one, 1 the helper
    int slot = 0;                         // ordered passes: where its result is kept
};

// What a pass does with the chunks. Take may run on either thread, but never on two
// chunks of the same lane, nor (ordered) the same slot, at once: state kept per lane or
// per slot needs no lock.
class StreamWork {
public:
    virtual ~StreamWork() = default;
    // Once the file is open and the buffers are had, before the first read (also when the
    // range is empty). False when the work's own memory cannot be had: the pass then ends
    // NoMemory, having read nothing.
    [[nodiscard]] virtual bool Start(const StreamStart& start) = 0;
    // Ordered passes: how many chunk results the work keeps room for after Start (at least 1;
    // more lets a thread run further ahead of the delivery).
    [[nodiscard]] virtual int Slots() const { return 1; }
    // The bytes of one chunk, on the thread that read it. A chunk whose read failed is not
    // handed on.
    virtual void Take(const StreamChunk& chunk) = 0;
    // Ordered passes only: on the calling thread, in file order, the chunk whose result
    // Take left in chunk.slot. The slot is not taken again before this returns.
    virtual void Deliver(const StreamChunk& chunk) { (void)chunk; }
};

struct StreamOptions {
    ByteRange range = WholeFile;  // cut to the file's size as found on opening
    // Unordered (a count): each thread takes the next chunk as it is free, and every chunk is
    // read, even after one came back short (the bytes the reads delivered are the result).
    // Ordered (a profile): chunks are delivered in file order, and the delivery ends at the
    // first chunk that came back short (the file ends there now).
    bool ordered = false;
    // May be set at any time from anywhere (a Take or Deliver too): no chunk is started after
    // it is seen, and the pass ends Cancelled.
    const std::atomic<bool>* cancel = nullptr;
    std::atomic<std::int64_t>* sizeFound = nullptr;  // set to the file's size as soon as it is open
    std::atomic<std::int64_t>* bytesDone = nullptr;  // grows by each chunk's bytes once taken
};

struct StreamResult {
    StreamStatus status = StreamStatus::Ok;
    std::int64_t fileSize = 0;   // as found on opening; 0 when it did not open
    ByteRange range;             // the part that was to be read
    // Unordered: the bytes every chunk's read delivered; ordered: those delivered in order.
    std::int64_t bytesRead = 0;
};

// Streams [options.range) of the regular file or block device at `path` (raw bytes) through
// `work`. Memory does not depend on the range's size: at most two chunk buffers. Anything
// that is not a regular file or block device gives CantOpen at once, without blocking.
// Unordered, a read that fails stops both threads at their next chunk; ordered, the chunks
// before it are still delivered. Either way the pass ends ReadFailed: part of a file is not
// the file. A cancel seen ends it Cancelled (unless a read failed first, unordered).
[[nodiscard]] StreamResult StreamFile(const std::string& path, StreamWork& work, const StreamOptions& options = {});

// Streams what the descriptor `fd` delivers (standard input, a pipe) through `work` until its
// end, on the calling thread: a stream cannot seek and tells no size, so StreamStart has
// fileSize -1, a range from 0 without end and one lane; every chunk is read full (or is the
// last). options.range is not looked at. Chunks are taken, and delivered when ordered, in
// order as read; the pass ends at the stream's end, at a read that fails (ReadFailed, the
// chunks before it delivered) or at a cancel seen.
[[nodiscard]] StreamResult StreamDescriptor(int fd, StreamWork& work, const StreamOptions& options = {});
