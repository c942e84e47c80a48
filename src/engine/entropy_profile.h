#pragma once
// The entropy profile of a file: the Shannon entropy of each block of a fixed size, in
// file order, and the edges where it rises into or falls out of the range of random,
// compressed or encrypted data. No GUI; the command line prints it and the plot draws it.

#include "core/byte_histogram.h"
#include "core/byte_range.h"
#include "engine/block_entropy.h"  // EntropyOfCounts

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

constexpr std::int64_t MinEntropyBlock = 16;
constexpr std::int64_t MaxEntropyBlock = std::int64_t{1} << 30;

// The smallest power of two of at least 1024 that cuts a file of fileSize bytes into at
// most 2048 blocks.
[[nodiscard]] std::int64_t DefaultEntropyBlock(std::int64_t fileSize);

struct BlockEntropy {
    std::int64_t offset = 0;
    std::int64_t size = 0;
    double entropy = 0.0;  // bits per byte, 0 to 8
};

// The blocks of `data` (blockSize bytes each, the last one possibly shorter) and their
// entropies; none for empty data.
[[nodiscard]] std::vector<BlockEntropy> ProfileBytes(std::span<const std::uint8_t> data, std::int64_t blockSize);

enum class ProfileStatus { Ok, CantOpen, NoMemory, ReadFailed, Cancelled };

struct ProfileResult {
    ProfileStatus status = ProfileStatus::Ok;
    std::int64_t fileSize = 0;   // the size found on opening
    std::int64_t blockSize = 0;  // the size of its blocks; 0 when it did not start (CantOpen, NoMemory)
    std::int64_t bytesRead = 0;  // bytes delivered in file order and reported as blocks
};

// What a profile tells as it runs, on the calling thread.
struct ProfileCallbacks {
    // Once, when the file is open and the profile has all it needs, before the first block
    // (an empty file too): the size found on opening and the block size used. A caller that
    // lays out a picture of the blocks before they come takes both from here.
    std::function<void(std::int64_t fileSize, std::int64_t blockSize)> onStart;
    // Every block, in file order, as soon as it and all before it are done.
    std::function<void(const BlockEntropy&)> onBlock;
};

// Streams the regular file at `path` (raw bytes) on the streaming pass and reports every
// block in file order, on the calling thread, as soon as it and all before it are done, so
// a caller can print or plot while it runs. blockSize 0 means DefaultEntropyBlock(size); any
// other is kept within MinEntropyBlock..MaxEntropyBlock. The last block may be shorter; an
// empty file has none. Memory and speed as CountFile: chunked reads, two threads from
// TwoThreadCountBytes on. A file that shrinks gives the blocks of the bytes delivered; a read
// that fails gives ReadFailed, the blocks already reported standing; `cancel` (may be null)
// set from another thread, or from a callback, stops it within a chunk and gives Cancelled.
// What CountFile refuses gives CantOpen. With a `range`, only its bytes (cut to the file's
// size): blocks start at the range's start, offsets stay those of the file, and the default
// block size is the one for the range's length.
[[nodiscard]] ProfileResult ProfileFile(const std::string& path, std::int64_t blockSize,
                                        const ProfileCallbacks& callbacks,
                                        const std::atomic<bool>* cancel = nullptr,
                                        ByteRange range = {0, std::numeric_limits<std::int64_t>::max()});
// The same with blocks only.
[[nodiscard]] ProfileResult ProfileFile(const std::string& path, std::int64_t blockSize,
                                        const std::function<void(const BlockEntropy&)>& onBlock,
                                        const std::atomic<bool>* cancel = nullptr);

// The block size of a stream's profile when none is asked for: a stream tells no size to
// take one from (64 KiB: 2048 blocks for 128 MiB).
constexpr std::int64_t StreamEntropyBlock = std::int64_t{64} << 10;

// ProfileFile over what the descriptor `fd` delivers until its end (standard input, a
// pipe); blockSize 0 means StreamEntropyBlock; onStart is told a size of -1.
[[nodiscard]] ProfileResult ProfileStream(int fd, std::int64_t blockSize, const ProfileCallbacks& callbacks);

// The entropy that blocks of blockSize uniformly random bytes have on average: short of
// 8 bits because a small sample cannot hold every value equally often.
[[nodiscard]] double RandomBlockEntropy(std::int64_t blockSize);

// Edges: where the entropy rises into, or falls out of, the high range, with hysteresis.
struct EdgeThresholds {
    double rise = 0;  // a block above this enters the high range
    double fall = 0;  // a block below this leaves it; rise > fall
};
[[nodiscard]] EdgeThresholds EdgeThresholdsFor(std::int64_t blockSize);

struct EntropyEdge {
    std::int64_t offset = 0;
    bool rising = false;
    double entropy = 0.0;
};

// Streaming: blocks are fed in file order. The first block sets the range without an edge,
// so a file that is all random, or all text, has none.
class EdgeFinder {
public:
    explicit EdgeFinder(EdgeThresholds thresholds);
    // The edge at this block's offset, if any.
    [[nodiscard]] std::optional<EntropyEdge> Feed(const BlockEntropy& block);

private:
    const EdgeThresholds thresholds;
    bool started = false;
    bool high = false;
};

// One line for --help and the manual page saying how the thresholds are chosen.
[[nodiscard]] std::string EdgeThresholdsText();
