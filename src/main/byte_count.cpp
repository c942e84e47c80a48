#include "main/byte_count.h"

#include "app/file_access.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <sched.h>
#include <system_error>
#include <thread>

namespace {

// A chunk is small enough that the bytes the kernel copied into it are still in the
// core's L2 cache when the counting loop walks them, and large enough that the read calls
// cost next to nothing. Below TwoThreadCountBytes a second thread costs more than it saves.
constexpr std::int64_t ChunkBytes = CountChunkBytes;
// The 32-bit lane counters are folded into the 64-bit totals before this many bytes have
// passed through them, so no lane counter can wrap.
constexpr std::size_t FoldBytes = std::size_t{1} << 31;

// Four sub-tables, one per byte lane of the unrolled loop: bytes close to each other land
// in different counters, so a run of one value does not wait on one memory location.
// Each table holds at most a quarter of the bytes (plus a tail below 16) of one call.
void CountLanes(const std::uint8_t* data, std::size_t size, std::uint32_t (&lanes)[4][256]) {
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

// One thread's running count: fast 32-bit lane tables in front of exact 64-bit totals.
class LaneTally {
public:
    void Add(const std::uint8_t* data, std::size_t size) {
        while (size > 0) {
            if (sinceFold == FoldBytes) Fold();
            const std::size_t part = std::min(size, FoldBytes - sinceFold);
            CountLanes(data, part, lanes);
            sinceFold += part;
            data += part;
            size -= part;
        }
    }

    // Adds everything counted so far to `counts`.
    void AddTo(ByteHistogram& counts) {
        Fold();
        for (int v = 0; v < 256; ++v) counts[v] += totals[v];
    }

private:
    void Fold() {
        for (int v = 0; v < 256; ++v)
            totals[v] += std::int64_t{lanes[0][v]} + lanes[1][v] + lanes[2][v] + lanes[3][v];
        std::memset(lanes, 0, sizeof lanes);
        sinceFold = 0;
    }

    alignas(64) std::uint32_t lanes[4][256]{};
    ByteHistogram totals{};
    std::size_t sinceFold = 0;
};

// The file cut into chunks that the counting threads take in turn, front to back, so both
// stay busy to the end and the reads stay close to sequential for the read-ahead.
struct ChunkQueue {
    const ReadOnlyFile& file;
    const std::int64_t size;
    std::atomic<std::int64_t> next{0};
};

// What one thread found; padded so the two threads' results never share a cache line.
struct alignas(64) ThreadCount {
    ByteHistogram counts{};
    std::int64_t delivered = 0;
};

// Counts chunks until none is left. Every chunk is read, even after one came back short:
// the count is of exactly the bytes the reads delivered, whichever thread read them. A
// read that failed makes the whole count worthless, so both threads stop there.
void CountChunks(ChunkQueue& queue, std::uint8_t* buffer, ThreadCount& out) {
    LaneTally tally;
    while (!queue.file.ReadFailed()) {
        const std::int64_t offset = queue.next.fetch_add(ChunkBytes, std::memory_order_relaxed);
        if (offset >= queue.size) break;
        const std::int64_t want = std::min(ChunkBytes, queue.size - offset);
        const std::int64_t got = queue.file.ReadAt(offset, buffer, want);
        tally.Add(buffer, static_cast<std::size_t>(got));
        out.delivered += got;
    }
    tally.AddTo(out.counts);
}

// Processors this process may run on (its affinity, not the machine's total).
int UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set);
}

int ThreadsFor(std::int64_t size) {
    return size >= TwoThreadCountBytes && UsableProcessors() > 1 ? 2 : 1;
}

CountResult Failed(ReadStatus status) {
    CountResult result;
    result.status = status;
    return result;
}

}  // namespace

void CountBytes(std::span<const std::uint8_t> data, ByteHistogram& counts) {
    LaneTally tally;
    tally.Add(data.data(), data.size());
    tally.AddTo(counts);
}

void ApplyExclusions(ByteHistogram& counts, const Exclusions& excluded) {
    if (excluded.no00) counts[0x00] = 0;
    if (excluded.no01) counts[0x01] = 0;
    if (excluded.no80) counts[0x80] = 0;
    if (excluded.noFF) counts[0xFF] = 0;
}

std::int64_t MaxCountOf(const ByteHistogram& counts) {
    std::int64_t maxCount = 0;
    for (const std::int64_t c : counts)
        if (c > maxCount) maxCount = c;
    return maxCount;
}

CountResult CountFile(const std::string& path, const Exclusions& excluded) {
    ReadOnlyFile file;
    if (!file.Open(path)) return Failed(ReadStatus::CantOpen);
    const std::int64_t size = file.Size();

    // Every buffer is had before any byte is read, so running short of memory leaves
    // nothing half counted. An empty file still takes its (one-byte) buffer.
    const int threads = ThreadsFor(size);
    const std::int64_t bufferBytes = std::clamp<std::int64_t>(size, 1, ChunkBytes);
    std::unique_ptr<std::uint8_t[]> buffers[2];
    for (int t = 0; t < threads; ++t) {
        buffers[t] = TryAllocate(bufferBytes);
        if (!buffers[t]) return Failed(ReadStatus::NoMemory);
    }

    ChunkQueue queue{file, size};
    ThreadCount counted[2];
    std::thread helper;
    if (threads > 1) {
        try {
            helper = std::thread(CountChunks, std::ref(queue), buffers[1].get(), std::ref(counted[1]));
        } catch (const std::system_error&) {
            // No thread to be had: this one takes every chunk itself.
        }
    }
    CountChunks(queue, buffers[0].get(), counted[0]);
    if (helper.joinable()) helper.join();
    // Bytes before a bad sector are not the file: the user is told it cannot be read.
    if (file.ReadFailed()) return Failed(ReadStatus::CantOpen);

    CountResult result;
    for (const ThreadCount& part : counted) {
        for (int v = 0; v < 256; ++v) result.counts[v] += part.counts[v];
        result.bytesCounted += part.delivered;
    }
    ApplyExclusions(result.counts, excluded);
    result.maxCount = MaxCountOf(result.counts);
    return result;
}
