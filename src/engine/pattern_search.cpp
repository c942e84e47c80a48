#include "engine/pattern_search.h"

#include "core/file_access.h"
#include "engine/stream_pass.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Large enough that a read costs little beside the scan, small enough to stay in cache.
constexpr std::int64_t SearchPieceBytes = std::int64_t{1} << 20;

// Scans one buffer for hits starting in [0, starts). A long exact run (the anchor) is found
// by memmem, which skips ahead by much of its length. Otherwise, with two bytes that must
// match (each exactly, or a letter in either case), sixteen starts at a time are tested on
// both at once and only the starts where both match are checked whole: for random data one
// start in 65,536, so the scan runs at the speed of reading, wildcards or not. With one such
// byte, memchr finds its places; with none, every start is checked.
class Scanner {
public:
    explicit Scanner(const BytePattern& pattern) : pattern(pattern) {
        std::vector<std::size_t> fixed;
        for (std::size_t i = 0; i < pattern.Size(); ++i)
            if (!pattern.IsWild(i)) fixed.push_back(i);
        if (fixed.empty()) return;
        first = fixed.front();
        // The second apart from the first and of another value where there is one: a run of
        // one value (zeros, padding) then does not make every start a candidate.
        second = fixed.back();
        for (auto i = fixed.rbegin(); i != fixed.rend(); ++i)
            if (pattern.Bytes()[*i] != pattern.Bytes()[first]) {
                second = *i;
                break;
            }
        pair = second != first;
        if (!pair) single = !pattern.Folds(first);
    }

    // Calls onHit(index) for each hit starting in [0, starts) of `data`, which holds at least
    // starts + Size() - 1 bytes. Stops when onHit returns false.
    template <class OnHit>
    void Scan(const std::uint8_t* data, std::int64_t starts, OnHit&& onHit) const {
        if (pattern.AnchorLength() >= LongAnchor) return ScanAnchor(data, starts, onHit);
        std::int64_t at = 0;
        if (pair) {
#if defined(__SSE2__)
            at = ScanPairs(data, starts, onHit);
            if (at < 0) return;
#endif
        } else if (single) {
            const std::uint8_t wanted = pattern.Bytes()[first];
            for (const std::uint8_t* cursor = data + first; at < starts;) {
                const void* found = std::memchr(cursor, wanted, static_cast<std::size_t>(starts - at));
                if (!found) return;
                at = (static_cast<const std::uint8_t*>(found) - data) - static_cast<std::int64_t>(first);
                if (pattern.MatchesAt(data + at) && !onHit(at)) return;
                cursor = data + first + ++at;
            }
            return;
        }
        for (; at < starts; ++at)
            if (pattern.MatchesAt(data + at) && !onHit(at)) return;
    }

private:
    // memmem skips up to the needle's length less one at a step; below this the vectors win.
    static constexpr std::size_t LongAnchor = 8;

    template <class OnHit>
    void ScanAnchor(const std::uint8_t* data, std::int64_t starts, OnHit& onHit) const {
        const auto anchorAt = static_cast<std::int64_t>(pattern.AnchorStart());
        const std::size_t anchorLength = pattern.AnchorLength();
        const std::uint8_t* const anchor = pattern.Bytes().data() + anchorAt;
        // The anchor of a hit starting at i lies at i + anchorAt.
        const std::uint8_t* cursor = data + anchorAt;
        const std::uint8_t* const last = data + anchorAt + starts - 1;  // last anchor start allowed
        while (cursor <= last) {
            const auto window = static_cast<std::size_t>(last - cursor) + anchorLength;
            const void* found = ::memmem(cursor, window, anchor, anchorLength);
            if (!found) return;
            const auto* const spot = static_cast<const std::uint8_t*>(found);
            const std::int64_t start = (spot - data) - anchorAt;
            if (pattern.MatchesAt(data + start) && !onHit(start)) return;
            cursor = spot + 1;
        }
    }

#if defined(__SSE2__)
    // The starts in [0, starts) a whole number of vectors holds; returns where the rest
    // begins, or -1 when onHit said stop.
    template <class OnHit>
    std::int64_t ScanPairs(const std::uint8_t* data, std::int64_t starts, OnHit& onHit) const {
        // A letter that folds is compared with its 20h bit set, as both its cases have it.
        const auto lane = [this](std::size_t i, __m128i& value, __m128i& fold) {
            const bool folds = pattern.Folds(i);
            value = _mm_set1_epi8(static_cast<char>(pattern.Bytes()[i] | (folds ? 0x20 : 0)));
            fold = _mm_set1_epi8(static_cast<char>(folds ? 0x20 : 0));
        };
        __m128i firstValue, firstFold, secondValue, secondFold;
        lane(first, firstValue, firstFold);
        lane(second, secondValue, secondFold);
        const std::uint8_t* const a = data + first;
        const std::uint8_t* const b = data + second;
        std::int64_t at = 0;
        // The loads reach at + second + 15 < starts + Size() - 1: within the data.
        for (; at + 16 <= starts; at += 16) {
            const __m128i x = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at)), firstFold);
            const __m128i y = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at)), secondFold);
            auto mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, firstValue), _mm_cmpeq_epi8(y, secondValue))));
            while (mask != 0) {
                const std::int64_t start = at + std::countr_zero(mask);
                if (pattern.MatchesAt(data + start) && !onHit(start)) return -1;
                mask &= mask - 1;
            }
        }
        return at;
    }
#endif

    const BytePattern& pattern;
    std::size_t first = 0;
    std::size_t second = 0;
    bool pair = false;    // two bytes to test
    bool single = false;  // one exact byte for memchr
};

struct Reader {
    ReadOnlyFile file;
    std::unique_ptr<std::uint8_t[]> buffer;
    std::int64_t capacity = 0;
};

// Hits starting in [begin, end) (each lying wholly before `limit`), front to back; onHit
// returning false stops. Returns the status.
template <class OnHit>
SearchStatus ScanForward(Reader& reader, const BytePattern& pattern, std::int64_t begin, std::int64_t end,
                         std::int64_t limit, SearchControl& control, OnHit&& onHit) {
    const auto overlap = static_cast<std::int64_t>(pattern.Size()) - 1;
    end = std::min(end, limit - overlap);
    const Scanner scanner(pattern);
    for (std::int64_t at = begin; at < end;) {
        if (control.cancel.load(std::memory_order_relaxed)) return SearchStatus::Cancelled;
        const std::int64_t starts = std::min(SearchPieceBytes, end - at);
        const std::int64_t want = starts + overlap;
        const std::int64_t got = reader.file.ReadAt(at, reader.buffer.get(), want);
        if (reader.file.ReadFailed()) return SearchStatus::ReadFailed;
        // A file that shrank: the hits the bytes delivered hold, and no more.
        const std::int64_t usable = std::min(starts, got - overlap);
        bool going = true;
        if (usable > 0)
            scanner.Scan(reader.buffer.get(), usable, [&](std::int64_t index) { return going = onHit(at + index); });
        control.bytesDone.fetch_add(starts, std::memory_order_relaxed);
        if (!going || got < want) break;
        at += starts;
    }
    return SearchStatus::Ok;
}

// The last hit starting in [begin, end), read back to front.
SearchStatus ScanBackward(Reader& reader, const BytePattern& pattern, std::int64_t begin, std::int64_t end,
                          std::int64_t limit, SearchControl& control, std::optional<std::int64_t>& found) {
    const auto overlap = static_cast<std::int64_t>(pattern.Size()) - 1;
    end = std::min(end, limit - overlap);
    for (std::int64_t stop = end; stop > begin;) {
        const std::int64_t at = std::max(begin, stop - SearchPieceBytes);
        std::optional<std::int64_t> lastHere;
        const SearchStatus status = ScanForward(reader, pattern, at, stop, limit, control, [&](std::int64_t offset) {
            lastHere = offset;
            return true;
        });
        if (status != SearchStatus::Ok) return status;
        if (lastHere) {
            found = lastHere;
            return SearchStatus::Ok;
        }
        stop = at;
    }
    return SearchStatus::Ok;
}

SearchStatus OpenReader(const std::string& path, const BytePattern& pattern, Reader& reader) {
    if (!reader.file.Open(path)) return SearchStatus::CantOpen;
    reader.capacity = std::clamp<std::int64_t>(reader.file.Size(), 1, SearchPieceBytes) +
                      static_cast<std::int64_t>(pattern.Size());
    reader.buffer = TryAllocate(reader.capacity);
    return reader.buffer ? SearchStatus::Ok : SearchStatus::NoMemory;
}

// The hits of a stream, chunk by chunk as the pass reads them: each chunk is scanned behind
// the last bytes of the one before, so a hit that crosses between them is found once.
class StreamFindWork final : public StreamWork {
public:
    StreamFindWork(const BytePattern& pattern, const std::function<void(std::int64_t)>& onHit)
        : scanner(pattern), overlap(static_cast<std::int64_t>(pattern.Size()) - 1), onHit(onHit) {}

    bool Start(const StreamStart&) override {
        buffer = TryAllocate(StreamChunkBytes + overlap);
        return buffer != nullptr;
    }

    void Take(const StreamChunk& chunk) override {
        const auto length = static_cast<std::int64_t>(chunk.bytes.size());
        if (length > 0) std::memcpy(buffer.get() + kept, chunk.bytes.data(), chunk.bytes.size());
        const std::int64_t held = kept + length;
        const std::int64_t base = chunk.offset - kept;
        if (held > overlap) {
            scanner.Scan(buffer.get(), held - overlap, [&](std::int64_t index) {
                ++hits;
                if (onHit) onHit(base + index);
                return true;
            });
        }
        kept = std::min(overlap, held);
        std::memmove(buffer.get(), buffer.get() + held - kept, static_cast<std::size_t>(kept));
    }

    std::int64_t hits = 0;

private:
    const Scanner scanner;
    const std::int64_t overlap;
    const std::function<void(std::int64_t)>& onHit;
    std::unique_ptr<std::uint8_t[]> buffer;
    std::int64_t kept = 0;  // bytes at the buffer's start, from before the next chunk
};

}  // namespace

PatternHit FindPattern(const std::string& path, const BytePattern& pattern, std::int64_t from, bool backward,
                       bool inclusive, SearchControl& control) {
    PatternHit result;
    Reader reader;
    if (pattern.Empty()) return result;
    result.status = OpenReader(path, pattern, reader);
    if (result.status != SearchStatus::Ok) return result;
    const std::int64_t size = reader.file.Size();
    control.size.store(size);
    from = std::clamp<std::int64_t>(from, 0, size);
    if (!backward) {
        const std::int64_t first = inclusive ? from : from + 1;
        const auto take = [&](std::int64_t offset) {
            result.offset = offset;
            return false;
        };
        result.status = ScanForward(reader, pattern, first, size, size, control, take);
        if (result.status == SearchStatus::Ok && !result.offset) {
            result.status = ScanForward(reader, pattern, 0, std::min(first, size), size, control, take);
            result.wrapped = result.offset.has_value();
        }
    } else {
        const std::int64_t stop = inclusive ? from + 1 : from;
        result.status = ScanBackward(reader, pattern, 0, stop, size, control, result.offset);
        if (result.status == SearchStatus::Ok && !result.offset) {
            result.status = ScanBackward(reader, pattern, std::max<std::int64_t>(stop, 0), size, size, control,
                                         result.offset);
            result.wrapped = result.offset.has_value();
        }
    }
    if (control.cancel.load()) result.status = SearchStatus::Cancelled;
    if (result.status != SearchStatus::Ok) result.offset.reset();
    return result;
}

HitCount FindAllPattern(const std::string& path, const BytePattern& pattern, ByteRange range,
                        const std::function<void(std::int64_t offset)>& onHit, SearchControl& control) {
    HitCount result;
    Reader reader;
    if (pattern.Empty()) return result;
    result.status = OpenReader(path, pattern, reader);
    if (result.status != SearchStatus::Ok) return result;
    const std::int64_t size = reader.file.Size();
    const ByteRange within = range.WithinFile(size);
    control.size.store(within.Length());
    result.status = ScanForward(reader, pattern, within.start, within.end, within.end, control, [&](std::int64_t offset) {
        ++result.hits;
        if (onHit) onHit(offset);
        return true;
    });
    if (control.cancel.load()) result.status = SearchStatus::Cancelled;
    return result;
}

HitCount FindAllPatternStream(int fd, const BytePattern& pattern, const std::function<void(std::int64_t offset)>& onHit,
                              SearchControl& control) {
    HitCount result;
    if (pattern.Empty()) return result;
    StreamFindWork work(pattern, onHit);
    StreamOptions options;
    options.cancel = &control.cancel;
    options.bytesDone = &control.bytesDone;
    const StreamResult streamed = StreamDescriptor(fd, work, options);
    result.hits = work.hits;
    switch (streamed.status) {
    case StreamStatus::Ok: break;
    case StreamStatus::CantOpen: result.status = SearchStatus::CantOpen; break;
    case StreamStatus::NoMemory: result.status = SearchStatus::NoMemory; break;
    case StreamStatus::ReadFailed: result.status = SearchStatus::ReadFailed; break;
    case StreamStatus::Cancelled: result.status = SearchStatus::Cancelled; break;
    }
    return result;
}
