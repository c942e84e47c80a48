#pragma once
// Where a byte pattern occurs in a file: the next or previous hit from an offset, wrapping
// at the ends, and every hit in a range. The file is read in pieces that overlap by the
// pattern's length less one, so a hit across two reads is found once, and memory does not
// grow with the file. No GUI.

#include "core/byte_range.h"
#include "engine/byte_pattern.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

enum class SearchStatus { Ok, CantOpen, ReadFailed, NoMemory, Cancelled };

// What a search running on another thread shares with whoever waits for it.
struct SearchControl {
    std::atomic<std::int64_t> size{-1};       // the range's length, once known
    std::atomic<std::int64_t> bytesDone{0};   // grows by a piece at a time
    std::atomic<bool> cancel{false};          // stops the search before its next piece
};

struct PatternHit {
    SearchStatus status = SearchStatus::Ok;
    std::optional<std::int64_t> offset;  // none when the pattern does not occur
    bool wrapped = false;                // found only after passing the file's end (or start)
};

// The first hit starting after `from` (at `from` itself when `inclusive`), or, going
// backward, the last one starting before it; when there is none that way, the search goes
// on from the other end of the file up to `from` and says it wrapped.
[[nodiscard]] PatternHit FindPattern(const std::string& path, const BytePattern& pattern, std::int64_t from,
                                     bool backward, bool inclusive, SearchControl& control);

struct HitCount {
    SearchStatus status = SearchStatus::Ok;
    std::int64_t hits = 0;
};

// Every hit that lies wholly in `range` (clamped to the file; an empty range means the whole
// file), in file order, each told to `onHit` on the calling thread. Overlapping hits all
// count ("AA" occurs three times in "AAAA").
[[nodiscard]] HitCount FindAllPattern(const std::string& path, const BytePattern& pattern, ByteRange range,
                                      const std::function<void(std::int64_t offset)>& onHit, SearchControl& control);

// Every hit in what the descriptor `fd` delivers (standard input, a pipe) up to its end, as
// FindAllPattern tells them: the stream is read once, in order, keeping the pattern's length
// less one byte of each chunk for the hits that cross into the next. control.size stays -1.
[[nodiscard]] HitCount FindAllPatternStream(int fd, const BytePattern& pattern,
                                            const std::function<void(std::int64_t offset)>& onHit,
                                            SearchControl& control);
