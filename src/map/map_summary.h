#pragma once
// What the overview map knows of a file without holding it: for fixed leaves of its bytes,
// the count of each byte class and the sum of the bytes' entropy, aggregated in a tree, so
// that any range down to a leaf is summed without reading the file again. Made by one
// streaming pass. No GUI.
//
// The entropy of a byte is that of the aligned unit of UnitBytes() bytes that holds it, on
// the local-entropy scale of that unit size (engine/local_entropy.h EntropyLevel), so a
// range's entropy is the mean over its bytes, whichever way it is summed.

#include "core/byte_range.h"
#include "core/work_control.h"
#include "engine/byte_class.h"
#include "engine/stream_pass.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

constexpr int ClassCount = 5;  // indexed by static_cast<int>(ByteClass)

// Leaves at most; with the tree above them the summary stays near 35 MiB at any file size.
constexpr std::int64_t MaxMapLeaves = std::int64_t{1} << 20;
// The entropy unit grows with the file from the pattern view's 256 bytes to 4 KiB, so that
// the pass keeps pace with the byte count on large files; it is fixed for a file.
constexpr std::int64_t MinEntropyUnit = 256;
constexpr std::int64_t MaxEntropyUnit = 4096;
// The entropy sums are fixed point: bits times bytes, in 1/65536 bit, so sums are exact
// integers and a range summed from leaves equals the same range counted from its bytes.
constexpr double EntropyFixedOne = 65536.0;

// The summary of a run of bytes.
struct RangeSummary {
    std::array<std::int64_t, ClassCount> classes{};
    std::uint64_t entropy = 0;  // sum over the bytes of their unit's bits, in 1/65536 bit

    [[nodiscard]] std::int64_t Bytes() const;
    // The mean entropy of the bytes in bits; 0 for none.
    [[nodiscard]] double MeanBits() const;
    RangeSummary& operator+=(const RangeSummary& other);
    RangeSummary& operator-=(const RangeSummary& other);
    friend bool operator==(const RangeSummary&, const RangeSummary&) = default;
};

// The unit and leaf sizes for a file of `size` bytes (both powers of two, unit <= leaf).
[[nodiscard]] std::int64_t EntropyUnitFor(std::int64_t size);
[[nodiscard]] std::int64_t LeafBytesFor(std::int64_t size);

// Measures whole units one after another. A short unit (the file's last) has its bits put
// on the scale of a whole one, so its level reads the same as EntropyLevel at its own size.
class UnitCounter {
public:
    explicit UnitCounter(std::int64_t unitBytes);
    // The entropy of the unit `bytes` (at most unitBytes, not empty) in 1/65536 bit; with
    // `classes`, its bytes are also counted by class into it.
    [[nodiscard]] std::uint64_t Bits(std::span<const std::uint8_t> bytes, std::int64_t* classes = nullptr);
    [[nodiscard]] std::int64_t UnitBytes() const { return unit; }

private:
    // RandomBlockEntropy(unit) / RandomBlockEntropy(length): a short unit's bits to the scale of a whole one.
    [[nodiscard]] double ScaleOf(std::int64_t length);

    std::int64_t unit;
    std::vector<double> nLog2N;  // up to the unit size
    std::int64_t shortLength = 0;
    double shortScale = 1.0;
    alignas(64) std::uint16_t lanes[4][256] = {};
};

// The class of every byte value, as an index into RangeSummary::classes.
[[nodiscard]] const std::array<std::uint8_t, 256>& ClassIndexTable();

// The summary of the bytes `range` covers, counted directly from `bytes` (the file's from
// `bytesStart`, holding the range's units whole where the file has them): what the tree
// gives for a range at leaf size, and what the map reads below it.
[[nodiscard]] RangeSummary SummariseBytes(std::span<const std::uint8_t> bytes, std::int64_t bytesStart,
                                          ByteRange range, std::int64_t unitBytes);

class MapSummary {
public:
    // Room for a file of `size` bytes; false when it cannot be had.
    [[nodiscard]] bool Prepare(std::int64_t size);

    [[nodiscard]] std::int64_t FileSize() const { return size; }
    [[nodiscard]] std::int64_t LeafBytes() const { return leafBytes; }
    [[nodiscard]] std::int64_t UnitBytes() const { return unitBytes; }
    // Bytes from 0 whose leaves are complete (the pass so far, or the whole file).
    [[nodiscard]] std::int64_t Done() const { return done.load(std::memory_order_acquire); }
    // Bytes from 0 that may be summed now: Done() cut to whole leaves while the pass goes on
    // (a leaf larger than a chunk may be in hand on the other thread), the file once done.
    [[nodiscard]] std::int64_t Readable() const;
    // Bytes the summary holds: leaves and tree.
    [[nodiscard]] std::int64_t MemoryBytes() const;

    // The pass's part: the bytes of a chunk at `offset`, whole units from a unit boundary.
    // Chunks may come on two threads at once; a leaf that spans two chunks takes both.
    void AddChunk(std::int64_t offset, std::span<const std::uint8_t> bytes, UnitCounter& counter);
    // Everything before `offset` has been added: its leaves are read from now on, and the
    // tree is built over them when asked (Aggregate).
    void MarkDone(std::int64_t offset);
    // Builds the tree over the leaves done so far; on the thread that reads the summary.
    void Aggregate();

    // The sum over [range) within Readable(): whole leaves exactly, a leaf cut by the
    // range's ends in proportion to the part of it covered (SummaryCursor), each class
    // rounded on its own, so a cut part may count a few bytes more or fewer than it has.
    [[nodiscard]] RangeSummary Sum(ByteRange range) const;
    // The sum of the leaves [first, last), through the tree.
    [[nodiscard]] RangeSummary SumLeaves(std::int64_t first, std::int64_t last) const;
    [[nodiscard]] RangeSummary LeafSum(std::int64_t index) const;
    // The share of leaf `index` that its first `bytes` bytes take: each value apportioned by
    // bytes over the leaf's length, rounded to a whole number.
    [[nodiscard]] RangeSummary LeafShare(std::int64_t index, std::int64_t bytes) const;

private:
    struct Leaf {
        std::uint32_t classes[ClassCount];
        std::uint64_t entropy;
    };

    std::int64_t size = 0;
    std::int64_t leafBytes = 1;
    std::int64_t unitBytes = MinEntropyUnit;
    std::int64_t leafCount = 0;
    std::unique_ptr<Leaf[]> leaves;
    // levels[k][i] sums the leaves [i * 16^(k+1), (i + 1) * 16^(k+1)); built up to `built`
    // leaves, whole groups only.
    std::vector<std::vector<RangeSummary>> levels;
    std::int64_t built = 0;
    std::atomic<std::int64_t> done{0};
};

// Sums consecutive ranges from `start` on, each from where the last ended, as a map's pixels
// are summed: the share of a leaf cut by a pixel edge is worked out once for both pixels, so
// the parts of a leaf that neighbouring pixels take add up to the leaf.
class SummaryCursor {
public:
    SummaryCursor(const MapSummary& summary, std::int64_t start);
    // The sum of [where the last range ended, end); end is cut to summary.Readable().
    [[nodiscard]] RangeSummary To(std::int64_t end);
    // Moves on to `end` without summing (the map takes a pixel inside one leaf from the leaf).
    void Skip(std::int64_t end);

private:
    const MapSummary& summary;
    std::int64_t at;
    RangeSummary before;  // the share of the leaf holding `at` that lies before it
    bool beforeKnown = false;
};

// Streams the file at `path` (raw bytes) into `summary` (prepared here, for the size found
// on opening). `control` stops it and is told the bytes read (done) and the size found
// (total), the size once the summary is prepared for it: from then on another thread may
// read the summary (what is done of it). The leaves done grow as it goes (MapSummary::Done), so another thread may
// draw from them meanwhile.
[[nodiscard]] StreamStatus SummariseFile(const std::string& path, MapSummary& summary, WorkControl& control);
// The same for a map of `range` alone: the summary is made for the whole file (its size, unit
// and leaves, so the range sums as it would in the whole file's summary), but only the leaves
// that hold the range are read; the others stay empty. A range of a huge file then costs the
// range and a leaf at each end, not the file.
[[nodiscard]] StreamStatus SummariseFile(const std::string& path, ByteRange range, MapSummary& summary,
                                         WorkControl& control);
