/*
 * Builds and queries a summary of a file's bytes for the map: each leaf holds per-class byte
 * counts and an entropy total, and levels above them sum groups of Fanout nodes. The streaming
 * pass calls Prepare once, then AddChunk on either of two threads, then MarkDone to publish how
 * far all leaves are filled. Aggregate adds tree nodes only for leaves below that mark, so
 * Readable, SumLeaves and SummaryCursor answer only for finished bytes. Entropy is stored as
 * fixed-point bits per byte times bytes, so sums over any range add up and MeanBits divides back
 * out.
 */
#include "map/map_summary.h"

#include "core/file_access.h"
#include "engine/block_entropy.h"
#include "engine/byte_count.h"
#include "engine/entropy_profile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int Fanout = 16;

// n <= 1 returns 1 before bit_ceil, so zero and negative sizes never reach the unsigned cast; 5
// gives 8, 8 gives 8.
std::int64_t PowerOfTwoAtLeast(std::int64_t n) {
    return n <= 1 ? 1 : static_cast<std::int64_t>(std::bit_ceil(static_cast<std::uint64_t>(n)));
}

// round(total * part / whole) without overflow, for apportioning a leaf; in 64 bits where
// they suffice, as they nearly always do.
std::int64_t Share(std::uint64_t total, std::int64_t part, std::int64_t whole) {
    // Example: total 10, part 3, whole 8: product 30, plus 4 is 34, shifted right by 3 is 4, which
    // is round(3.75).
    const auto p = static_cast<std::uint64_t>(part), w = static_cast<std::uint64_t>(whole);
    if (total == 0) return 0;
    std::uint64_t product = 0;
    // The product plus half the divisor must fit in 64 bits; otherwise the 128-bit path below
    // gives the same rounding.
    if (!__builtin_mul_overflow(total, p, &product) && product <= ~std::uint64_t{0} - w / 2) {
        // A whole leaf's length is a power of two: a shift, once per pixel edge of a map.
        if ((w & (w - 1)) == 0) return static_cast<std::int64_t>((product + w / 2) >> std::countr_zero(w));
        return static_cast<std::int64_t>((product + w / 2) / w);
    }
    const unsigned __int128 wide = static_cast<unsigned __int128>(total) * p;
    return static_cast<std::int64_t>((wide + w / 2) / w);
}

}  // namespace

std::int64_t RangeSummary::Bytes() const {
    std::int64_t total = 0;
    for (const std::int64_t c : classes) total += c;
    return total;
}

double RangeSummary::MeanBits() const {
    const std::int64_t bytes = Bytes();
    return bytes > 0 ? static_cast<double>(entropy) / EntropyFixedOne / static_cast<double>(bytes) : 0.0;
}

RangeSummary& RangeSummary::operator+=(const RangeSummary& other) {
    for (int c = 0; c < ClassCount; ++c) classes[c] += other.classes[c];
    entropy += other.entropy;
    return *this;
}

RangeSummary& RangeSummary::operator-=(const RangeSummary& other) {
    for (int c = 0; c < ClassCount; ++c) classes[c] -= other.classes[c];
    entropy -= other.entropy;
    return *this;
}

std::int64_t EntropyUnitFor(std::int64_t size) {
    // Before the clamp, a 1 GiB file gives 2^30 >> 18 = 4096; smaller files fall to
    // MinEntropyUnit.
    return std::clamp(PowerOfTwoAtLeast(std::max<std::int64_t>(size, 0) >> 18), MinEntropyUnit, MaxEntropyUnit);
}

std::int64_t LeafBytesFor(std::int64_t size) {
    const std::int64_t bytes = std::max<std::int64_t>(size, 0);
    // Ceiling division, so MaxMapLeaves leaves of this size always cover the file; the leaf is
    // then a power of two and never below the entropy unit.
    const std::int64_t perLeaf = bytes / MaxMapLeaves + (bytes % MaxMapLeaves != 0 ? 1 : 0);
    return std::max(EntropyUnitFor(size), PowerOfTwoAtLeast(perLeaf));
}

const std::array<std::uint8_t, 256>& ClassIndexTable() {
    // Built once on first use from ClassOf, so the per-byte loops index an array instead of
    // calling it.
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        for (int v = 0; v < 256; ++v) t[v] = static_cast<std::uint8_t>(ClassOf(static_cast<std::uint8_t>(v)));
        return t;
    }();
    return table;
}

UnitCounter::UnitCounter(std::int64_t unitBytes)
    : unit(std::clamp(unitBytes, MinEntropyUnit, MaxEntropyUnit)),
      nLog2N(static_cast<std::size_t>(unit) + 1) {
    // n·log2 n for every count a unit can reach, so Bits sums table entries instead of taking
    // logarithms.
    for (std::int64_t n = 0; n <= unit; ++n) nLog2N[static_cast<std::size_t>(n)] = NLog2N(n);
}

double UnitCounter::ScaleOf(std::int64_t length) {
    // A full unit and lengths 0 or 1 are left unscaled; a short tail is raised by the ratio of
    // random-data entropies, putting it on the full unit's scale.
    if (length >= unit || length < 2) return 1.0;
    // Only a file's last unit is short: worked out once, as RandomBlockEntropy is slow.
    if (length != shortLength) {
        shortLength = length;
        shortScale = RandomBlockEntropy(unit) / RandomBlockEntropy(length);
    }
    return shortScale;
}

std::uint64_t UnitCounter::Bits(std::span<const std::uint8_t> bytes, std::int64_t* classes) {
    const auto n = static_cast<std::int64_t>(std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(unit)));
    if (n <= 0) return 0;
    const std::uint8_t* const data = bytes.data();
    // A unit of one value (zeros, FFh fill) is common on disks and needs no histogram.
    bool constant = true;
    // The first byte repeated across eight bytes, so each step below compares a whole word.
    std::uint64_t first = 0x0101010101010101ull * data[0];
    std::int64_t i = 0;
    for (; i + 8 <= n && constant; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        constant = word == first;
    }
    for (; i < n && constant; ++i) constant = data[i] == data[0];
    if (constant) {
        // A one-value unit has zero entropy and all its bytes fall into that value's class.
        if (classes) classes[ClassIndexTable()[data[0]]] += n;
        return 0;
    }
    // Four lane tables, as the byte count has, so a run of one value does not wait on one counter.
    CountByteLanes(data, static_cast<std::size_t>(n), lanes);
    alignas(64) std::uint16_t counts[256];
    for (int v = 0; v < 256; ++v)
        counts[v] = static_cast<std::uint16_t>(lanes[0][v] + lanes[1][v] + lanes[2][v] + lanes[3][v]);
    // The lane tables are left at zero so the next unit counts from scratch.
    std::memset(lanes, 0, sizeof lanes);
    double sum = 0.0;
    for (int v = 0; v < 256; ++v) sum += nLog2N[counts[v]];
    if (classes) {
        // Text is tab, LF, CR and 20h–7Eh; control is 01h–1Fh and 7Fh without those three; High is
        // everything left after zero, FFh, text and control.
        std::int64_t text = std::int64_t{counts[0x09]} + counts[0x0A] + counts[0x0D];
        for (int v = 0x20; v < 0x7F; ++v) text += counts[v];
        std::int64_t control = std::int64_t{counts[0x7F]} - counts[0x09] - counts[0x0A] - counts[0x0D];
        for (int v = 0x01; v < 0x20; ++v) control += counts[v];
        classes[static_cast<int>(ByteClass::Zero)] += counts[0x00];
        classes[static_cast<int>(ByteClass::Ones)] += counts[0xFF];
        classes[static_cast<int>(ByteClass::Text)] += text;
        classes[static_cast<int>(ByteClass::Control)] += control;
        classes[static_cast<int>(ByteClass::High)] += n - counts[0x00] - counts[0xFF] - text - control;
    }
    // Capped at 8 bits per byte, as scaling a short unit may push it past.
    const double bits = std::min(8.0, EntropyFromSum(sum, n) * ScaleOf(n));
    return static_cast<std::uint64_t>(std::llround(bits * EntropyFixedOne));
}

RangeSummary SummariseBytes(std::span<const std::uint8_t> bytes, std::int64_t bytesStart, ByteRange range,
                            std::int64_t unitBytes) {
    RangeSummary summary;
    UnitCounter counter(unitBytes);
    const std::int64_t unit = counter.UnitBytes();
    const std::int64_t have = bytesStart + static_cast<std::int64_t>(bytes.size());
    const ByteRange wanted{std::max(range.start, bytesStart), std::min(range.end, have)};
    const auto& classOf = ClassIndexTable();
    // Units start at multiples of the unit from file offset 0, as the streaming pass cuts them, so
    // a range read here gets the same entropies as the summary gives.
    for (std::int64_t u = wanted.start / unit * unit; u < wanted.end; u += unit) {
        const std::int64_t from = std::max(u, bytesStart);
        const std::int64_t to = std::min(u + unit, have);
        // The unit's entropy uses all of it that `bytes` holds, but is charged only for the bytes
        // inside the range.
        const std::uint64_t bits =
            counter.Bits(bytes.subspan(static_cast<std::size_t>(from - bytesStart), static_cast<std::size_t>(to - from)));
        const std::int64_t partFrom = std::max(u, wanted.start);
        const std::int64_t partTo = std::min(u + unit, wanted.end);
        for (std::int64_t at = partFrom; at < partTo; ++at) ++summary.classes[classOf[bytes[static_cast<std::size_t>(at - bytesStart)]]];
        summary.entropy += bits * static_cast<std::uint64_t>(partTo - partFrom);
    }
    return summary;
}

bool MapSummary::Prepare(std::int64_t fileSize) {
    size = std::max<std::int64_t>(fileSize, 0);
    unitBytes = EntropyUnitFor(size);
    leafBytes = LeafBytesFor(size);
    // Ceiling: a file of 10 000 bytes with 4096-byte leaves has 3 leaves, the last of 1808 bytes.
    leafCount = size / leafBytes + (size % leafBytes != 0 ? 1 : 0);
    built = 0;
    done.store(0, std::memory_order_relaxed);
    levels.clear();
    try {
        // At least one leaf, so an empty file still has an array to index.
        leaves = std::make_unique<Leaf[]>(static_cast<std::size_t>(std::max<std::int64_t>(leafCount, 1)));
        // Each level reserved at its final size: 1000 leaves give levels of 62 and 3 nodes, and
        // MemoryBytes counts that capacity.
        for (std::int64_t n = leafCount / Fanout; n > 0; n /= Fanout) {
            levels.emplace_back();
            levels.back().reserve(static_cast<std::size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        // On failure the summary holds no leaves and the caller is told to stop.
        leaves.reset();
        levels.clear();
        return false;
    }
    return true;
}

std::int64_t MapSummary::MemoryBytes() const {
    std::int64_t bytes = leafCount * static_cast<std::int64_t>(sizeof(Leaf));
    for (const auto& level : levels) bytes += static_cast<std::int64_t>(level.capacity() * sizeof(RangeSummary));
    return bytes;
}

void MapSummary::AddChunk(std::int64_t offset, std::span<const std::uint8_t> bytes, UnitCounter& counter) {
    const std::int64_t unit = counter.UnitBytes();
    const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
    for (std::int64_t leafStart = offset / leafBytes * leafBytes; leafStart < end; leafStart += leafBytes) {
        const std::int64_t from = std::max(leafStart, offset);
        const std::int64_t to = std::min(leafStart + leafBytes, end);
        std::int64_t classes[ClassCount] = {};
        std::uint64_t entropy = 0;
        // Each unit's bits are weighted by its length, so a short tail counts for only the bytes
        // it has.
        for (std::int64_t u = from; u < to; u += unit) {
            const std::int64_t length = std::min(unit, to - u);
            entropy += counter.Bits(bytes.subspan(static_cast<std::size_t>(u - offset), static_cast<std::size_t>(length)),
                                    classes) *
                       static_cast<std::uint64_t>(length);
        }
        Leaf& leaf = leaves[static_cast<std::size_t>(leafStart / leafBytes)];
        // A leaf covered by this one chunk is written outright; only a leaf split between chunks
        // needs the atomic additions below.
        if (from == leafStart && to == leafStart + leafBytes) {
            for (int c = 0; c < ClassCount; ++c) leaf.classes[c] = static_cast<std::uint32_t>(classes[c]);
            leaf.entropy = entropy;
        } else {
            // A leaf larger than a chunk, or the file's last: its parts may come on both threads.
            for (int c = 0; c < ClassCount; ++c)
                std::atomic_ref<std::uint32_t>(leaf.classes[c]).fetch_add(static_cast<std::uint32_t>(classes[c]),
                                                                          std::memory_order_relaxed);
            std::atomic_ref<std::uint64_t>(leaf.entropy).fetch_add(entropy, std::memory_order_relaxed);
        }
    }
}

void MapSummary::MarkDone(std::int64_t offset) {
    std::int64_t now = done.load(std::memory_order_relaxed);
    // Only ever raises the mark; a failed exchange reloads `now` and stops once another thread has
    // gone further. Release publishes this thread's leaf writes with the new mark.
    while (offset > now && !done.compare_exchange_weak(now, offset, std::memory_order_release, std::memory_order_relaxed)) {
    }
}

void MapSummary::Aggregate() {
    const std::int64_t doneBytes = Done();
    // Only once the whole file is done does the short last leaf count as complete.
    const std::int64_t complete = doneBytes >= size ? leafCount : doneBytes / leafBytes;
    // `built` keeps the leaves already aggregated, so a call with no new complete leaves does
    // nothing.
    if (complete <= built) return;
    // Each level gets the whole groups of the level below that are complete now.
    std::int64_t below = complete;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        std::vector<RangeSummary>& level = levels[k];
        const std::int64_t whole = below / Fanout;
        // Appends from the level's current size, so each node is summed once; with 40 complete
        // leaves level 0 gets nodes for leaves 0–31 and level 1 gets none.
        for (auto i = static_cast<std::int64_t>(level.size()); i < whole; ++i) {
            RangeSummary sum;
            for (std::int64_t j = i * Fanout; j < (i + 1) * Fanout; ++j)
                sum += k == 0 ? LeafSum(j) : levels[k - 1][static_cast<std::size_t>(j)];
            level.push_back(sum);
        }
        below = whole;
    }
    built = complete;
}

RangeSummary MapSummary::LeafSum(std::int64_t index) const {
    const Leaf& leaf = leaves[static_cast<std::size_t>(index)];
    RangeSummary sum;
    for (int c = 0; c < ClassCount; ++c) sum.classes[c] = leaf.classes[c];
    sum.entropy = leaf.entropy;
    return sum;
}

RangeSummary MapSummary::SumLeaves(std::int64_t first, std::int64_t last) const {
    RangeSummary sum;
    std::int64_t at = first;
    while (at < last) {
        // The largest aggregated node that starts at `at` and ends by `last`.
        std::int64_t span = 1;
        int level = -1;
        while (level + 1 < static_cast<int>(levels.size())) {
            const std::int64_t next = span * Fanout;
            // A node is used only when aligned at `at`, within `last`, and already built. Example:
            // leaves 16 to 50 take node 1 and node 2 of level 0, then leaves 48 and 49.
            if (at % next != 0 || at + next > last || (at / next) >= static_cast<std::int64_t>(levels[level + 1].size())) break;
            span = next;
            ++level;
        }
        sum += level < 0 ? LeafSum(at) : levels[static_cast<std::size_t>(level)][static_cast<std::size_t>(at / span)];
        at += span;
    }
    return sum;
}

std::int64_t MapSummary::Readable() const {
    const std::int64_t doneBytes = Done();
    // Rounded down to a whole leaf, as a partial leaf's counts are not final: done 10 000 with
    // 4096-byte leaves gives 8192.
    return doneBytes >= size ? size : doneBytes / leafBytes * leafBytes;
}

RangeSummary MapSummary::LeafShare(std::int64_t index, std::int64_t bytes) const {
    // Returns before reading the leaf, so a share of zero bytes at index leafCount never indexes
    // past the array.
    if (bytes <= 0) return {};
    const RangeSummary leaf = LeafSum(index);
    // The last leaf may be shorter than leafBytes.
    const std::int64_t length = std::min(leafBytes, size - index * leafBytes);
    // A whole leaf is returned exactly rather than rounded.
    if (bytes >= length) return leaf;
    RangeSummary share;
    for (int c = 0; c < ClassCount; ++c) share.classes[c] = Share(static_cast<std::uint64_t>(leaf.classes[c]), bytes, length);
    share.entropy = static_cast<std::uint64_t>(Share(leaf.entropy, bytes, length));
    return share;
}

RangeSummary MapSummary::Sum(ByteRange range) const {
    // Negative starts are treated as 0.
    SummaryCursor cursor(*this, std::max<std::int64_t>(range.start, 0));
    return cursor.To(range.end);
}

SummaryCursor::SummaryCursor(const MapSummary& summary, std::int64_t start)
    : summary(summary), at(std::min(start, summary.Readable())) {}

void SummaryCursor::Skip(std::int64_t end) {
    at = std::max(at, std::min(end, summary.Readable()));
    // The saved share of the current leaf no longer matches `at`, so the next To works it out
    // again.
    beforeKnown = false;
}

RangeSummary SummaryCursor::To(std::int64_t end) {
    end = std::min(end, summary.Readable());
    if (end <= at) return {};
    const std::int64_t leafBytes = summary.LeafBytes();
    // `before` is the estimated part of the current leaf already handed out; keeping it across
    // calls means successive To calls subtract exactly what the last one added, so steps sum to
    // the range with no rounding drift.
    if (!beforeKnown) before = summary.LeafShare(at / leafBytes, at % leafBytes);
    beforeKnown = true;
    const std::int64_t first = at / leafBytes;
    const std::int64_t last = end / leafBytes;
    RangeSummary sum;
    // Inside one leaf: the share up to `end` less the share up to `at`.
    if (first == last) {
        sum = summary.LeafShare(last, end % leafBytes);
        const RangeSummary upTo = sum;
        sum -= before;
        before = upTo;
    } else {
        // Example: 4096-byte leaves, at 1000, end 9000: leaf 0 minus its first 1000 bytes, leaf 1
        // whole, then 808 bytes' share of leaf 2.
        sum = summary.LeafSum(first);
        sum -= before;
        sum += summary.SumLeaves(first + 1, last);
        before = summary.LeafShare(last, end % leafBytes);
        sum += before;
    }
    at = end;
    return sum;
}

namespace {

// The map's part of the streaming pass: each thread summarises the chunks it read into the
// leaves, and the leaves before every chunk still in hand are told done.
class SummaryWork final : public StreamWork {
public:
    SummaryWork(MapSummary& summary, WorkControl& control) : summary(summary), control(control) {}

    bool Start(const StreamStart& start) override {
        // The number of lanes decides below whether another lane's progress limits the done mark.
        lanes = start.threads;
        if (!summary.Prepare(start.fileSize)) return false;
        // One counter per lane, as a counter's lane tables and short-unit cache change on every
        // call.
        for (auto& counter : counters) counter = std::make_unique<UnitCounter>(summary.UnitBytes());
        // Last: whoever waits reads the summary once it sees the size.
        control.total = start.fileSize;
        return true;
    }
    void Take(const StreamChunk& chunk) override {
        // The lane's mark drops to the chunk's start while it is added, so the other lane cannot
        // call these bytes done.
        marks[chunk.lane].store(chunk.offset, std::memory_order_relaxed);
        summary.AddChunk(chunk.offset, chunk.bytes, *counters[chunk.lane]);
        marks[chunk.lane].store(chunk.offset + chunk.wanted, std::memory_order_release);
        const std::int64_t other = marks[1 - chunk.lane].load(std::memory_order_acquire);
        // Bytes are done up to the lesser of this chunk's end and the other lane's mark, as that
        // lane may still be filling leaves below it; with one lane, this chunk's end.
        summary.MarkDone(std::min(chunk.offset + chunk.wanted, lanes > 1 ? other : chunk.offset + chunk.wanted));
    }
private:
    int lanes = 1;
    MapSummary& summary;
    WorkControl& control;
    std::unique_ptr<UnitCounter> counters[2];
    std::atomic<std::int64_t> marks[2] = {0, 0};
};

}  // namespace

StreamStatus SummariseFile(const std::string& path, MapSummary& summary, WorkControl& control) {
    return SummariseFile(path, WholeFile, summary, control);
}

StreamStatus SummariseFile(const std::string& path, ByteRange range, MapSummary& summary, WorkControl& control) {
    SummaryWork work(summary, control);
    StreamOptions options;
    options.cancel = &control.cancel;
    options.bytesDone = &control.done;
    if (range != WholeFile)
        if (const std::int64_t size = FileSizeOf(path); size >= 0) {
            // Whole leaves, as the summary of this size has them; a leaf is whole units.
            const std::int64_t leaf = LeafBytesFor(size);
            const ByteRange within = range.WithinFile(size);
            // Widened to whole leaves: 4096-byte leaves and range [5000, 9000) read [4096, 12288),
            // cut at the file's end.
            const std::int64_t start = within.start / leaf * leaf;
            const std::int64_t end = within.end / leaf * leaf + (within.end % leaf != 0 ? leaf : 0);
            options.range = ByteRange{start, std::min(end, size)};
        }
    const StreamResult result = StreamFile(path, work, options);
    // The leaves outside the range stay empty: none of the map of the range reads them.
    if (result.status == StreamStatus::Ok) summary.MarkDone(summary.FileSize());
    return result.status;
}
