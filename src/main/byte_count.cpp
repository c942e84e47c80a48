#include "main/byte_count.h"

#include "app/file_access.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

constexpr std::int64_t ChunkBytes = std::int64_t{1} << 20;
// Below this a second thread costs more than it saves.
constexpr std::int64_t TwoThreadThreshold = std::int64_t{8} << 20;
// 32-bit lane counters are flushed before any of them could wrap.
constexpr std::size_t FlushBytes = std::size_t{1} << 30;

// Four sub-tables, one per byte lane of the unrolled loop: consecutive equal bytes then
// land in different counters, so a run of one value does not serialise on one entry.
void CountBlock(const std::uint8_t* data, std::size_t size, ByteHistogram& counts) {
    std::uint32_t lanes[4][256];
    std::memset(lanes, 0, sizeof lanes);
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        std::uint64_t a, b;
        std::memcpy(&a, data + i, 8);
        std::memcpy(&b, data + i + 8, 8);
        ++lanes[0][a & 0xFF];
        ++lanes[1][(a >> 8) & 0xFF];
        ++lanes[2][(a >> 16) & 0xFF];
        ++lanes[3][(a >> 24) & 0xFF];
        ++lanes[0][(a >> 32) & 0xFF];
        ++lanes[1][(a >> 40) & 0xFF];
        ++lanes[2][(a >> 48) & 0xFF];
        ++lanes[3][a >> 56];
        ++lanes[0][b & 0xFF];
        ++lanes[1][(b >> 8) & 0xFF];
        ++lanes[2][(b >> 16) & 0xFF];
        ++lanes[3][(b >> 24) & 0xFF];
        ++lanes[0][(b >> 32) & 0xFF];
        ++lanes[1][(b >> 40) & 0xFF];
        ++lanes[2][(b >> 48) & 0xFF];
        ++lanes[3][b >> 56];
    }
    for (; i < size; ++i) ++lanes[0][data[i]];
    for (int v = 0; v < 256; ++v)
        counts[v] += std::int64_t{lanes[0][v]} + lanes[1][v] + lanes[2][v] + lanes[3][v];
}

// Counts [begin, end) of the file into `counts`; returns the bytes delivered, or -1 when
// the chunk buffer cannot be had.
std::int64_t CountRange(const ReadOnlyFile& file, std::int64_t begin, std::int64_t end, ByteHistogram& counts) {
    const auto buffer = TryAllocate(std::min(ChunkBytes, std::max<std::int64_t>(end - begin, 1)));
    if (!buffer) return -1;
    std::int64_t delivered = 0;
    for (std::int64_t offset = begin; offset < end;) {
        const std::int64_t want = std::min(ChunkBytes, end - offset);
        const std::int64_t got = file.ReadAt(offset, buffer.get(), want);
        CountBytes({buffer.get(), static_cast<std::size_t>(got)}, counts);
        delivered += got;
        if (got < want) break;  // the file ended early: count what it gave
        offset += got;
    }
    return delivered;
}

}  // namespace

void CountBytes(std::span<const std::uint8_t> data, ByteHistogram& counts) {
    for (std::size_t done = 0; done < data.size(); done += FlushBytes)
        CountBlock(data.data() + done, std::min(FlushBytes, data.size() - done), counts);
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
    CountResult result;
    ReadOnlyFile file;
    if (!file.Open(path)) {
        result.status = ReadStatus::CantOpen;
        return result;
    }
    const std::int64_t size = file.Size();
    std::int64_t delivered = 0;
    if (size >= TwoThreadThreshold && std::thread::hardware_concurrency() > 1) {
        // Two halves, each thread with its own tables; the split lies on a chunk edge.
        const std::int64_t split = (size / 2 / ChunkBytes) * ChunkBytes;
        ByteHistogram second{};
        std::int64_t secondDelivered = 0;
        std::thread helper([&] { secondDelivered = CountRange(file, split, size, second); });
        const std::int64_t firstDelivered = CountRange(file, 0, split, result.counts);
        helper.join();
        if (firstDelivered < 0 || secondDelivered < 0) {
            result = CountResult{};
            result.status = ReadStatus::NoMemory;
            return result;
        }
        // A file that shrank under us: keep only what a front-to-back read would have seen.
        if (firstDelivered < split) second = ByteHistogram{}, secondDelivered = 0;
        for (int v = 0; v < 256; ++v) result.counts[v] += second[v];
        delivered = firstDelivered + secondDelivered;
    } else {
        delivered = CountRange(file, 0, size, result.counts);
        if (delivered < 0) {
            result = CountResult{};
            result.status = ReadStatus::NoMemory;
            return result;
        }
    }
    result.bytesCounted = delivered;
    ApplyExclusions(result.counts, excluded);
    result.maxCount = MaxCountOf(result.counts);
    return result;
}
