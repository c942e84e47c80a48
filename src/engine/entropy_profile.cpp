#include "engine/entropy_profile.h"

#include "engine/block_entropy.h"
#include "engine/byte_count.h"
#include "engine/stream_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

std::int64_t DefaultEntropyBlock(std::int64_t fileSize) {
    constexpr std::int64_t MaxBlocks = 2048;
    std::int64_t block = 1024;
    while (block < MaxEntropyBlock && block * MaxBlocks < fileSize) block *= 2;
    return block;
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

struct ChunkPieces {
    Piece head;
    std::vector<BlockEntropy> whole;
    Piece tail;
};

// Chunk results that may wait for the calling thread at once: either thread runs at most
// this many chunks ahead of the blocks reported. Many, so that a thread the scheduler sets
// aside on a busy machine does not soon hold up the other, as long as their whole blocks
// (reserved in advance) stay within ResultBytes.
constexpr std::int64_t MinSlots = 4;
constexpr std::int64_t MaxSlots = 64;
constexpr std::int64_t ResultBytes = std::int64_t{1} << 20;

std::int64_t SlotsFor(std::size_t wholePerChunk) {
    const auto perSlot = static_cast<std::int64_t>(sizeof(ChunkPieces) + wholePerChunk * sizeof(BlockEntropy));
    return std::clamp(ResultBytes / perSlot, MinSlots, MaxSlots);
}

// The profile's part of the streaming pass: either thread cuts the chunks it read into
// pieces (a slot each), and the calling thread joins the pieces in file order into blocks.
class ProfileWork final : public StreamWork {
public:
    ProfileWork(std::int64_t blockSize, const ProfileCallbacks& callbacks)
        : blockSize(blockSize), callbacks(callbacks) {}

    // The block size for the range read, and every result's room for whole blocks, had now:
    // no read waits on an allocation, and running short of memory shows before the first.
    bool Start(const StreamStart& start) override {
        range = start.range;
        if (blockSize <= 0) blockSize = start.fileSize < 0 ? StreamEntropyBlock : DefaultEntropyBlock(range.Length());
        blockSize = std::clamp(blockSize, MinEntropyBlock, MaxEntropyBlock);
        const auto wholePerChunk =
            static_cast<std::size_t>(std::min(range.Length(), StreamChunkBytes) / blockSize + 2);
        try {
            results.resize(static_cast<std::size_t>(SlotsFor(wholePerChunk)));
            for (ChunkPieces& result : results) result.whole.reserve(wholePerChunk);
        } catch (const std::bad_alloc&) {
            return false;
        }
        started = true;
        if (callbacks.onStart) callbacks.onStart(start.fileSize, blockSize);
        return true;
    }
    [[nodiscard]] int Slots() const override { return static_cast<int>(results.size()); }

    // Cuts the chunk's bytes at block edges.
    void Take(const StreamChunk& chunk) override {
        ChunkPieces& out = results[static_cast<std::size_t>(chunk.slot)];
        BlockCounter& counter = counters[chunk.lane];
        out.head.block = out.tail.block = -1;
        out.whole.clear();
        const std::int64_t start = chunk.offset;
        const std::int64_t end = start + static_cast<std::int64_t>(chunk.bytes.size());
        for (std::int64_t pos = start; pos < end;) {
            const std::int64_t block = (pos - range.start) / blockSize;
            const std::int64_t blockStart = BlockStart(block);
            const std::int64_t blockEnd = std::min(blockStart + blockSize, range.end);
            const std::int64_t pieceEnd = std::min(blockEnd, end);
            const auto bytes = chunk.bytes.subspan(static_cast<std::size_t>(pos - start),
                                                   static_cast<std::size_t>(pieceEnd - pos));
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

    // Joins the pieces in file order into blocks for the caller.
    void Deliver(const StreamChunk& chunk) override {
        const ChunkPieces& pieces = results[static_cast<std::size_t>(chunk.slot)];
        AddPiece(pieces.head);
        for (const BlockEntropy& block : pieces.whole) Report(block);
        AddPiece(pieces.tail);
    }

    // The bytes of a block the file ended in (it shrank): a shorter last block.
    void Finish() {
        if (open.bytes > 0) ReportOpen();
    }

    [[nodiscard]] std::int64_t BlockSize() const { return started ? blockSize : 0; }

private:
    [[nodiscard]] std::int64_t BlockStart(std::int64_t block) const { return range.start + block * blockSize; }

    void AddPiece(const Piece& piece) {
        if (piece.block < 0) return;
        open.block = piece.block;
        open.bytes += piece.bytes;
        for (int v = 0; v < 256; ++v) open.counts[v] += piece.counts[v];
        if (open.bytes == std::min(blockSize, range.end - BlockStart(piece.block))) ReportOpen();
    }

    void ReportOpen() {
        Report({BlockStart(open.block), open.bytes, EntropyOfCounts(open.counts, open.bytes)});
        open.bytes = 0;
        open.counts.fill(0);
    }

    void Report(const BlockEntropy& block) const {
        if (callbacks.onBlock) callbacks.onBlock(block);
    }

    std::int64_t blockSize;
    const ProfileCallbacks& callbacks;
    ByteRange range;
    bool started = false;
    std::vector<ChunkPieces> results;  // one per slot
    BlockCounter counters[2];          // one per lane
    Piece open;                        // the block being joined
};

ProfileStatus ProfileStatusOf(StreamStatus status) {
    switch (status) {
    case StreamStatus::Ok: return ProfileStatus::Ok;
    case StreamStatus::CantOpen: return ProfileStatus::CantOpen;
    case StreamStatus::NoMemory: return ProfileStatus::NoMemory;
    case StreamStatus::ReadFailed: return ProfileStatus::ReadFailed;
    case StreamStatus::Cancelled: return ProfileStatus::Cancelled;
    }
    return ProfileStatus::CantOpen;
}

// The result of a profile pass, as ProfileFile and ProfileStream give it.
ProfileResult Profiled(const StreamResult& streamed, ProfileWork& work) {
    if (streamed.status == StreamStatus::Ok) work.Finish();
    ProfileResult result;
    result.status = ProfileStatusOf(streamed.status);
    result.fileSize = streamed.fileSize;
    result.blockSize = work.BlockSize();
    result.bytesRead = streamed.bytesRead;
    return result;
}

}  // namespace

ProfileResult ProfileFile(const std::string& path, std::int64_t blockSize, const ProfileCallbacks& callbacks,
                          const std::atomic<bool>* cancel, ByteRange range) {
    ProfileWork work(blockSize, callbacks);
    StreamOptions options;
    options.range = range;
    options.ordered = true;
    options.cancel = cancel;
    return Profiled(StreamFile(path, work, options), work);
}

ProfileResult ProfileStream(int fd, std::int64_t blockSize, const ProfileCallbacks& callbacks) {
    ProfileWork work(blockSize, callbacks);
    StreamOptions options;
    options.ordered = true;
    return Profiled(StreamDescriptor(fd, work, options), work);
}

ProfileResult ProfileFile(const std::string& path, std::int64_t blockSize,
                          const std::function<void(const BlockEntropy&)>& onBlock, const std::atomic<bool>* cancel) {
    return ProfileFile(path, blockSize, ProfileCallbacks{{}, onBlock}, cancel);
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
