#include "engine/signature_scan.h"

#include "core/file_access.h"
#include "engine/signature_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <deque>
#include <iterator>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Large enough that a read costs little beside the scan, small enough to stay in cache.
constexpr std::int64_t ScanPieceBytes = std::int64_t{4} << 20;
// Each piece is read with this much of the next, so most headers a validator reads lie in
// the piece already; longer reads go to the file.
constexpr std::int64_t OverlapBytes = std::int64_t{64} << 10;
// A walk into nested formats deeper than this stops marking parents: hostile input can nest
// without end, and memory must not follow it.
constexpr std::size_t MaxDepth = 256;
constexpr std::size_t MaxMembers = std::size_t{1} << 20;

// The formats by the first two bytes of their magic. A bit per two-byte value says whether
// any format starts so, and only then is the list read. Looking the bit up at every byte is
// what bounds the scan, so a vector filter runs ahead of it: the anchors are shared out over
// eight buckets, and a position stays a candidate only when some bucket holds both its first
// byte and the next one, each asked of two 16-entry tables, by low and by high nibble. That
// answers sixteen positions in a dozen instructions and lets through about one in a hundred
// random positions, each then checked against the exact bits.
class AnchorTable {
public:
    AnchorTable() {
        for (const auto family : {ArchiveFormats(), MediaFormats(), ExecutableFormats(), DiskFormats()})
            for (const SignatureFormat& format : family) {
                const unsigned anchor = AnchorOf(reinterpret_cast<const std::uint8_t*>(format.magic.data()));
                if (!Marked(anchor)) {
                    const auto bucket = static_cast<std::uint8_t>(1u << (distinct++ % 8));
                    firstLow[anchor & 15] |= bucket;
                    firstHigh[(anchor >> 4) & 15] |= bucket;
                    secondLow[(anchor >> 8) & 15] |= bucket;
                    secondHigh[(anchor >> 12) & 15] |= bucket;
                }
                bits[anchor >> 6] |= std::uint64_t{1} << (anchor & 63);
                formats.push_back({anchor, &format});
                maxMagicAt = std::max(maxMagicAt, format.magicAt);
            }
    }
    static unsigned AnchorOf(const std::uint8_t* at) { return unsigned{at[0]} | unsigned{at[1]} << 8; }
    [[nodiscard]] bool Marked(unsigned anchor) const { return (bits[anchor >> 6] >> (anchor & 63)) & 1; }

    std::array<std::uint64_t, 1024> bits{};
    std::vector<std::pair<unsigned, const SignatureFormat*>> formats;
    std::int64_t maxMagicAt = 0;
    // The bucket tables of the vector filter.
    alignas(16) std::array<std::uint8_t, 16> firstLow{}, firstHigh{}, secondLow{}, secondHigh{};

private:
    int distinct = 0;
};

const AnchorTable& Anchors() {
    static const AnchorTable table;
    return table;
}

// The first position in [from, starts) whose two bytes are an anchor, or `starts`; `data`
// holds starts + 1 bytes.
std::int64_t NextAnchorPlain(const AnchorTable& table, const std::uint8_t* data, std::int64_t from, std::int64_t starts) {
    for (std::int64_t i = from; i < starts; ++i)
        if (table.Marked(AnchorTable::AnchorOf(data + i))) [[unlikely]]
            return i;
    return starts;
}

#if defined(__x86_64__)
__attribute__((target("ssse3"))) std::int64_t NextAnchorSsse3(const AnchorTable& table, const std::uint8_t* data,
                                                              std::int64_t from, std::int64_t starts) {
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i firstLow = _mm_load_si128(reinterpret_cast<const __m128i*>(table.firstLow.data()));
    const __m128i firstHigh = _mm_load_si128(reinterpret_cast<const __m128i*>(table.firstHigh.data()));
    const __m128i secondLow = _mm_load_si128(reinterpret_cast<const __m128i*>(table.secondLow.data()));
    const __m128i secondHigh = _mm_load_si128(reinterpret_cast<const __m128i*>(table.secondHigh.data()));
    std::int64_t i = from;
    for (; i + 16 <= starts; i += 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
        const __m128i a = _mm_and_si128(_mm_shuffle_epi8(firstLow, _mm_and_si128(first, nibble)),
                                        _mm_shuffle_epi8(firstHigh, _mm_and_si128(_mm_srli_epi16(first, 4), nibble)));
        const __m128i b = _mm_and_si128(_mm_shuffle_epi8(secondLow, _mm_and_si128(second, nibble)),
                                        _mm_shuffle_epi8(secondHigh, _mm_and_si128(_mm_srli_epi16(second, 4), nibble)));
        const __m128i none = _mm_cmpeq_epi8(_mm_and_si128(a, b), _mm_setzero_si128());
        auto candidates = static_cast<unsigned>(_mm_movemask_epi8(none)) ^ 0xFFFFu;
        while (candidates != 0) [[unlikely]] {
            const std::int64_t at = i + std::countr_zero(candidates);
            if (table.Marked(AnchorTable::AnchorOf(data + at))) return at;
            candidates &= candidates - 1;
        }
    }
    return NextAnchorPlain(table, data, i, starts);
}
#endif

using NextAnchorFn = std::int64_t (*)(const AnchorTable&, const std::uint8_t*, std::int64_t, std::int64_t);

NextAnchorFn NextAnchor() {
#if defined(__x86_64__)
    static const NextAnchorFn chosen = __builtin_cpu_supports("ssse3") ? NextAnchorSsse3 : NextAnchorPlain;
    return chosen;
#else
    return NextAnchorPlain;
#endif
}

struct Open {
    std::int64_t index;
    std::int64_t offset;
    std::int64_t end;
};

// Hands hits on in offset order, marking each with the innermost earlier hit whose extent holds
// it. Hits wait only until no later find can precede them, so the waiting list stays short
// however many hits the file holds.
class HitSink {
public:
    explicit HitSink(const std::function<void(const SignatureHit&)>& onHit) : onHit(onHit) {}

    void Add(SignatureHit hit) { waiting.push_back(std::move(hit)); }
    [[nodiscard]] std::size_t Waiting() const { return waiting.size(); }

    // Passes on every waiting hit that starts before `limit`: no later find can precede them.
    void Flush(std::int64_t limit) {
        std::sort(waiting.begin(), waiting.end(), [](const SignatureHit& a, const SignatureHit& b) {
            if (a.offset != b.offset) return a.offset < b.offset;
            return a.size.value_or(-1) > b.size.value_or(-1);
        });
        std::size_t done = 0;
        for (; done < waiting.size() && waiting[done].offset < limit; ++done) Emit(std::move(waiting[done]));
        waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(done));
    }

    std::int64_t count = 0;
    std::int64_t reportedBytes = 0;

private:
    void Emit(SignatureHit hit) {
        while (!open.empty() && open.back().end <= hit.offset) open.pop_back();
        // The parent is the innermost hit that holds all of this one. A header inside another
        // may claim more than is left of it (a file cut short inside an archive member): then
        // it does not lie inside, and the stack holds hits that no longer nest, or have ended.
        const std::int64_t hitEnd = hit.offset + hit.size.value_or(0);
        for (auto outer = open.rbegin(); outer != open.rend(); ++outer)
            if (outer->end > hit.offset && outer->end >= hitEnd) {
                hit.parent = outer->index;
                hit.parentOffset = outer->offset;
                break;
            }
        if (onHit) onHit(hit);
        reportedBytes += hit.size.value_or(0);
        const std::int64_t index = count++;
        if (hit.size && *hit.size > 0) {
            // Past the depth kept, the outermost level is forgotten, not the innermost: a deeper
            // hit then still names its true parent.
            if (open.size() >= MaxDepth) open.pop_front();
            open.push_back({index, hit.offset, hit.offset + *hit.size});
        }
    }

    const std::function<void(const SignatureHit&)>& onHit;
    std::vector<SignatureHit> waiting;
    std::deque<Open> open;
};

// The member headers of the archives walked so far (a tar's later headers, a zip's later local
// headers), by the format that would take them for the start of an archive: the scan meets them
// after their archive, in order, and passes them by instead of walking the rest of the archive
// again from each.
class WalkedMembers {
public:
    [[nodiscard]] bool Take(const SignatureFormat& format, std::int64_t offset) {
        for (auto& [type, offsets] : members) {
            if (type != format.type) continue;
            while (!offsets.empty() && offsets.front() < offset) offsets.pop_front();
            return !offsets.empty() && offsets.front() == offset;
        }
        return false;
    }
    void Add(const SignatureFormat& format, std::vector<std::int64_t>& found) {
        if (found.empty()) return;
        std::sort(found.begin(), found.end());
        for (auto& [type, offsets] : members)
            if (type == format.type) {
                // Members of an archive inside another's walk come after what is held: merge.
                if (offsets.size() + found.size() > MaxMembers) return;
                std::deque<std::int64_t> merged;
                std::merge(offsets.begin(), offsets.end(), found.begin(), found.end(), std::back_inserter(merged));
                offsets = std::move(merged);
                return;
            }
        if (found.size() <= MaxMembers) members.emplace_back(format.type, std::deque<std::int64_t>(found.begin(), found.end()));
    }

private:
    std::vector<std::pair<std::string_view, std::deque<std::int64_t>>> members;
};

struct ScanState {
    const Probe& probe;
    HitSink& sink;
    WalkedMembers walked;
    ScanWork& work;
    std::int64_t lookBack = 0;
    std::size_t flushAt = 4096;
};

void Validate(const SignatureFormat& format, std::int64_t offset, ScanState& state) {
    if (state.walked.Take(format, offset)) return;
    // What the memo holds behind this header no later header can lead to.
    ScanMemo& memo = state.probe.Memo();
    memo.decoded.erase(memo.decoded.begin(), memo.decoded.lower_bound(offset));
    ++state.work.validations;
    std::optional<Found> found = format.validate(state.probe, offset);
    if (!found) return;
    SignatureHit hit;
    hit.offset = offset;
    hit.type = found->type.empty() ? format.type : found->type;
    hit.size = found->size;
    hit.confidence = std::clamp(found->confidence, 0, 100);
    hit.description = std::move(found->description);
    hit.truncated = found->truncated;
    state.walked.Add(format, found->members);
    state.sink.Add(std::move(hit));
}

// Looks at every anchor position [0, starts) of a piece that starts at `pieceStart`;
// `data` holds at least starts + 1 bytes.
void ScanPiece(const std::uint8_t* data, std::int64_t starts, std::int64_t length, std::int64_t pieceStart,
               ByteRange within, ScanState& state) {
    const Probe& probe = state.probe;
    const AnchorTable& table = Anchors();
    const NextAnchorFn next = NextAnchor();
    for (std::int64_t i = next(table, data, 0, starts); i < starts; i = next(table, data, i + 1, starts)) {
        const unsigned anchor = AnchorTable::AnchorOf(data + i);
        for (const auto& [value, format] : table.formats) {
            if (value != anchor) continue;
            const std::int64_t offset = pieceStart + i - format->magicAt;
            if (offset < within.start) continue;
            const auto magicLength = static_cast<std::int64_t>(format->magic.size());
            if (i + magicLength <= length) {
                if (std::memcmp(data + i, format->magic.data(), format->magic.size()) != 0) continue;
            } else {
                const std::vector<std::uint8_t> magic = probe.Read(pieceStart + i, magicLength);
                if (magic.empty() || std::memcmp(magic.data(), format->magic.data(), magic.size()) != 0) continue;
            }
            Validate(*format, offset, state);
        }
        if (state.sink.Waiting() >= state.flushAt) {
            state.sink.Flush(pieceStart + i - state.lookBack);
            state.flushAt = std::max<std::size_t>(4096, 2 * state.sink.Waiting());
        }
    }
}

}  // namespace

SignatureCount ScanSignatures(const std::string& path, ByteRange range,
                              const std::function<void(const SignatureHit&)>& onHit, SearchControl& control) {
    ReadOnlyFile file;
    if (!file.Open(path)) return {SearchStatus::CantOpen, 0};
    return ScanSignatures(file, range, onHit, control);
}

SignatureCount ScanSignatures(const ReadOnlyFile& file, ByteRange range,
                              const std::function<void(const SignatureHit&)>& onHit, SearchControl& control) {
    SignatureCount result;
    const std::int64_t size = file.Size();
    const ByteRange within = range.WithinFile(size);
    control.size.store(within.Length());
    const std::int64_t capacity = std::min(ScanPieceBytes, std::max<std::int64_t>(within.Length(), 1)) + OverlapBytes;
    const std::unique_ptr<std::uint8_t[]> buffer = TryAllocate(capacity);
    if (!buffer) {
        result.status = SearchStatus::NoMemory;
        return result;
    }
    ScanWork work;
    ScanMemo memo;
    Probe probe(file, within.end, &control.cancel, work, memo);
    HitSink sink(onHit);
    const std::int64_t lookBack = Anchors().maxMagicAt;
    ScanState state{probe, sink, {}, work, lookBack};
    // Anchors may lie up to the largest magic offset past the range's start.
    for (std::int64_t at = within.start; at + 1 < within.end;) {
        if (control.cancel.load(std::memory_order_relaxed)) break;
        const std::int64_t starts = std::min(ScanPieceBytes, within.end - 1 - at);
        const std::int64_t want = std::min(starts + OverlapBytes, within.end - at);
        const std::int64_t got = file.ReadAt(at, buffer.get(), want);
        if (file.ReadFailed()) {
            result.status = SearchStatus::ReadFailed;
            return result;
        }
        probe.SetPiece(buffer.get(), at, got);
        // A file that shrank: the anchors the bytes delivered hold, and no more.
        const std::int64_t usable = std::min(starts, got - 1);
        if (usable > 0) ScanPiece(buffer.get(), usable, got, at, within, state);
        if (file.ReadFailed()) {
            result.status = SearchStatus::ReadFailed;
            return result;
        }
        control.bytesDone.fetch_add(starts, std::memory_order_relaxed);
        at += starts;
        sink.Flush(at - lookBack);
        if (got < want) break;
    }
    if (control.cancel.load()) {
        result.status = SearchStatus::Cancelled;
        return result;
    }
    sink.Flush(within.end);
    result.hits = sink.count;
    result.bytesRead = work.read;
    result.bytesDecoded = work.decoded;
    result.validations = work.validations;
    return result;
}

std::vector<std::string> SignatureTypes() {
    std::vector<std::string> types;
    for (const auto& entry : Anchors().formats)
        if (std::find(types.begin(), types.end(), entry.second->type) == types.end()) types.emplace_back(entry.second->type);
    return types;
}
