#include "engine/string_chunk.h"

#include <algorithm>
#include <bit>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint64_t EvenBits = 0x5555555555555555ULL;
constexpr std::uint64_t OddBits = 0xAAAAAAAAAAAAAAAAULL;

[[nodiscard]] std::int64_t WordsFor(std::int64_t bits) { return bits / 64 + 1; }

// The printable and 00h bits of 64 bytes.
void MaskBlock(const std::uint8_t* data, std::uint64_t& printable, std::uint64_t& zero) {
#if defined(__SSE2__)
    // 20h-7Eh moved to 80h-DEh are the signed bytes below -33.
    const __m128i shift = _mm_set1_epi8(0x60);
    const __m128i limit = _mm_set1_epi8(static_cast<char>(0xDF));
    const __m128i tab = _mm_set1_epi8(0x09);
    const __m128i nul = _mm_setzero_si128();
    printable = zero = 0;
    for (int q = 0; q < 4; ++q) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * q));
        const __m128i p = _mm_or_si128(_mm_cmplt_epi8(_mm_add_epi8(v, shift), limit), _mm_cmpeq_epi8(v, tab));
        printable |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(p))) << (16 * q);
        zero |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nul))))
                << (16 * q);
    }
#else
    printable = zero = 0;
    for (int i = 0; i < 64; ++i) {
        printable |= static_cast<std::uint64_t>(IsStringByte(data[i])) << i;
        zero |= static_cast<std::uint64_t>(data[i] == 0) << i;
    }
#endif
}

// Bits set one after another from `from` on, below `end`.
std::int64_t OnesFrom(const std::uint64_t* words, std::int64_t from, std::int64_t end) {
    for (std::int64_t at = from; at < end;) {
        const int shift = static_cast<int>(at & 63);
        const int ones = std::countr_one(words[at >> 6] >> shift);
        if (ones < 64 - shift) return std::min(at + ones, end) - from;
        at += 64 - shift;
    }
    return std::max<std::int64_t>(end - from, 0);
}

// Bits set one after another ending at end - 1, none below `stop`.
std::int64_t OnesBefore(const std::uint64_t* words, std::int64_t end, std::int64_t stop) {
    for (std::int64_t at = end; at > stop;) {
        const int top = static_cast<int>((at - 1) & 63);
        const int ones = std::countl_one(words[(at - 1) >> 6] << (63 - top));
        if (ones < top + 1) return end - std::max(at - ones, stop);
        at -= top + 1;
    }
    return std::max<std::int64_t>(end - stop, 0);
}

void ClearBits(std::uint64_t* words, std::int64_t from, std::int64_t to) {
    while (from < to) {
        const int shift = static_cast<int>(from & 63);
        const int count = static_cast<int>(std::min<std::int64_t>(64 - shift, to - from));
        const std::uint64_t bits = count == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << count) - 1) << shift;
        words[from >> 6] &= ~bits;
        from += count;
    }
}

// The runs of set bits of minBits or more (at most 64), each told as [start, end). A window of
// minBits set bits ending in a word is found with shifts; a word without one holds no run to
// tell and is passed with a few instructions, which is most words of binary data.
template <class OnRun>
void RunsOfShort(const std::uint64_t* words, std::int64_t count, int minBits, OnRun&& onRun) {
    std::int64_t start = -1;  // of the run open at the last word's end
    std::uint64_t prev = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint64_t word = words[i];
        const std::int64_t base = i * 64;
        if (word == 0) {
            if (start >= 0 && base - start >= minBits) onRun(start, base);
            start = -1;
            prev = 0;
            continue;
        }
        std::uint64_t windows = word;
        for (int k = 1; k < minBits && windows != 0; ++k) windows &= (word << k) | (prev >> (64 - k));
        prev = word;
        if (start >= 0 && (windows != 0 || base - start >= minBits)) {
            const int ones = std::countr_one(word);
            if (ones == 64) continue;
            if (base + ones - start >= minBits) onRun(start, base + ones);
            windows &= ~std::uint64_t{0} << ones;
        }
        while (windows != 0) {
            const int at = std::countr_zero(windows);
            const std::uint64_t below = ~word & ((std::uint64_t{1} << at) - 1);
            const int first = below != 0 ? 64 - std::countl_zero(below) : 0;
            const int end = at + std::countr_one(word >> at);
            if (end == 64) break;
            onRun(base + first, base + end);
            windows &= ~std::uint64_t{0} << end;
        }
        const int trailing = std::countl_one(word);
        start = trailing > 0 ? base + 64 - trailing : -1;
    }
}

// The same for minBits beyond a word. A run that long touches a word's end: the runs inside a
// word, which touch neither, are too short, so each word needs only its first and last set bits.
template <class OnRun>
void RunsOfLong(const std::uint64_t* words, std::int64_t count, std::int64_t minBits, OnRun&& onRun) {
    std::int64_t start = -1;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint64_t word = words[i];
        const std::int64_t base = i * 64;
        if (start >= 0) {
            const int ones = std::countr_one(word);
            if (ones == 64) continue;
            if (base + ones - start >= minBits) onRun(start, base + ones);
            start = -1;
        }
        const int trailing = std::countl_one(word);
        if (trailing > 0) start = base + 64 - trailing;
    }
}

// A run's characters from byte `at` of the chunk, up to the cap.
void AppendText(std::span<const std::uint8_t> bytes, std::int64_t at, std::int64_t length, int step,
                std::int64_t cap, std::string& out) {
    const std::int64_t kept = std::min(length, cap);
    if (step == 1) {
        out.append(reinterpret_cast<const char*>(bytes.data() + at), static_cast<std::size_t>(kept));
        return;
    }
    const std::size_t before = out.size();
    out.resize(before + static_cast<std::size_t>(kept));
    char* const text = out.data() + before;
    for (std::int64_t i = 0; i < kept; ++i) text[i] = static_cast<char>(bytes[static_cast<std::size_t>(at + 2 * i)]);
}

}  // namespace

bool ChunkScanner::Reserve(std::int64_t bytes) {
    try {
        const auto words = static_cast<std::size_t>(WordsFor(bytes) + 1);
        printable.resize(words);
        zero.resize(words);
        for (auto& lane : lanes) lane.resize(words);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void ChunkScanner::Masks(std::span<const std::uint8_t> bytes) {
    const auto n = static_cast<std::int64_t>(bytes.size());
    const std::int64_t words = WordsFor(n);
    std::int64_t at = 0;
    for (; at + 64 <= n; at += 64) MaskBlock(bytes.data() + at, printable[at >> 6], zero[at >> 6]);
    for (std::int64_t w = at >> 6; w <= words; ++w) printable[w] = zero[w] = 0;
    for (; at < n; ++at) {
        printable[at >> 6] |= static_cast<std::uint64_t>(IsStringByte(bytes[static_cast<std::size_t>(at)])) << (at & 63);
        zero[at >> 6] |= static_cast<std::uint64_t>(bytes[static_cast<std::size_t>(at)] == 0) << (at & 63);
    }
    // The byte after the chunk is not known yet: the last byte counts as a unit for now, and
    // the pass takes it back if the next chunk does not begin with 00h.
    zero[n >> 6] |= std::uint64_t{1} << (n & 63);
    std::uint64_t prevOdd = 0;
    for (std::int64_t w = 0; w < words; ++w) {
        const std::uint64_t units = printable[w] & ((zero[w] >> 1) | (zero[w + 1] << 63));
        const std::uint64_t even = units & EvenBits;
        const std::uint64_t odd = units & OddBits;
        lanes[AsciiLane][w] = printable[w];
        lanes[EvenUnitLane][w] = even | (even << 1);
        lanes[OddUnitLane][w] = odd | (odd << 1) | (prevOdd >> 63);
        prevOdd = odd;
    }
    // A unit's second byte past the chunk's end is not the chunk's.
    const std::uint64_t keep = (n & 63) == 0 ? 0 : ~std::uint64_t{0} >> (64 - (n & 63));
    for (auto& lane : lanes) lane[static_cast<std::size_t>(n >> 6)] &= keep;
}

void ChunkScanner::Lane(int lane, std::span<const std::uint8_t> bytes, std::int64_t offset,
                        const StringScanRules& rules, ChunkStrings& out) {
    const auto n = static_cast<std::int64_t>(bytes.size());
    const int step = lane == AsciiLane ? 1 : 2;
    const std::int64_t first = lane == OddUnitLane ? 1 : 0;
    std::uint64_t* const words = lanes[lane].data();
    // A shift, not a division: this runs for every run, and a division by a step not known
    // at compile time costs more than the rest of the run's work.
    const int shift = step - 1;
    const auto units = [shift](std::int64_t bits) { return (bits + shift) >> shift; };
    LaneEdges& edges = out.lanes[lane];

    const std::int64_t headBits = OnesFrom(words, first, n);
    edges.whole = first + headBits >= n;
    edges.head = {offset + first, units(headBits), {}};
    AppendText(bytes, first, edges.head.length, step, rules.textCap, edges.head.text);
    const std::int64_t tailBits = edges.whole ? 0 : OnesBefore(words, n, first + headBits);
    edges.tail = {offset + n - tailBits, units(tailBits), {}};
    AppendText(bytes, n - tailBits, edges.tail.length, step, rules.textCap, edges.tail.text);
    if (edges.whole) return;
    ClearBits(words, first, first + headBits);
    ClearBits(words, n - tailBits, n);

    const StringEncoding encoding = EncodingOfLane(lane);
    // Filled in place: a run built aside and copied in stalled on its own half-written bytes,
    // and random data has a run every hundred bytes.
    const auto onRun = [&](std::int64_t start, std::int64_t end) {
        ChunkRun& run = out.runs.emplace_back();
        run.offset = offset + start;
        run.length = units(end - start);
        run.encoding = encoding;
        run.textAt = static_cast<std::uint32_t>(out.texts.size());
        AppendText(bytes, start, run.length, step, rules.textCap, out.texts);
        run.textLength = static_cast<std::uint32_t>(out.texts.size() - run.textAt);
    };
    const std::int64_t minBits = rules.minLength * step;
    if (minBits <= 64) RunsOfShort(words, WordsFor(n), static_cast<int>(minBits), onRun);
    else RunsOfLong(words, WordsFor(n), minBits, onRun);
}

void ChunkScanner::Scan(std::span<const std::uint8_t> bytes, std::int64_t offset, const StringScanRules& rules,
                        ChunkStrings& out) {
    out.runs.clear();
    out.texts.clear();
    for (LaneEdges& edges : out.lanes) edges = {};
    const auto n = static_cast<std::int64_t>(bytes.size());
    out.lastUnitOpen = n > 0 && IsStringByte(bytes.back()) && rules.utf16le;
    if (n == 0) {
        for (LaneEdges& edges : out.lanes) edges.whole = true;
        return;
    }
    Masks(bytes);
    std::size_t lanesDone[StringLanes + 1] = {0, 0, 0, 0};
    for (int lane = 0; lane < StringLanes; ++lane) {
        const bool wanted = lane == AsciiLane ? rules.ascii : rules.utf16le;
        if (wanted) Lane(lane, bytes, offset, rules, out);
        lanesDone[lane + 1] = out.runs.size();
    }
    // Each lane's runs are in order; the three lists become one.
    const auto byOffset = [](const ChunkRun& a, const ChunkRun& b) { return a.offset < b.offset; };
    const auto begin = out.runs.begin();
    std::inplace_merge(begin + static_cast<std::ptrdiff_t>(lanesDone[1]), begin + static_cast<std::ptrdiff_t>(lanesDone[2]),
                       begin + static_cast<std::ptrdiff_t>(lanesDone[3]), byOffset);
    std::inplace_merge(begin, begin + static_cast<std::ptrdiff_t>(lanesDone[1]),
                       begin + static_cast<std::ptrdiff_t>(lanesDone[3]), byOffset);
}
