#include "engine/entropy_profile.h"

#include "core/file_access.h"
#include "engine/block_entropy.h"
#include "engine/byte_count.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

std::int64_t DefaultEntropyBlock(std::int64_t fileSize) {
    constexpr std::int64_t MaxBlocks = 2048;
    std::int64_t block = 1024;
    while (block < MaxEntropyBlock && block * MaxBlocks < fileSize) block *= 2;
    return block;
}

double EntropyOfCounts(const ByteHistogram& counts, std::int64_t total) {
    if (total <= 0) return 0.0;
    double sum = 0.0;
    for (const std::int64_t count : counts) sum += NLog2N(count);
    return EntropyFromSum(sum, total);
}

std::vector<BlockEntropy> ProfileBytes(std::span<const std::uint8_t> data, std::int64_t blockSize) {
    std::vector<BlockEntropy> blocks;
    if (blockSize <= 0) return blocks;
    const auto size = static_cast<std::int64_t>(data.size());
    blocks.reserve(static_cast<std::size_t>((size + blockSize - 1) / blockSize));
    BlockCounter counter;
    for (std::int64_t offset = 0; offset < size; offset += blockSize) {
        const std::int64_t length = std::min(blockSize, size - offset);
        blocks.push_back({offset, length, counter.Entropy(data.subspan(static_cast<std::size_t>(offset),
                                                                         static_cast<std::size_t>(length)))});
    }
    return blocks;
}

namespace {

// The pieces a chunk of the file is cut into at block edges: the blocks wholly inside it,
// already reduced to their entropy, and at either end the counts of a block it shares
// with its neighbours (a block larger than a chunk is the head of every chunk after its
// first).
struct Piece {
    std::int64_t block = -1;  // index; -1 for none
    std::int64_t bytes = 0;
    ByteHistogram counts{};
};

struct ChunkResult {
    Piece head;
    std::vector<BlockEntropy> whole;
    Piece tail;
    std::int64_t want = 0;
    std::int64_t got = 0;
    bool failed = false;
};

// Chunk results that may wait for the calling thread at once: either thread runs at most
// this many chunks ahead of the blocks reported. Many, so that a thread the scheduler sets
// aside on a busy machine does not soon hold up the other, as long as their whole blocks
// (reserved in advance) stay within ResultBytes.
constexpr std::int64_t MinSlots = 4;
constexpr std::int64_t MaxSlots = 64;
constexpr std::int64_t ResultBytes = std::int64_t{1} << 20;

std::int64_t SlotsFor(std::size_t wholePerChunk) {
    const auto perSlot = static_cast<std::int64_t>(sizeof(ChunkResult) + wholePerChunk * sizeof(BlockEntropy));
    return std::clamp(ResultBytes / perSlot, MinSlots, MaxSlots);
}

struct Stream {
    Stream(const ReadOnlyFile& file, std::int64_t blockSize, const std::atomic<bool>* cancel)
        : file(file), size(file.Size()), blockSize(blockSize), chunks((size + CountChunkBytes - 1) / CountChunkBytes),
          cancel(cancel) {}

    // Every result gets its room for whole blocks now, so no read waits on an allocation
    // and running short of memory shows before the first read. Throws std::bad_alloc.
    void Reserve() {
        const auto wholePerChunk = static_cast<std::size_t>(std::min(size, CountChunkBytes) / blockSize + 2);
        slots = SlotsFor(wholePerChunk);
        results.resize(static_cast<std::size_t>(slots));
        ready.assign(static_cast<std::size_t>(slots), 0);
        for (ChunkResult& result : results) result.whole.reserve(wholePerChunk);
        spare.whole.reserve(wholePerChunk);
    }
    [[nodiscard]] ChunkResult& ResultOf(std::int64_t chunk) { return results[static_cast<std::size_t>(chunk % slots)]; }
    [[nodiscard]] char& ReadyOf(std::int64_t chunk) { return ready[static_cast<std::size_t>(chunk % slots)]; }

    const ReadOnlyFile& file;
    const std::int64_t size;
    const std::int64_t blockSize;
    const std::int64_t chunks;
    const std::atomic<bool>* const cancel;
    std::mutex mutex;
    std::condition_variable changed;
    std::int64_t nextChunk = 0;  // the rest: guarded by mutex
    std::int64_t reported = 0;   // chunks handed to the merge
    bool stop = false;
    std::int64_t slots = MinSlots;
    std::vector<ChunkResult> results;
    std::vector<char> ready;
    ChunkResult spare;  // swapped with a ready slot, so the merge runs outside the lock

    [[nodiscard]] bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
    // A chunk may be taken while its slot is free and nothing asked to stop.
    [[nodiscard]] bool CanClaim() const { return !stop && nextChunk < chunks && nextChunk < reported + slots; }
};

class ChunkWorker {
public:
    ChunkWorker(Stream& stream, std::uint8_t* buffer) : stream(stream), buffer(buffer) {}

    // Reads chunk `index` and cuts it into pieces.
    void Run(std::int64_t index, ChunkResult& out) {
        const std::int64_t start = index * CountChunkBytes;
        out.want = std::min(CountChunkBytes, stream.size - start);
        out.got = stream.file.ReadAt(start, buffer, out.want);
        out.failed = out.got < out.want && stream.file.ReadFailed();
        out.head.block = out.tail.block = -1;
        out.whole.clear();
        if (out.failed) return;
        const std::int64_t end = start + out.got;
        for (std::int64_t pos = start; pos < end;) {
            const std::int64_t block = pos / stream.blockSize;
            const std::int64_t blockStart = block * stream.blockSize;
            const std::int64_t blockEnd = std::min(blockStart + stream.blockSize, stream.size);
            const std::int64_t pieceEnd = std::min(blockEnd, end);
            const std::span<const std::uint8_t> bytes(buffer + (pos - start), static_cast<std::size_t>(pieceEnd - pos));
            if (pos == blockStart && pieceEnd == blockEnd) {
                out.whole.push_back({blockStart, blockEnd - blockStart, counter.Entropy(bytes)});
            } else {
                Piece& piece = pos == start ? out.head : out.tail;
                piece.block = block;
                piece.bytes = pieceEnd - pos;
                piece.counts.fill(0);
                CountBytes(bytes, piece.counts);
            }
            pos = pieceEnd;
        }
    }

    // The helper thread: takes chunks until none is left or the stream stops.
    void TakeChunks() {
        std::unique_lock lock(stream.mutex);
        for (;;) {
            if (stream.Cancelled()) stream.stop = true;
            if (stream.stop || stream.nextChunk >= stream.chunks) break;
            if (!stream.CanClaim()) {
                stream.changed.wait(lock);
                continue;
            }
            const std::int64_t index = stream.nextChunk++;
            lock.unlock();
            Run(index, stream.ResultOf(index));
            lock.lock();
            stream.ReadyOf(index) = 1;
            stream.changed.notify_all();
        }
    }

private:
    Stream& stream;
    std::uint8_t* const buffer;
    BlockCounter counter;
};

// Joins the pieces in file order into blocks for the caller.
class BlockMerger {
public:
    BlockMerger(std::int64_t size, std::int64_t blockSize, const std::function<void(const BlockEntropy&)>& onBlock)
        : size(size), blockSize(blockSize), onBlock(onBlock) {}

    void Add(const ChunkResult& chunk) {
        AddPiece(chunk.head);
        for (const BlockEntropy& block : chunk.whole) onBlock(block);
        AddPiece(chunk.tail);
    }

    // The bytes of a block the file ended in (it shrank): a shorter last block.
    void Finish() {
        if (open.bytes > 0) Report();
    }

private:
    void AddPiece(const Piece& piece) {
        if (piece.block < 0) return;
        open.block = piece.block;
        open.bytes += piece.bytes;
        for (int v = 0; v < 256; ++v) open.counts[v] += piece.counts[v];
        const std::int64_t blockStart = piece.block * blockSize;
        if (open.bytes == std::min(blockSize, size - blockStart)) Report();
    }

    void Report() {
        onBlock({open.block * blockSize, open.bytes, EntropyOfCounts(open.counts, open.bytes)});
        open.bytes = 0;
        open.counts.fill(0);
    }

    const std::int64_t size;
    const std::int64_t blockSize;
    const std::function<void(const BlockEntropy&)>& onBlock;
    Piece open;
};

// The calling thread's part: it reports every chunk that is ready in file order, and
// between those reads chunks itself. Returns the status the stream ended with.
ProfileStatus RunStream(Stream& stream, ChunkWorker& worker, BlockMerger& merger, std::int64_t& bytesRead) {
    ChunkResult& taken = stream.spare;
    std::unique_lock lock(stream.mutex);
    for (;;) {
        if (stream.Cancelled()) {
            stream.stop = true;
            return ProfileStatus::Cancelled;
        }
        if (stream.reported == stream.chunks) break;
        if (stream.ReadyOf(stream.reported)) {
            std::swap(taken, stream.ResultOf(stream.reported));
            stream.ReadyOf(stream.reported) = 0;
            ++stream.reported;
            stream.changed.notify_all();
            lock.unlock();
            if (taken.failed) {
                lock.lock();
                stream.stop = true;
                return ProfileStatus::ReadFailed;
            }
            merger.Add(taken);
            bytesRead += taken.got;
            lock.lock();
            // A chunk that came back short: the file ends there now.
            if (taken.got < taken.want) break;
        } else if (stream.CanClaim()) {
            const std::int64_t index = stream.nextChunk++;
            lock.unlock();
            worker.Run(index, stream.ResultOf(index));
            lock.lock();
            stream.ReadyOf(index) = 1;
        } else {
            stream.changed.wait(lock);
        }
    }
    stream.stop = true;
    lock.unlock();
    merger.Finish();
    return ProfileStatus::Ok;
}

ProfileResult ProfileFailed(ProfileStatus status, std::int64_t fileSize = 0) {
    ProfileResult result;
    result.status = status;
    result.fileSize = fileSize;
    return result;
}

}  // namespace

ProfileResult ProfileFile(const std::string& path, std::int64_t blockSize,
                          const std::function<void(const BlockEntropy&)>& onBlock, const std::atomic<bool>* cancel) {
    ReadOnlyFile file;
    if (!file.Open(path)) return ProfileFailed(ProfileStatus::CantOpen);
    const std::int64_t size = file.Size();
    if (blockSize <= 0) blockSize = DefaultEntropyBlock(size);
    blockSize = std::clamp(blockSize, MinEntropyBlock, MaxEntropyBlock);

    // Everything is had before the first read, so running short of memory reports nothing.
    const int threads = StreamThreadsFor(size);
    const std::int64_t bufferBytes = std::clamp<std::int64_t>(size, 1, CountChunkBytes);
    std::unique_ptr<std::uint8_t[]> buffers[2];
    for (int t = 0; t < threads; ++t) {
        buffers[t] = TryAllocate(bufferBytes);
        if (!buffers[t]) return ProfileFailed(ProfileStatus::NoMemory, size);
    }
    Stream stream(file, blockSize, cancel);
    try {
        stream.Reserve();
    } catch (const std::bad_alloc&) {
        return ProfileFailed(ProfileStatus::NoMemory, size);
    }

    ChunkWorker own(stream, buffers[0].get());
    std::unique_ptr<ChunkWorker> helperWorker;
    std::thread helper;
    if (threads > 1) {
        helperWorker = std::make_unique<ChunkWorker>(stream, buffers[1].get());
        try {
            helper = std::thread(&ChunkWorker::TakeChunks, helperWorker.get());
        } catch (const std::system_error&) {
            // No thread to be had: this one takes every chunk itself.
        }
    }
    BlockMerger merger(size, blockSize, onBlock);
    ProfileResult result;
    result.fileSize = size;
    result.status = RunStream(stream, own, merger, result.bytesRead);
    {
        const std::lock_guard lock(stream.mutex);
        stream.stop = true;
    }
    stream.changed.notify_all();
    if (helper.joinable()) helper.join();
    return result;
}

double RandomBlockEntropy(std::int64_t blockSize) {
    if (blockSize <= 1) return 0.0;
    const double n = static_cast<double>(blockSize);
    // Beyond this the first-order bias term (Miller and Madow) is exact to 1e-6 bits.
    if (blockSize > 65536) return 8.0 - 255.0 / (2.0 * n * std::log(2.0));
    // Each value's count is binomial(n, 1/256); E[H] = log2 n - 256 E[c log2 c] / n, the
    // expectation summed over the counts that carry any weight.
    const double p = 1.0 / 256.0;
    const double mean = n * p;
    const double spread = std::sqrt(mean);
    const auto last = static_cast<std::int64_t>(std::min(n, mean + 40.0 * spread + 40.0));
    double expected = 0.0;
    for (std::int64_t c = 2; c <= last; ++c) {
        const double k = static_cast<double>(c);
        const double logProbability = std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1) +
                                      k * std::log(p) + (n - k) * std::log1p(-p);
        expected += std::exp(logProbability) * k * std::log2(k);
    }
    return std::log2(n) - 256.0 * expected / n;
}

namespace {

// Random data never strays this far below its expected entropy (its spread is a few
// hundredths of a bit even at 256-byte blocks), while English text, at 4 to 5 bits,
// stays well under the fall threshold down to blocks of 256 bytes.
constexpr double RiseMargin = 0.6;
constexpr double FallMargin = 1.4;

}  // namespace

EdgeThresholds EdgeThresholdsFor(std::int64_t blockSize) {
    const double random = RandomBlockEntropy(std::max(blockSize, MinEntropyBlock));
    return {random - RiseMargin, random - FallMargin};
}

std::string EdgeThresholdsText() {
    const EdgeThresholds small = EdgeThresholdsFor(256);
    const EdgeThresholds large = EdgeThresholdsFor(65536);
    char text[320];
    std::snprintf(text, sizeof text,
                  "Edges: the entropy rises above the mean entropy of random bytes in blocks of that size "
                  "less %.1f bits, and falls below it less %.1f bits (%.2f and %.2f bits at 256-byte "
                  "blocks, %.2f and %.2f at 65536-byte blocks).",
                  RiseMargin, FallMargin, small.rise, small.fall, large.rise, large.fall);
    return text;
}

EdgeFinder::EdgeFinder(EdgeThresholds thresholds) : thresholds(thresholds) {}

std::optional<EntropyEdge> EdgeFinder::Feed(const BlockEntropy& block) {
    if (!started) {
        started = true;
        high = block.entropy > thresholds.rise;
        return std::nullopt;
    }
    if (!high && block.entropy > thresholds.rise) {
        high = true;
        return EntropyEdge{block.offset, true, block.entropy};
    }
    if (high && block.entropy < thresholds.fall) {
        high = false;
        return EntropyEdge{block.offset, false, block.entropy};
    }
    return std::nullopt;
}
