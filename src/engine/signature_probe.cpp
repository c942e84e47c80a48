/*
 * Carries out the probe's bounded reads and search, and the helpers validators use on untrusted
 * header fields: checked sums and products, endian readers, CRC, field text and size text.
 * ReadSome serves a request from the scan's piece when the request lies wholly inside it, else
 * from a 64 KiB window read from the file, else by a direct read. Read and Find both go through
 * ReadSome, so every byte they fetch counts in ScanWork.read. The window is mutable state shared
 * by all calls on one probe, so a walk through nearby headers costs one file read.
 */
#include "engine/signature_format.h"

#include "core/file_access.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

std::vector<std::uint8_t> Probe::ReadSome(std::int64_t offset, std::int64_t count) const {
    // An offset at or past the end gives empty; count is clamped to the end and to MaxRead, so the
    // result may be shorter than asked.
    if (offset < 0 || offset >= end || count <= 0) return {};
    count = std::min({count, end - offset, MaxRead});
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    // The clamped count is charged before any read, even when the file then returns fewer bytes.
    if (work) work->read += count;
    if (piece && offset >= pieceStart && offset + count <= pieceStart + pieceLength) {
        std::memcpy(bytes.data(), piece + (offset - pieceStart), bytes.size());
        return bytes;
    }
    constexpr std::int64_t WindowBytes = std::int64_t{64} << 10;
    const auto held = static_cast<std::int64_t>(window.size());
    // A request of up to 64 KiB that the window does not cover refills the window from that
    // offset. Example: asking 8 bytes at 100000 loads [100000, 165536), and later header reads
    // inside that range cost no file read.
    if (count <= WindowBytes && !(windowStart >= 0 && offset >= windowStart && offset + count <= windowStart + held)) {
        window.resize(static_cast<std::size_t>(std::min(WindowBytes, end - offset)));
        const std::int64_t got = file->ReadAt(offset, window.data(), static_cast<std::int64_t>(window.size()));
        // A failed or short read leaves a shorter window, or an empty one when ReadAt returns a
        // negative count.
        window.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
        windowStart = offset;
    }
    if (windowStart >= 0 && offset >= windowStart && offset < windowStart + static_cast<std::int64_t>(window.size())) {
        const std::int64_t have = std::min(count, windowStart + static_cast<std::int64_t>(window.size()) - offset);
        // Only a request lying wholly inside the window is copied from it; one that runs past the
        // window falls through to a direct read.
        if (have == count) {
            std::memcpy(bytes.data(), window.data() + (offset - windowStart), bytes.size());
            return bytes;
        }
    }
    const std::int64_t got = file->ReadAt(offset, bytes.data(), count);
    bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
    return bytes;
}

std::vector<std::uint8_t> Probe::Read(std::int64_t offset, std::int64_t count) const {
    // A short ReadSome is turned into empty here, so callers of Read get all of the bytes or none.
    if (!Has(offset, count) || count > MaxRead) return {};
    std::vector<std::uint8_t> bytes = ReadSome(offset, count);
    if (static_cast<std::int64_t>(bytes.size()) != count) return {};
    return bytes;
}

std::optional<std::int64_t> Probe::Find(std::int64_t from, std::int64_t limit, std::string_view needle) const {
    limit = std::min(limit, end);
    const auto length = static_cast<std::int64_t>(needle.size());
    // Pieces grow from small, so a needle close by costs few bytes read.
    std::int64_t piece = std::int64_t{4} << 10;
    // Each step advances by piece but reads piece + length - 1 bytes, so a needle straddling two
    // steps is still found. Example: "%%EOF" from 0 reads [0, 4100), then from 4096 with an 8 KiB
    // piece.
    for (std::int64_t at = std::max<std::int64_t>(from, 0); at + length <= limit; at += piece, piece = std::min(piece * 2, std::int64_t{256} << 10)) {
        if (Cancelled()) return std::nullopt;
        const std::vector<std::uint8_t> bytes = ReadSome(at, std::min(piece + length - 1, limit - at));
        // Fewer bytes than the needle means the file ended or a read failed, so there is no match.
        if (static_cast<std::int64_t>(bytes.size()) < length) return std::nullopt;
        const void* hit = ::memmem(bytes.data(), bytes.size(), needle.data(), needle.size());
        if (hit) return at + (static_cast<const std::uint8_t*>(hit) - bytes.data());
    }
    return std::nullopt;
}

namespace {
constexpr std::uint64_t FieldLimit = std::uint64_t{1} << 62;
}  // namespace

std::optional<std::int64_t> CheckedAdd(std::uint64_t a, std::uint64_t b) {
    std::uint64_t sum = 0;
    // A result above 2^62 is refused as well as a wrapped one, so the cast to int64 stays
    // positive.
    if (__builtin_add_overflow(a, b, &sum) || sum > FieldLimit) return std::nullopt;
    return static_cast<std::int64_t>(sum);
}

std::optional<std::int64_t> CheckedMul(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product) || product > FieldLimit) return std::nullopt;
    return static_cast<std::int64_t>(product);
}

std::uint64_t Le(std::span<const std::uint8_t> bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    // Tested without computing at + width, which could wrap; an out-of-range field reads as 0.
    if (at > bytes.size() || bytes.size() - at < static_cast<std::size_t>(width)) return 0;
    // Assembled from the highest byte down: 01 02 at width 2 gives 0x0201.
    for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

std::uint64_t Be(std::span<const std::uint8_t> bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    if (at > bytes.size() || bytes.size() - at < static_cast<std::size_t>(width)) return 0;
    for (int i = 0; i < width; ++i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    return static_cast<std::uint32_t>(::crc32_z(crc, bytes.data(), bytes.size()));
}

std::string FieldText(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t length) {
    std::string text;
    for (std::size_t i = at; i < at + length && i < bytes.size() && bytes[i] != 0; ++i)
        if (bytes[i] >= 0x20 && bytes[i] != 0x7F) text.push_back(static_cast<char>(bytes[i]));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string SizeText(std::int64_t bytes) {
    const char* const units[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    // Larger sizes are divided by 1024 until under 1024, up to EiB. Example: 1572864 gives "1.5
    // MiB".
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    double value = static_cast<double>(bytes);
    int unit = 0;
    while (value >= 1024 && unit < 6) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

void SetExtent(Found& found, const Probe& probe, std::int64_t start, std::int64_t size) {
    // Example: start 100, End 1000, size 2000 gives truncated with size 900.
    const std::int64_t room = probe.End() - start;
    if (size < 0 || size > room) {
        found.truncated = true;
        found.size = room;
    } else {
        found.size = size;
    }
}
