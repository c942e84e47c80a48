#pragma once
// Counting byte pairs: for every byte but the last, the pair of it and the byte that
// follows it, 65,536 counters. No GUI; the byte-pairs view and --digram read them.

#include "core/byte_range.h"
#include "engine/byte_count.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr int PairValues = 65536;

// counts[first * 256 + second]
using PairHistogram = std::vector<std::int64_t>;

// Counts the pairs of a run of bytes given a piece at a time: the pair across two pieces
// counts once, as if the bytes had come in one piece.
class PairCounter {
public:
    PairCounter();
    void Add(std::span<const std::uint8_t> bytes);
    // Adds the pairs counted so far to `counts` (sized PairValues) and starts again, with
    // no byte before the next piece.
    void MoveTo(PairHistogram& counts);
    // The next piece does not follow the last one: no pair is counted across.
    void Cut() { previous = -1; }
    // One pair counted on its own, whatever came before or comes next.
    void AddPair(std::uint8_t first, std::uint8_t second);

private:
    void Fold();

    // Two tables, for pairs starting at even and at odd positions, so that a run of one
    // pair does not wait on one counter; 32-bit, folded into 64-bit totals before they wrap.
    std::vector<std::uint32_t> lanes;
    std::array<std::uint64_t, 256> runs{};  // pairs of one value counted eight at a time
    PairHistogram totals;
    std::int64_t sinceFold = 0;
    int previous = -1;  // the last byte of the previous piece; -1 for none
};

struct PairCountResult {
    PairHistogram counts;           // PairValues entries, counts[first * 256 + second]; empty after a failure
    std::int64_t pairs = 0;         // the sum of the counts: one less than the bytes read, 0 for none
    std::int64_t bytesCounted = 0;  // bytes the file delivered
    ReadStatus status = ReadStatus::Ok;
};

// Every pair of neighbouring bytes in `range` of the regular file or block device at `path`
// (raw bytes), the range cut to the size found on opening; WholeFile for all of it. Runs on
// the streaming pass (engine/stream_pass.h): each thread counts the chunks it reads into
// tables of its own, the pairs across two chunks are matched up by the chunks' edge bytes,
// and the tables are added up at the end; memory does not grow with the range. Progress,
// cancel and the size found go through `control`, as for CountFile: once `cancel` is set
// the result is Cancelled with no counts. A read that fails gives CantOpen, as a count does;
// a file that shrinks gives the pairs of the bytes its reads delivered.
[[nodiscard]] PairCountResult CountPairsFile(const std::string& path, ByteRange range, CountControl& control);

// CountPairsFile over what the descriptor `fd` delivers until its end (standard input, a
// pipe), on the calling thread. A read that fails gives CantOpen.
[[nodiscard]] PairCountResult CountPairsStream(int fd);
