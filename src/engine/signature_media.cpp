// Pictures and documents: PNG, JPEG, GIF, PDF.

#include "engine/signature_format.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

// A walk that took more steps than this through a format's blocks is no chance match in random
// bytes: each step must meet a marker or block type that chance meets once in a hundred.
constexpr int MaxChanceSteps = 64;

bool ChunkTypeValid(std::span<const std::uint8_t> type) {
    for (const std::uint8_t c : type)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// IHDR's CRC proves the header; the size comes from walking the chunks to IEND.
std::optional<Found> Png(const Probe& probe, std::int64_t offset) {
    const std::vector<std::uint8_t> head = probe.Read(offset, 33);
    if (head.empty() || Be(head, 8, 4) != 13 || std::memcmp(head.data() + 12, "IHDR", 4) != 0 ||
        Be(head, 29, 4) != Crc32({head.data() + 12, 17}))
        return std::nullopt;
    const std::uint64_t width = Be(head, 16, 4), height = Be(head, 20, 4);
    if (width == 0 || height == 0) return std::nullopt;
    Found found;
    found.description = std::to_string(width) + " x " + std::to_string(height) + ", " + std::to_string(head[24]) + "-bit";
    for (std::int64_t pos = offset + 33; !probe.Cancelled();) {
        const std::vector<std::uint8_t> chunk = probe.Read(pos, 8);
        if (chunk.empty()) {
            found.truncated = true;
            found.size = probe.End() - offset;
            return found;
        }
        const std::uint64_t length = Be(chunk, 0, 4);
        if (length > 0x7FFFFFFF || !ChunkTypeValid({chunk.data() + 4, 4})) {
            found.confidence = 50;
            found.size = pos - offset;
            found.description += ", damaged chunk";
            return found;
        }
        pos += 12 + static_cast<std::int64_t>(length);
        if (std::memcmp(chunk.data() + 4, "IEND", 4) == 0) {
            SetExtent(found, probe, offset, pos - offset);
            return found;
        }
    }
    return std::nullopt;
}

bool JpegMarkerStartsSegment(std::uint8_t marker) {
    return (marker >= 0xC0 && marker <= 0xCF && marker != 0xC8) || marker == 0xDB || marker == 0xDD ||
           (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDA || marker == 0xDC;
}

// The first marker at or after `pos` that is neither a stuffed byte (FF 00), a restart (FF D0-D7)
// nor fill (FF FF); the end of the file when there is none.
bool EndsEntropyCodedData(std::uint8_t next) { return next != 0x00 && !(next >= 0xD0 && next <= 0xD7) && next != 0xFF; }

// The first i in [0, length - 1) where data[i] is FF and data[i + 1] ends the data; length - 1
// when none. Every FF is looked at (a stuffed pair's second byte is never FF), sixteen at once:
// data of stuffed bytes has an FF in every other byte.
std::size_t EndingMarker(const std::uint8_t* data, std::size_t length) {
    std::size_t i = 0;
#if defined(__x86_64__)
    const __m128i ff = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i zero = _mm_setzero_si128();
    const __m128i restartMask = _mm_set1_epi8(static_cast<char>(0xF8));
    const __m128i restart = _mm_set1_epi8(static_cast<char>(0xD0));
    for (; i + 17 <= length; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
        const __m128i allowed = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(next, zero), _mm_cmpeq_epi8(next, ff)),
                                             _mm_cmpeq_epi8(_mm_and_si128(next, restartMask), restart));
        const __m128i ending = _mm_andnot_si128(allowed, _mm_cmpeq_epi8(here, ff));
        if (const int mask = _mm_movemask_epi8(ending)) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i + 1 < length; ++i)
        if (data[i] == 0xFF && EndsEntropyCodedData(data[i + 1])) return i;
    return length - 1;
}

std::int64_t EntropyCodedSearch(const Probe& probe, std::int64_t pos) {
    constexpr std::int64_t Piece = std::int64_t{64} << 10;
    while (!probe.Cancelled()) {
        const std::vector<std::uint8_t> bytes = probe.ReadSome(pos, Piece);
        if (bytes.size() < 2) return probe.End();
        const std::size_t at = EndingMarker(bytes.data(), bytes.size());
        if (at + 1 < bytes.size()) return pos + static_cast<std::int64_t>(at);
        // The last byte's follower lies in the next piece.
        pos += static_cast<std::int64_t>(at);
    }
    return probe.End();
}

// Every FF before the end found from `from` was looked at, so a search from anywhere between
// ends at the same marker: pictures sharing their data share one search.
std::int64_t EntropyCodedEnd(const Probe& probe, std::int64_t pos) {
    ScanMemo::Search& memo = probe.Memo().jpegEnd;
    if (memo.from >= 0 && memo.from <= pos && memo.at && pos <= *memo.at) return *memo.at;
    memo = {pos, std::nullopt};
    const std::int64_t end = EntropyCodedSearch(probe, pos);
    if (!probe.Cancelled()) memo.at = end;
    return end;
}

// Segments with lengths up to the scan, then the entropy-coded data (where FF is followed by
// 00 or a restart marker) up to EOI.
std::optional<Found> Jpeg(const Probe& probe, std::int64_t offset) {
    std::int64_t pos = offset + 2;
    Found found;
    bool frame = false, scanned = false;
    // Refused after dozens of segments, it is no chance match but a damaged picture: told as
    // far as the walk went, so what the walk read lies inside what is reported.
    int segments = 0;
    const auto refuse = [&]() -> std::optional<Found> {
        if (segments <= MaxChanceSteps) return std::nullopt;
        found.confidence = 50;
        found.size = std::min(pos, probe.End()) - offset;
        found.description = (found.description.empty() ? std::string() : found.description + ", ") + "damaged";
        return found;
    };
    for (; !probe.Cancelled(); ++segments) {
        const std::vector<std::uint8_t> marker = probe.Read(pos, 4);
        if (marker.empty()) break;
        if (marker[0] != 0xFF) return refuse();
        if (marker[1] == 0xD9 && scanned) {
            SetExtent(found, probe, offset, pos + 2 - offset);
            found.description = frame ? "baseline or progressive frame" : "no frame header";
            return found;
        }
        if (!JpegMarkerStartsSegment(marker[1]) || Be(marker, 2, 2) < 2) return refuse();
        if (marker[1] >= 0xC0 && marker[1] <= 0xCF && marker[1] != 0xC4 && marker[1] != 0xCC) {
            const std::vector<std::uint8_t> sof = probe.Read(pos + 4, 5);
            if (!sof.empty() && found.description.empty())
                found.description = std::to_string(Be(sof, 3, 2)) + " x " + std::to_string(Be(sof, 1, 2));
            frame = true;
        }
        pos += 2 + static_cast<std::int64_t>(Be(marker, 2, 2));
        if (marker[1] != 0xDA) continue;
        if (!frame) return refuse();
        scanned = true;
        // Entropy-coded data: runs to the first marker that is not a stuffed byte or a restart.
        // Read a piece at a time and searched with memchr, never a read per FF byte.
        pos = EntropyCodedEnd(probe, pos);
    }
    if (!scanned) return refuse();
    found.truncated = true;
    found.size = probe.End() - offset;
    return found;
}

// Blocks of sub-blocks up to the trailer; returns the offset after the sub-blocks at `pos`.
std::optional<std::int64_t> SkipSubBlocks(const Probe& probe, std::int64_t pos) {
    while (!probe.Cancelled()) {
        const std::vector<std::uint8_t> length = probe.Read(pos, 1);
        if (length.empty()) return std::nullopt;
        pos += 1 + length[0];
        if (length[0] == 0) return pos;
    }
    return std::nullopt;
}

std::optional<Found> Gif(const Probe& probe, std::int64_t offset) {
    const std::vector<std::uint8_t> head = probe.Read(offset, 13);
    if (head.empty() || (head[4] != '7' && head[4] != '9') || head[5] != 'a') return std::nullopt;
    const std::uint64_t width = Le(head, 6, 2), height = Le(head, 8, 2);
    if (width == 0 || height == 0) return std::nullopt;
    std::int64_t pos = offset + 13 + ((head[10] & 0x80) ? 3 * (std::int64_t{2} << (head[10] & 7)) : 0);
    Found found;
    found.description = std::to_string(width) + " x " + std::to_string(height);
    int images = 0;
    // As a JPEG's: refused after dozens of blocks, it is told as damaged, as far as it went.
    int blocks = 0;
    const auto refuse = [&]() -> std::optional<Found> {
        if (blocks <= MaxChanceSteps) return std::nullopt;
        found.confidence = 50;
        found.size = std::min(pos, probe.End()) - offset;
        found.description += ", damaged";
        return found;
    };
    while (!probe.Cancelled()) {
        const std::vector<std::uint8_t> block = probe.Read(pos, 10);
        const std::vector<std::uint8_t> one = probe.Read(pos, 1);
        if (one.empty()) break;
        if (one[0] == 0x3B) {
            if (images == 0) return refuse();
            found.size = pos + 1 - offset;
            found.description += ", " + std::to_string(images) + (images == 1 ? " image" : " images");
            return found;
        }
        ++blocks;
        std::optional<std::int64_t> next;
        if (one[0] == 0x21) {
            next = SkipSubBlocks(probe, pos + 2);
        } else if (one[0] == 0x2C && !block.empty()) {
            const std::int64_t table = (block[9] & 0x80) ? 3 * (std::int64_t{2} << (block[9] & 7)) : 0;
            const std::vector<std::uint8_t> codeSize = probe.Read(pos + 10 + table, 1);
            if (!codeSize.empty() && (codeSize[0] < 2 || codeSize[0] > 11)) return refuse();
            next = SkipSubBlocks(probe, pos + 11 + table);
            ++images;
        } else if (block.empty() && one[0] == 0x2C) {
            break;
        } else {
            return refuse();
        }
        if (!next) break;
        pos = *next;
    }
    found.truncated = true;
    found.size = probe.End() - offset;
    return found;
}

// A PDF ends at its last "%%EOF"; incremental updates add more after the first. Where the
// first lies decides the rest, so headers before it share one search through the memo.
std::optional<std::int64_t> PdfEnd(const Probe& probe, std::int64_t from) {
    ScanMemo::Search& memo = probe.Memo().pdfEnd;
    if (memo.from >= 0 && memo.from <= from && (!memo.at || from <= *memo.at))
        return memo.at ? std::optional<std::int64_t>(memo.led) : std::nullopt;
    memo = {from, std::nullopt, -1};
    std::optional<std::int64_t> end;
    for (std::int64_t at = from; !probe.Cancelled();) {
        const auto eof = probe.Find(at, probe.End(), "%%EOF");
        if (!eof) break;
        if (!memo.at) memo.at = *eof;
        std::int64_t after = *eof + 5;
        std::vector<std::uint8_t> tail = probe.ReadSome(after, 64);
        std::size_t i = 0;
        while (i < tail.size() && (tail[i] == '\r' || tail[i] == '\n')) ++i;
        end = after + static_cast<std::int64_t>(i);
        // An update goes on with an object, a cross-reference table or its stream.
        std::size_t j = i;
        while (j < tail.size() && (tail[j] == ' ' || tail[j] == '\t' || tail[j] == '\r' || tail[j] == '\n')) ++j;
        const bool more = j < tail.size() && ((tail[j] >= '0' && tail[j] <= '9') || tail[j] == 'x');
        if (!more) break;
        at = after;
    }
    if (probe.Cancelled()) memo = {};
    if (end) memo.led = *end;
    return end;
}

std::optional<Found> Pdf(const Probe& probe, std::int64_t offset) {
    const std::vector<std::uint8_t> head = probe.Read(offset, 9);
    if (head.empty() || head[5] < '1' || head[5] > '2' || head[6] != '.' || head[7] < '0' || head[7] > '9' ||
        (head[8] != '\r' && head[8] != '\n' && head[8] != ' '))
        return std::nullopt;
    Found found;
    found.description = "version " + std::string(head.begin() + 5, head.begin() + 8);
    std::optional<std::int64_t> end = PdfEnd(probe, offset + 8);
    if (!end) {
        // Cut short: an object within the first 64 KiB proves it; the search is shared too.
        ScanMemo::Search& memo = probe.Memo().pdfObject;
        if (!(memo.from >= 0 && memo.from <= offset && (!memo.at || offset <= *memo.at)))
            memo = {offset, probe.Find(offset, probe.End(), " obj")};
        if (!memo.at || *memo.at + 4 > offset + 64 * 1024) return std::nullopt;
        found.truncated = true;
        found.confidence = 60;
        found.size = probe.End() - offset;
        return found;
    }
    found.size = *end - offset;
    return found;
}

using namespace std::string_view_literals;
const SignatureFormat MediaTable[] = {
    {"png", "\x89PNG\r\n\x1A\n"sv, 0, Png},
    {"jpeg", "\xFF\xD8\xFF"sv, 0, Jpeg},
    {"gif", "GIF8"sv, 0, Gif},
    {"pdf", "%PDF-"sv, 0, Pdf},
};

}  // namespace

std::span<const SignatureFormat> MediaFormats() { return MediaTable; }
