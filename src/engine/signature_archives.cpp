// Compressed streams and archives: gzip, xz, zstd, bzip2, zip, 7z, tar, cpio.

#include "engine/signature_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

constexpr std::int64_t KiB = 1024;

std::string UtcTime(std::uint64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    char text[32] = "";
    if (gmtime_r(&time, &parts)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

// How many streams the memo keeps ahead of the scan; past that a stream is decoded unremembered.
constexpr std::size_t MaxDecodedMemo = 4096;

// Inflates the raw deflate stream at `at`: where it ends, what it unpacks to and its CRC. Each
// start is decoded once (the memo answers every later header leading to it), and the output
// stops at a cap tied to the input taken, so a bomb costs no more than its own bytes.
ScanMemo::Decoded Inflate(const Probe& probe, std::int64_t at) {
    ScanMemo& memo = probe.Memo();
    if (const auto known = memo.decoded.find(at); known != memo.decoded.end()) return known->second;
    ScanMemo::Decoded result;
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) return result;
    std::vector<std::uint8_t> out(64 * KiB);
    int status = Z_OK;
    std::int64_t pos = at;
    // Reads grow from a few KiB: most chance matches fail within bytes.
    std::int64_t chunk = 4 * KiB;
    while (status == Z_OK && !probe.Cancelled()) {
        std::vector<std::uint8_t> in = probe.ReadSome(pos, chunk);
        chunk = std::min(chunk * 2, 64 * KiB);
        if (in.empty()) {
            result.truncated = true;
            break;
        }
        stream.next_in = in.data();
        stream.avail_in = static_cast<uInt>(in.size());
        do {
            // Never more output than one byte past the cap, so the cap bounds the work exactly.
            const std::int64_t taken = pos - at + static_cast<std::int64_t>(in.size() - stream.avail_in);
            const std::int64_t room = DecodeCapBytes + DecodeCapRatio * taken + 1 - result.output;
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(std::clamp<std::int64_t>(room, 1, static_cast<std::int64_t>(out.size())));
            status = inflate(&stream, Z_NO_FLUSH);
            const std::size_t produced = static_cast<std::size_t>(stream.next_out - out.data());
            result.crc = Crc32({out.data(), produced}, result.crc);
            result.output += static_cast<std::int64_t>(produced);
        } while (status == Z_OK && (stream.avail_in > 0 || stream.avail_out == 0) &&
                 result.output <= DecodeCapBytes + DecodeCapRatio * (pos - at + static_cast<std::int64_t>(in.size() - stream.avail_in)));
        pos += static_cast<std::int64_t>(in.size() - stream.avail_in);
        if (status == Z_BUF_ERROR && stream.avail_in == 0) status = Z_OK;  // wants more input
        if (status == Z_OK && result.output > DecodeCapBytes + DecodeCapRatio * (pos - at)) {
            result.capped = true;
            break;
        }
    }
    result.input = pos - at;
    result.ok = status == Z_STREAM_END;
    inflateEnd(&stream);
    probe.Decoded(result.output);
    if (!probe.Cancelled() && memo.decoded.size() < MaxDecodedMemo) memo.decoded.emplace(at, result);
    return result;
}

std::optional<Found> Gzip(const Probe& probe, std::int64_t offset) {
    const std::vector<std::uint8_t> head = probe.ReadSome(offset, 4 * KiB);
    if (head.size() < 10) return std::nullopt;
    const std::uint8_t flags = head[3];
    const std::uint8_t extra = head[8], os = head[9];
    if ((flags & 0xE0) != 0 || (extra != 0 && extra != 2 && extra != 4) || (os > 13 && os != 255)) return std::nullopt;
    std::size_t at = 10;
    if (flags & 0x04) at += 2 + Le(head, at, 2);
    std::string name;
    for (const std::uint8_t field : {std::uint8_t{0x08}, std::uint8_t{0x10}}) {
        if (!(flags & field)) continue;
        const auto* end = at < head.size() ? static_cast<const std::uint8_t*>(std::memchr(head.data() + at, 0, head.size() - at)) : nullptr;
        if (!end) return std::nullopt;
        if (field == 0x08) name = FieldText(head, at, static_cast<std::size_t>(end - (head.data() + at)));
        at = static_cast<std::size_t>(end - head.data()) + 1;
    }
    if (flags & 0x02) {
        if (at + 2 > head.size() || Le(head, at, 2) != (Crc32({head.data(), at}) & 0xFFFF)) return std::nullopt;
        at += 2;
    }
    if (at >= head.size() && !probe.Has(offset + static_cast<std::int64_t>(at), 1)) return std::nullopt;
    const std::int64_t dataAt = offset + static_cast<std::int64_t>(at);
    const ScanMemo::Decoded inflated = Inflate(probe, dataAt);
    Found found;
    std::string description = "deflate";
    if (!name.empty()) description += ", name \"" + name + "\"";
    if (const std::uint64_t mtime = Le(head, 4, 4)) description += ", modified " + UtcTime(mtime);
    if (inflated.capped) {
        // Where the stream ends is not known without decoding all of it: it runs to the next hit.
        found.confidence = 70;
        found.description = description + ", unpacks to more than " + SizeText(inflated.output) +
                             " (decoding stopped there, size not known)";
        return found;
    }
    if (inflated.ok) {
        const std::int64_t end = offset + static_cast<std::int64_t>(at) + inflated.input;
        const std::vector<std::uint8_t> trailer = probe.Read(end, 8);
        if (trailer.empty()) {
            found.truncated = true;
            SetExtent(found, probe, offset, probe.End() - offset);
        } else {
            if (Le(trailer, 0, 4) != inflated.crc || Le(trailer, 4, 4) != (static_cast<std::uint64_t>(inflated.output) & 0xFFFFFFFF)) {
                found.confidence = 60;
                description += ", checksum does not match";
            }
            found.size = end + 8 - offset;
        }
    } else if (inflated.truncated && inflated.output > 0) {
        SetExtent(found, probe, offset, probe.End() - offset);
        found.truncated = true;
    } else if (inflated.output >= 64 * KiB || inflated.input > HeaderLookBytes) {
        // Decoded this far, it is no chance match: told as damaged, as far as it went.
        found.confidence = 50;
        found.size = dataAt + inflated.input - offset;
        description += ", damaged after " + SizeText(inflated.output);
    } else {
        return std::nullopt;
    }
    found.description = description + ", " + SizeText(inflated.output) + " unpacked";
    return found;
}

std::optional<std::uint64_t> Varint(std::span<const std::uint8_t> bytes, std::size_t& at) {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 63 && at < bytes.size(); shift += 7) {
        const std::uint8_t byte = bytes[at++];
        value |= std::uint64_t{byte & 0x7Fu} << shift;
        if (!(byte & 0x80)) return value;
    }
    return std::nullopt;
}

// The check types an xz header may name (0-15); the reserved ones are named as unknown.
std::string XzCheckName(unsigned check) {
    switch (check) {
    case 0: return "no check";
    case 1: return "CRC32";
    case 4: return "CRC64";
    case 10: return "SHA-256";
    default: return "unknown";
    }
}

// A header leads to at most this many footers whose CRC holds; past them it is told as cut
// short (to the next hit), so footers planted in numbers cost each header no more.
constexpr int MaxXzFooters = 64;
constexpr std::size_t MaxXzFooterMemo = 4096;

// The footers (by offset) whose CRC holds from `from` on, in order, up to `want` of them: taken
// from the memo of the last search where it covers them, so repeated headers share one search.
std::vector<std::int64_t> XzFooters(const Probe& probe, std::int64_t from, int want) {
    ScanMemo& memo = probe.Memo();
    std::vector<std::int64_t> footers;
    std::int64_t searchFrom = from;
    if (memo.xzFrom >= 0 && memo.xzFrom <= from && from <= memo.xzTo) {
        for (const std::int64_t footer : memo.xzFooters)
            if (footer + 10 >= from && static_cast<int>(footers.size()) < want) footers.push_back(footer);
        if (static_cast<int>(footers.size()) >= want || memo.xzTo >= probe.End()) return footers;
        searchFrom = std::max(from, memo.xzTo);
    } else {
        memo.xzFrom = from;
        memo.xzFooters.clear();
    }
    // The memo stays complete up to xzTo: once full, it stops growing there.
    bool remembering = true;
    std::int64_t at = searchFrom;
    while (!probe.Cancelled() && static_cast<int>(footers.size()) < want) {
        const std::optional<std::int64_t> yz = probe.Find(at, probe.End(), "YZ");
        if (!yz) {
            at = probe.End();
            break;
        }
        at = *yz + 1;
        const std::vector<std::uint8_t> tail = probe.Read(*yz - 10, 12);
        if (tail.empty() || Le(tail, 0, 4) != Crc32({tail.data() + 4, 6})) continue;
        footers.push_back(*yz - 10);
        if (remembering && memo.xzFooters.size() >= MaxXzFooterMemo) {
            remembering = false;
            memo.xzTo = *yz;
        }
        if (remembering) memo.xzFooters.push_back(*yz - 10);
    }
    if (remembering && !probe.Cancelled()) memo.xzTo = at;
    return footers;
}

// The stream's extent comes from its footer, found forward by its "YZ" magic and proven by
// its CRC and by the index before it, whose block sizes must add up to the distance.
std::optional<Found> Xz(const Probe& probe, std::int64_t offset) {
    const std::vector<std::uint8_t> head = probe.Read(offset, 16);
    if (head.empty() || head[6] != 0 || (head[7] & 0xF0) != 0 || Le(head, 8, 4) != Crc32({head.data() + 6, 2}))
        return std::nullopt;
    Found found;
    found.description = "check " + XzCheckName(head[7] & 0x0F);
    const std::vector<std::int64_t> footers = XzFooters(probe, offset + 12, MaxXzFooters);
    for (const std::int64_t footer : footers) {
        const std::vector<std::uint8_t> tail = probe.Read(footer, 12);
        if (tail.empty() || tail[8] != head[6] || tail[9] != head[7]) continue;
        const std::int64_t indexSize = (static_cast<std::int64_t>(Le(tail, 4, 4)) + 1) * 4;
        const std::int64_t indexAt = footer - indexSize;
        if (indexAt < offset + 12) continue;
        const std::vector<std::uint8_t> index = probe.Read(indexAt, indexSize);
        if (index.empty() || index[0] != 0) continue;
        std::size_t at = 1;
        const auto records = Varint(index, at);
        std::int64_t blocks = 0, unpacked = 0;
        bool ok = records.has_value();
        // Sizes are added with a check: a sum past 2^62 is no real stream's (and would wrap).
        for (std::uint64_t r = 0; ok && r < *records; ++r) {
            const auto packedSize = Varint(index, at), unpackedSize = Varint(index, at);
            ok = packedSize && unpackedSize && *packedSize < (std::uint64_t{1} << 62) && *unpackedSize < (std::uint64_t{1} << 62);
            if (!ok) break;
            const std::optional<std::int64_t> moreBlocks = CheckedAdd(static_cast<std::uint64_t>(blocks), (*packedSize + 3) / 4 * 4);
            const std::optional<std::int64_t> moreUnpacked = CheckedAdd(static_cast<std::uint64_t>(unpacked), *unpackedSize);
            ok = moreBlocks && moreUnpacked;
            if (ok) blocks = *moreBlocks, unpacked = *moreUnpacked;
        }
        if (!ok || 12 + blocks != indexAt - offset) continue;
        found.size = footer + 12 - offset;
        found.description += ", " + std::to_string(*records) + " blocks, " + SizeText(unpacked) + " unpacked";
        return found;
    }
    // No footer: a header with a proven CRC, cut short; the first block header proves it too.
    const std::vector<std::uint8_t> block = probe.Read(offset + 12, 4 * (std::int64_t{head[12]} + 1));
    if (head[12] == 0 || block.size() < 8 || Le(block, block.size() - 4, 4) != Crc32({block.data(), block.size() - 4}))
        return std::nullopt;
    if (static_cast<int>(footers.size()) >= MaxXzFooters) {
        // Too many footers to try: where it ends is not known, so it runs to the next hit.
        found.confidence = 60;
        found.description += ", end not found among " + std::to_string(MaxXzFooters) + " footers";
        return found;
    }
    found.truncated = true;
    found.size = probe.End() - offset;
    found.confidence = 80;
    return found;
}

// The block headers one zstd walk remembers for the next (8 bytes each).
constexpr std::size_t MaxZstdSteps = std::size_t{1} << 20;

// The frame's blocks are walked to the last; frames chained through one another's blocks share
// one walk through the memo.
std::optional<Found> Zstd(const Probe& probe, std::int64_t offset) {
    const std::vector<std::uint8_t> head = probe.ReadSome(offset, 18);
    if (head.size() < 6) return std::nullopt;
    const std::uint8_t descriptor = head[4];
    if (descriptor & 0x08) return std::nullopt;
    const bool single = descriptor & 0x20;
    std::size_t at = 5;
    if (!single) {
        if ((head[at] >> 3) > 21) return std::nullopt;  // windows over 2 GiB are not made
        ++at;
    }
    const int dictionaryBytes[] = {0, 1, 2, 4};
    at += static_cast<std::size_t>(dictionaryBytes[descriptor & 3]);
    const int sizeFlag = descriptor >> 6;
    const int sizeBytes = sizeFlag == 0 ? (single ? 1 : 0) : (1 << sizeFlag);
    std::optional<std::uint64_t> contentSize;
    if (sizeBytes) contentSize = Le(head, at, sizeBytes) + (sizeBytes == 2 ? 256 : 0);
    at += static_cast<std::size_t>(sizeBytes);
    if (at + 3 > head.size() && !probe.Has(offset + static_cast<std::int64_t>(at), 3)) return std::nullopt;
    Found found;
    std::int64_t pos = offset + static_cast<std::int64_t>(at);
    // Block headers this walk stepped on; a step onto one the last walk took ends as that did.
    // Steps behind this header no later header can reach, so they are let go as the scan passes.
    ScanMemo::Walk& last = probe.Memo().zstd;
    while (!last.steps.empty() && last.steps.front() < pos) last.steps.pop_front();
    std::size_t cursor = 0;
    std::vector<std::int64_t> steps;
    std::optional<std::int64_t> end;
    bool damaged = false, joined = false;
    const std::int64_t checksum = (descriptor & 0x04) ? 4 : 0;
    for (int blocks = 0;; ++blocks) {
        if (probe.Cancelled()) return std::nullopt;
        while (cursor < last.steps.size() && last.steps[cursor] < pos) ++cursor;
        if (blocks > 0 && cursor < last.steps.size() && last.steps[cursor] == pos) {
            end = last.end;
            damaged = last.damaged;
            joined = true;
            break;
        }
        const std::vector<std::uint8_t> block = probe.Read(pos, 3);
        if (block.empty()) {
            if (blocks == 0) return std::nullopt;
            break;
        }
        const std::uint32_t header = static_cast<std::uint32_t>(Le(block, 0, 3));
        const std::uint32_t type = (header >> 1) & 3, size = header >> 3;
        if (type == 3 || size > 128 * KiB) {
            damaged = true;
            break;
        }
        if (steps.size() < MaxZstdSteps) steps.push_back(pos);
        pos += 3 + (type == 1 ? 1 : size);
        if (header & 1) {
            end = pos;
            break;
        }
    }
    // The memo becomes this walk: its own steps, then those of the walk it joined from there on.
    // A walk that took no step (a chance match) leaves it as it was.
    if (joined || !steps.empty()) {
        if (joined) last.steps.erase(last.steps.begin(), last.steps.begin() + static_cast<std::ptrdiff_t>(cursor));
        else last.steps.clear();
        if (last.steps.size() + steps.size() <= MaxZstdSteps) last.steps.insert(last.steps.begin(), steps.begin(), steps.end());
        else last.steps.clear();
        last.end = end;
        last.damaged = damaged;
    }
    if (damaged) return std::nullopt;
    if (end) SetExtent(found, probe, offset, *end + checksum - offset);
    else {
        found.truncated = true;
        found.size = probe.End() - offset;
    }
    found.description = contentSize ? SizeText(static_cast<std::int64_t>(*contentSize & 0x7FFFFFFFFFFFFFFF)) + " unpacked"
                                     : std::string("unpacked size not stored");
    return found;
}

// bzip2 ends with a 48-bit marker at any bit position; it is looked for at all eight. The
// search is shared: headers between the last search's start and the marker it found end there.
std::optional<Found> Bzip2(const Probe& probe, std::int64_t offset) {
    const std::vector<std::uint8_t> head = probe.Read(offset, 10);
    if (head.empty() || head[3] < '1' || head[3] > '9') return std::nullopt;
    constexpr std::uint64_t Block = 0x314159265359, End = 0x177245385090, Mask = (std::uint64_t{1} << 48) - 1;
    const std::uint64_t first = Be(head, 4, 6);
    if (first != Block && first != End) return std::nullopt;
    Found found;
    found.description = std::string("block size ") + static_cast<char>(head[3]) + "00k";
    const std::int64_t from = offset + 4;
    ScanMemo::Search& memo = probe.Memo().bzip2End;
    // The marker ends in the byte before (at + 7) / 8; a later search from `from` meets the same
    // marker when all seven bytes it may span lie after `from`.
    const bool known = memo.from >= 0 && memo.from <= from && (!memo.at || (*memo.at - 32 + 7) / 8 - 7 >= from);
    if (!known) {
        memo = {from, std::nullopt};
        std::uint64_t bits = 0;
        bool done = false;
        for (std::int64_t pos = from; !done;) {
            if (probe.Cancelled()) return std::nullopt;
            const std::vector<std::uint8_t> piece = probe.ReadSome(pos, 256 * KiB);
            if (piece.empty()) break;
            for (std::size_t i = 0; i < piece.size() && !done; ++i) {
                bits = bits << 8 | piece[i];
                if (pos + static_cast<std::int64_t>(i) + 1 - from < 6) continue;
                for (int shift = 0; shift < 8; ++shift) {
                    if (((bits >> shift) & Mask) != End) continue;
                    // The marker ends `shift` bits before the byte's end; a CRC of 32 bits follows.
                    memo.at = (pos + static_cast<std::int64_t>(i) + 1) * 8 - shift + 32;
                    done = true;
                    break;
                }
            }
            pos += static_cast<std::int64_t>(piece.size());
        }
    }
    if (memo.at) {
        SetExtent(found, probe, offset, (*memo.at + 7) / 8 - offset);
        return found;
    }
    found.truncated = true;
    found.size = probe.End() - offset;
    found.confidence = 70;
    return found;
}

bool ZipMethodKnown(std::uint64_t method) {
    return method <= 9 || method == 12 || method == 14 || method == 19 || (method >= 93 && method <= 99);
}

// Walks the local entries and the central directory to the end record.
std::optional<Found> Zip(const Probe& probe, std::int64_t offset) {
    const std::vector<std::uint8_t> head = probe.Read(offset, 30);
    if (head.empty() || (Le(head, 4, 2) & 0xFF) > 63 || (Le(head, 6, 2) & 0x0780) != 0 || !ZipMethodKnown(Le(head, 8, 2)))
        return std::nullopt;
    const std::uint64_t nameLength = Le(head, 26, 2);
    if (nameLength == 0 || nameLength > 4096) return std::nullopt;
    const std::vector<std::uint8_t> firstName = probe.Read(offset + 30, static_cast<std::int64_t>(nameLength));
    if (firstName.empty() || std::memchr(firstName.data(), 0, firstName.size())) return std::nullopt;
    Found found;
    std::int64_t pos = offset, entries = 0, central = 0;
    while (!probe.Cancelled()) {
        const std::vector<std::uint8_t> record = probe.Read(pos, 46);
        const std::vector<std::uint8_t> sig = probe.Read(pos, 4);
        if (sig.empty() || sig[0] != 'P' || sig[1] != 'K') break;
        const int kind = sig[2] * 256 + sig[3];
        if (kind == 0x0304 && record.size() >= 30) {
            if (pos != offset) found.members.push_back(pos);
            std::int64_t packed = static_cast<std::int64_t>(Le(record, 18, 4));
            const std::int64_t local = 30 + static_cast<std::int64_t>(Le(record, 26, 2) + Le(record, 28, 2));
            if ((Le(record, 6, 2) & 0x08) && packed == 0) {
                // Sizes follow the data: the next record's signature ends it.
                // The search is shared: entries before the descriptor it found end there too.
                ScanMemo::Search& memo = probe.Memo().zipDescriptor;
                const std::int64_t from = pos + local;
                if (!(memo.from >= 0 && memo.from <= from && (!memo.at || from <= *memo.at)))
                    memo = {from, probe.Find(from, probe.End(), "PK\x07\x08")};
                if (!memo.at) break;
                packed = *memo.at - pos - local;
            }
            ++entries;
            pos += local + packed;
        } else if (kind == 0x0708) {
            pos += 16;
        } else if (kind == 0x0102 && record.size() >= 46) {
            ++central;
            pos += 46 + static_cast<std::int64_t>(Le(record, 28, 2) + Le(record, 30, 2) + Le(record, 32, 2));
        } else if (kind == 0x0606 && probe.Has(pos, 12)) {
            pos += 12 + static_cast<std::int64_t>(Le(probe.Read(pos, 12), 4, 8) & 0xFFFFFFFF);
        } else if (kind == 0x0607) {
            pos += 20;
        } else if (kind == 0x0506) {
            const std::vector<std::uint8_t> end = probe.Read(pos, 22);
            if (end.empty()) break;
            if (Le(end, 10, 2) != static_cast<std::uint64_t>(central) && Le(end, 10, 2) != 0xFFFF) return std::nullopt;
            SetExtent(found, probe, offset, pos + 22 + static_cast<std::int64_t>(Le(end, 20, 2)) - offset);
            found.description = std::to_string(central) + " entries, first \"" + FieldText(firstName, 0, firstName.size()) + "\"";
            return found;
        } else {
            break;
        }
    }
    if (probe.Has(pos, 1) && pos != offset) {
        // The walk met bytes that are no zip record: a damaged archive, told as far as it went.
        found.confidence = 50;
        found.size = pos - offset;
    } else {
        found.truncated = true;
        found.size = probe.End() - offset;
        found.confidence = 70;
    }
    found.description = std::to_string(entries) + " local entries, no central directory, first \"" +
                        FieldText(firstName, 0, firstName.size()) + "\"";
    return found;
}

std::optional<Found> SevenZip(const Probe& probe, std::int64_t offset) {
    const std::vector<std::uint8_t> head = probe.Read(offset, 32);
    if (head.empty() || head[6] != 0 || head[7] > 4 || Le(head, 8, 4) != Crc32({head.data() + 12, 20})) return std::nullopt;
    const std::uint64_t nextOffset = Le(head, 12, 8), nextSize = Le(head, 20, 8);
    if (nextOffset > (std::uint64_t{1} << 60) || nextSize > (std::uint64_t{1} << 60)) return std::nullopt;
    Found found;
    const std::int64_t size = 32 + static_cast<std::int64_t>(nextOffset + nextSize);
    SetExtent(found, probe, offset, size);
    found.description = "version 0." + std::to_string(head[7]);
    if (!found.truncated && nextSize > 0 && static_cast<std::int64_t>(nextSize) <= ProofReadBytes) {
        const std::vector<std::uint8_t> next = probe.Read(offset + 32 + static_cast<std::int64_t>(nextOffset), static_cast<std::int64_t>(nextSize));
        if (next.empty() || Crc32(next) != Le(head, 28, 4)) return std::nullopt;
    } else if (!found.truncated && nextSize > 0) {
        found.confidence = 80;
        found.description += ", end header of " + SizeText(static_cast<std::int64_t>(nextSize)) + " not checked";
    }
    return found;
}

std::optional<std::int64_t> Octal(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t length) {
    if (bytes[at] & 0x80) {  // GNU base-256 for sizes of 8 GiB and more
        std::int64_t value = 0;
        for (std::size_t i = at + 1; i < at + length; ++i) {
            if (value > (std::int64_t{1} << 54)) return std::nullopt;
            value = value << 8 | bytes[i];
        }
        return value;
    }
    std::int64_t value = 0;
    std::size_t i = at;
    while (i < at + length && bytes[i] == ' ') ++i;
    for (; i < at + length && bytes[i] >= '0' && bytes[i] <= '7'; ++i) value = value * 8 + (bytes[i] - '0');
    if (i < at + length && bytes[i] != 0 && bytes[i] != ' ') return std::nullopt;
    return value;
}

bool TarHeaderValid(std::span<const std::uint8_t> block) {
    if (std::memcmp(block.data() + 257, "ustar\0" "00", 8) != 0 && std::memcmp(block.data() + 257, "ustar  \0", 8) != 0)
        return false;
    const auto stored = Octal(block, 148, 8);
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < 512; ++i) sum += (i >= 148 && i < 156) ? ' ' : block[i];
    return stored && *stored == sum && block[0] != 0;
}

bool AllZero(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// A tool pads an archive with zeros to its record size; that padding belongs to it.
std::int64_t ZeroPaddedEnd(const Probe& probe, std::int64_t start, std::int64_t end, std::int64_t record) {
    const std::int64_t padded = start + (end - start + record - 1) / record * record;
    if (padded == end || !probe.Has(end, padded - end)) return end;
    return AllZero(probe.Read(end, padded - end)) ? padded : end;
}

std::optional<Found> Tar(const Probe& probe, std::int64_t offset) {
    const std::vector<std::uint8_t> first = probe.Read(offset, 512);
    if (first.empty() || !TarHeaderValid(first)) return std::nullopt;
    Found found;
    std::int64_t pos = offset, members = 0;
    while (!probe.Cancelled()) {
        const std::vector<std::uint8_t> block = probe.Read(pos, 512);
        if (block.empty()) {
            found.truncated = true;
            found.size = probe.End() - offset;
            break;
        }
        if (AllZero(block)) {
            const std::vector<std::uint8_t> second = probe.Read(pos + 512, 512);
            const std::int64_t end = !second.empty() && AllZero(second) ? pos + 1024 : pos + 512;
            found.size = ZeroPaddedEnd(probe, offset, end, 20 * 512) - offset;
            break;
        }
        if (!TarHeaderValid(block)) {
            found.confidence = 60;
            found.size = pos - offset;
            break;
        }
        if (pos != offset) found.members.push_back(pos);
        ++members;
        const std::int64_t size = Octal(block, 124, 12).value_or(0);
        const char type = static_cast<char>(block[156]);
        const bool hasData = type != '1' && type != '2' && type != '3' && type != '4' && type != '5' && type != '6';
        // A base-256 size may be near 2^62: the next header's offset is added with a check.
        const std::optional<std::int64_t> next = CheckedAdd(static_cast<std::uint64_t>(pos) + 512, hasData ? static_cast<std::uint64_t>(size + 511) / 512 * 512 : 0);
        if (!next) {
            found.truncated = true;
            found.size = probe.End() - offset;
            break;
        }
        pos = *next;
    }
    found.description = std::to_string(members) + " members, first \"" + FieldText(first, 0, 100) + "\"";
    return found;
}

std::optional<std::uint64_t> Hex8(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = at; i < at + 8; ++i) {
        const std::uint8_t c = bytes[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    return value;
}

std::optional<Found> Cpio(const Probe& probe, std::int64_t offset) {
    Found found;
    std::int64_t pos = offset, entries = 0;
    std::string firstName;
    while (!probe.Cancelled()) {
        const std::vector<std::uint8_t> head = probe.Read(pos, 110);
        if (head.empty() || std::memcmp(head.data(), "07070", 5) != 0 || (head[5] != '1' && head[5] != '2')) {
            if (entries == 0) return std::nullopt;
            found.truncated = !probe.Has(pos, 110);
            found.confidence = 60;
            found.size = found.truncated ? probe.End() - offset : pos - offset;
            break;
        }
        std::uint64_t fields[13];
        for (int i = 0; i < 13; ++i) {
            const auto value = Hex8(head, 6 + 8 * static_cast<std::size_t>(i));
            if (!value) return std::nullopt;
            fields[i] = *value;
        }
        const std::uint64_t fileSize = fields[6], nameSize = fields[11];
        if (nameSize == 0 || nameSize > 4096) return std::nullopt;
        const std::vector<std::uint8_t> name = probe.Read(pos + 110, static_cast<std::int64_t>(nameSize));
        if (name.empty() || name.back() != 0) {
            if (entries == 0) return std::nullopt;
            found.truncated = true;
            found.size = probe.End() - offset;
            break;
        }
        const std::string text = FieldText(name, 0, name.size());
        if (entries == 0) firstName = text;
        else found.members.push_back(pos);
        const std::int64_t dataAt = offset + (pos + 110 + static_cast<std::int64_t>(nameSize) - offset + 3) / 4 * 4;
        pos = offset + (dataAt + static_cast<std::int64_t>(fileSize) - offset + 3) / 4 * 4;
        if (text == "TRAILER!!!") {
            SetExtent(found, probe, offset, ZeroPaddedEnd(probe, offset, std::min(pos, probe.End()), 512) - offset);
            break;
        }
        ++entries;
    }
    found.description = std::to_string(entries) + " entries, first \"" + firstName + "\"";
    return found;
}

using namespace std::string_view_literals;
const SignatureFormat ArchiveTable[] = {
    {"gzip", "\x1F\x8B\x08"sv, 0, Gzip},
    {"xz", "\xFD" "7zXZ\0"sv, 0, Xz},
    {"zstd", "\x28\xB5\x2F\xFD"sv, 0, Zstd},
    {"bzip2", "BZh"sv, 0, Bzip2},
    {"zip", "PK\x03\x04"sv, 0, Zip},
    {"7z", "7z\xBC\xAF\x27\x1C"sv, 0, SevenZip},
    {"tar", "ustar"sv, 257, Tar},
    {"cpio", "07070"sv, 0, Cpio},
};

}  // namespace

std::span<const SignatureFormat> ArchiveFormats() { return ArchiveTable; }
