#include "engine/byte_count.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__) && defined(__clang__)
#include <immintrin.h>
#elif defined(__x86_64__)
// GCC 12's AVX-512 intrinsics start from an "undefined" vector that it then reports as
// maybe used uninitialised, wherever they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif
#include <new>

namespace {

// The 32-bit lane counters are folded into the 64-bit totals before this many bytes have
// passed through them, so no lane counter can wrap.
constexpr std::size_t FoldBytes = std::size_t{1} << 31;

// Per value, eight 64-bit partial counts (one per vector lane) of the wide loop.
using PlaneCounts = std::uint64_t[256][8];
constexpr std::size_t PlaneBlockBytes = 512;

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// AddressSanitizer would check each of the 512 accesses to the counts per block and make
// sanitizer runs twenty times slower; every byte read here is also counted, so a read
// past the data shows in the tests as a wrong count anyway.
#define WIDE_TARGET \
    __attribute__((target("avx512f,avx512bw,avx512vbmi,gfni,avx512vpopcntdq"), no_sanitize("address")))
// Inlined and unrolled whatever the optimisation level, so that every vector stays in a
// register: the loop is then fast in Debug and sanitizer builds too.
#define WIDE_INLINE WIDE_TARGET __attribute__((always_inline)) inline

// The eight bit planes of 512 bytes: plane b holds bit b of every byte, all planes with the
// bytes in the same (shuffled) order. Per 8-byte group one GF2P8AFFINEQB transposes the
// 8 x 8 bit matrix, a byte permute gathers each plane's bytes into one 64-bit lane, and an
// 8 x 8 transpose of 64-bit lanes across the eight vectors completes the planes.
WIDE_INLINE void BitPlanes(const std::uint8_t* data, __m512i (&planes)[8]) {
    alignas(64) static constexpr std::uint8_t Gather[64] = {
        0, 8,  16, 24, 32, 40, 48, 56, 1, 9,  17, 25, 33, 41, 49, 57, 2, 10, 18, 26, 34, 42,
        50, 58, 3, 11, 19, 27, 35, 43, 51, 59, 4, 12, 20, 28, 36, 44, 52, 60, 5, 13, 21, 29,
        37, 45, 53, 61, 6, 14, 22, 30, 38, 46, 54, 62, 7, 15, 23, 31, 39, 47, 55, 63};
    const __m512i identity = _mm512_set1_epi64(static_cast<long long>(0x8040201008040201ull));
    const __m512i gather = _mm512_load_si512(Gather);
    __m512i t[8];
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
        const __m512i bytes = _mm512_loadu_si512(data + 64 * k);
        t[k] = _mm512_permutexvar_epi8(gather, _mm512_gf2p8affine_epi64_epi8(identity, bytes, 0));
    }
    __m512i pairs[8];
#pragma GCC unroll 8
    for (int k = 0; k < 8; k += 2) {
        pairs[k] = _mm512_unpacklo_epi64(t[k], t[k + 1]);
        pairs[k + 1] = _mm512_unpackhi_epi64(t[k], t[k + 1]);
    }
    const __m512i low = _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0);
    const __m512i high = _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2);
    __m512i quads[8];
#pragma GCC unroll 8
    for (int k = 0; k < 8; k += 4) {
        quads[k] = _mm512_permutex2var_epi64(pairs[k], low, pairs[k + 2]);          // planes 0, 4
        quads[k + 1] = _mm512_permutex2var_epi64(pairs[k], high, pairs[k + 2]);     // planes 2, 6
        quads[k + 2] = _mm512_permutex2var_epi64(pairs[k + 1], low, pairs[k + 3]);  // planes 1, 5
        quads[k + 3] = _mm512_permutex2var_epi64(pairs[k + 1], high, pairs[k + 3]); // planes 3, 7
    }
    constexpr int PlaneOf[4] = {0, 2, 1, 3};
#pragma GCC unroll 8
    for (int q = 0; q < 4; ++q) {
        planes[PlaneOf[q]] = _mm512_shuffle_i64x2(quads[q], quads[q + 4], 0x44);
        planes[PlaneOf[q] + 4] = _mm512_shuffle_i64x2(quads[q], quads[q + 4], 0xEE);
    }
}

// The 16 masks of bytes whose four bits a, b, c, d (a the highest) take each value.
WIDE_INLINE void NibbleMasks(__m512i a, __m512i b, __m512i c, __m512i d, __m512i (&masks)[16]) {
    // Ternary-logic tables: bit (x << 2 | y << 1 | z) set where f(x, y, z) holds.
    const __m512i ab[4] = {_mm512_ternarylogic_epi64(a, b, b, 0x03), _mm512_andnot_si512(a, b),
                           _mm512_andnot_si512(b, a), _mm512_and_si512(a, b)};
#pragma GCC unroll 8
    for (int x = 0; x < 4; ++x) {
        masks[4 * x + 0] = _mm512_ternarylogic_epi64(ab[x], c, d, 0x10);  // ab & ~c & ~d
        masks[4 * x + 1] = _mm512_ternarylogic_epi64(ab[x], c, d, 0x20);  // ab & ~c & d
        masks[4 * x + 2] = _mm512_ternarylogic_epi64(ab[x], c, d, 0x40);  // ab & c & ~d
        masks[4 * x + 3] = _mm512_ternarylogic_epi64(ab[x], c, d, 0x80);  // ab & c & d
    }
}

// Counts whole 512-byte blocks of `data` into `counts`: value 16h + l occurs where the
// mask of high nibble h meets the mask of low nibble l. No store per byte, and the same
// speed whatever the bytes are.
WIDE_TARGET void CountPlanes(const std::uint8_t* data, std::size_t size, PlaneCounts& counts) {
    for (std::size_t i = 0; i + PlaneBlockBytes <= size; i += PlaneBlockBytes) {
        __m512i planes[8];
        BitPlanes(data + i, planes);
        __m512i high[16], low[16];
        NibbleMasks(planes[7], planes[6], planes[5], planes[4], high);
        NibbleMasks(planes[3], planes[2], planes[1], planes[0], low);
#pragma GCC unroll 16
        for (int h = 0; h < 16; ++h) {
#pragma GCC unroll 16
            for (int l = 0; l < 16; ++l) {
                auto* const total = reinterpret_cast<__m512i*>(counts[16 * h + l]);
                const __m512i found = _mm512_popcnt_epi64(_mm512_and_si512(high[h], low[l]));
                _mm512_store_si512(total, _mm512_add_epi64(_mm512_load_si512(total), found));
            }
        }
    }
}

bool PlanesSupported() {
    static const bool supported = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("gfni") &&
                                  __builtin_cpu_supports("avx512vpopcntdq");
    return supported;
}
#else
void CountPlanes(const std::uint8_t*, std::size_t, PlaneCounts&) {}
bool PlanesSupported() { return false; }
#endif

// One thread's running count. The wide loop takes whole blocks into 64-bit lane counts;
// the portable loop takes the rest into 32-bit lane tables, which are folded into exact
// 64-bit totals before any of them could wrap.
class Tally {
public:
    explicit Tally(CountLoop loop) : wide(loop == CountLoop::Wide && PlanesSupported()) {}

    void Add(const std::uint8_t* data, std::size_t size) {
        if (wide) {
            const std::size_t blocks = size - size % PlaneBlockBytes;
            CountPlanes(data, blocks, planeCounts);
            data += blocks;
            size -= blocks;
        }
        while (size > 0) {
            if (sinceFold == FoldBytes) Fold();
            const std::size_t part = std::min(size, FoldBytes - sinceFold);
            CountByteLanes(data, part, lanes);
            sinceFold += part;
            data += part;
            size -= part;
        }
    }

    // Adds everything counted so far to `counts`.
    void AddTo(ByteHistogram& counts) {
        Fold();
        for (int v = 0; v < 256; ++v) {
            std::uint64_t planeTotal = 0;
            for (const std::uint64_t part : planeCounts[v]) planeTotal += part;
            counts[v] += totals[v] + static_cast<std::int64_t>(planeTotal);
        }
    }

private:
    void Fold() {
        for (int v = 0; v < 256; ++v)
            totals[v] += std::int64_t{lanes[0][v]} + lanes[1][v] + lanes[2][v] + lanes[3][v];
        std::memset(lanes, 0, sizeof lanes);
        sinceFold = 0;
    }

    const bool wide;
    alignas(64) PlaneCounts planeCounts{};
    alignas(64) std::uint32_t lanes[4][256]{};
    ByteHistogram totals{};
    std::size_t sinceFold = 0;
};

CountLoop FastestLoop() { return PlanesSupported() ? CountLoop::Wide : CountLoop::Portable; }

// Room for one lane's running count, made only for the lanes a pass uses: a Tally zeroes
// 22 KiB when made. (A std::optional would do, but GCC 12 zeroes all of its room.)
class LaneTally {
public:
    LaneTally() {}  // the room stays unmade
    LaneTally(const LaneTally&) = delete;
    LaneTally& operator=(const LaneTally&) = delete;
    ~LaneTally() {
        if (made) made->~Tally();
    }
    // The count, made on first asking.
    Tally* Make(CountLoop loop) {
        if (!made) made = new (&room) Tally(loop);
        return made;
    }
    [[nodiscard]] Tally* Made() const { return made; }

private:
    union {
        Tally room;
    };
    Tally* made = nullptr;
};

// The count's part of the streaming pass: each thread adds the chunks it read to a running
// count of its own, so the two never wait on each other.
class CountWork final : public StreamWork {
public:
    bool Start(const StreamStart& start) override {
        for (int lane = 0; lane < start.threads; ++lane) counts[lane] = tallies[lane].Make(FastestLoop());
        return true;
    }
    // Through a pointer held apart, so the counting loop addresses its tables from one register.
    void Take(const StreamChunk& chunk) override { counts[chunk.lane]->Add(chunk.bytes.data(), chunk.bytes.size()); }
    // Adds both threads' counts to `counts`.
    void AddTo(ByteHistogram& total) {
        for (const LaneTally& tally : tallies)
            if (Tally* const made = tally.Made()) made->AddTo(total);
    }

private:
    LaneTally tallies[2];
    Tally* counts[2] = {nullptr, nullptr};
};

CountResult Failed(ReadStatus status) {
    CountResult result;
    result.status = status;
    return result;
}

// The result of a count pass, as CountFile and CountStream give it.
CountResult Counted(const StreamResult& streamed, CountWork& work, const Exclusions& excluded) {
    switch (streamed.status) {
    case StreamStatus::Ok: break;
    case StreamStatus::NoMemory: return Failed(ReadStatus::NoMemory);
    case StreamStatus::Cancelled: return Failed(ReadStatus::Cancelled);
    // Bytes before a bad sector are not the file: the user is told it cannot be read.
    case StreamStatus::CantOpen:
    case StreamStatus::ReadFailed: return Failed(ReadStatus::CantOpen);
    }
    CountResult result;
    work.AddTo(result.counts);
    result.bytesCounted = streamed.bytesRead;
    ApplyExclusions(result.counts, excluded);
    result.maxCount = MaxCountOf(result.counts);
    return result;
}

}  // namespace

bool CountLoopAvailable(CountLoop loop) { return loop == CountLoop::Portable || PlanesSupported(); }

void CountBytesWith(CountLoop loop, std::span<const std::uint8_t> data, ByteHistogram& counts) {
    Tally tally(loop);
    tally.Add(data.data(), data.size());
    tally.AddTo(counts);
}

void CountBytes(std::span<const std::uint8_t> data, ByteHistogram& counts) {
    CountBytesWith(FastestLoop(), data, counts);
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
    CountControl control;
    return CountFile(path, excluded, control);
}

CountResult CountFile(const std::string& path, const Exclusions& excluded, CountControl& control) {
    return CountFile(path, excluded, WholeFile, control);
}

CountResult CountFile(const std::string& path, const Exclusions& excluded, ByteRange range, CountControl& control) {
    if (control.cancel.load()) return Failed(ReadStatus::Cancelled);  // not even opened
    CountWork work;
    StreamOptions options;
    options.range = range;
    options.cancel = &control.cancel;
    options.sizeFound = &control.size;
    options.bytesDone = &control.bytesCounted;
    const StreamResult streamed = StreamFile(path, work, options);
    // Once the user asked for no result there is none, whatever else happened.
    if (control.cancel.load()) return Failed(ReadStatus::Cancelled);
    return Counted(streamed, work, excluded);
}

CountResult CountStream(int fd, const Exclusions& excluded) {
    CountWork work;
    return Counted(StreamDescriptor(fd, work), work, excluded);
}
