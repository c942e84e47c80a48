#pragma once
// What the signature scan shares with the validators of each family of formats: the bytes
// of the file under scan, read through bounded requests, and the table entry of a format.
// Internal to the engine; callers use engine/signature_scan.h.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ReadOnlyFile;

// What the validators of one scan share, so a later header leading to what an earlier one
// proved is not proved again. Each memo holds what lies ahead of the scan: entries behind the
// offset being validated are dropped, so memory stays bounded however long the file.
struct ScanMemo {
    // A deflate stream decoded, by the offset it starts at.
    struct Decoded {
        bool ok = false;         // ended cleanly
        bool truncated = false;  // the file ended first
        bool capped = false;     // stopped at the output cap before its end
        std::int64_t input = 0;
        std::int64_t output = 0;
        std::uint32_t crc = 0;
    };
    std::map<std::int64_t, Decoded> decoded;
    // A forward search for an end marker: from `from`, the first one ends at `at` (none: the
    // search reached the end of the file). A later search from between `from` and the marker
    // has the same answer.
    struct Search {
        std::int64_t from = -1;
        std::optional<std::int64_t> at;
        std::int64_t led = -1;  // what the marker led to, where the format says more (a PDF's last %%EOF)
    };
    Search bzip2End, pdfEnd, pdfObject, jpegEnd, zipDescriptor;
    // The block headers the last zstd walk stepped on (ascending) and where that walk ended:
    // a later walk that steps on one of them ends where it did.
    struct Walk {
        std::deque<std::int64_t> steps;
        std::optional<std::int64_t> end;  // the frame's end; none when it was cut short or damaged
        bool damaged = false;
    };
    Walk zstd;
    // Offsets of xz footers whose CRC holds, found by the last search from xzFrom, complete up to xzTo.
    std::int64_t xzFrom = -1, xzTo = -1;
    std::vector<std::int64_t> xzFooters;
};

// The work validators did in one scan, in bytes: what they read (served from the piece the scan
// holds or from the file) and what they decoded. Tests and the fuzz target assert a bound on it.
struct ScanWork {
    std::int64_t read = 0;
    std::int64_t decoded = 0;
    std::int64_t validations = 0;
};

// The bytes a validator may look at: [0, End()) of the file (the scanned range's end), served
// from the piece the scan holds when they lie in it, else read from the file. Headers are
// untrusted, so every request is bounded: one read never exceeds MaxRead bytes.
class Probe {
public:
    static constexpr std::int64_t MaxRead = std::int64_t{1} << 20;

    Probe(const ReadOnlyFile& file, std::int64_t end, const std::atomic<bool>* cancel)
        : file(&file), end(end), cancel(cancel) {}
    Probe(const ReadOnlyFile& file, std::int64_t end, const std::atomic<bool>* cancel, ScanWork& work, ScanMemo& memo)
        : file(&file), end(end), cancel(cancel), work(&work), memo(&memo) {}
    void SetPiece(const std::uint8_t* data, std::int64_t start, std::int64_t length) {
        piece = data;
        pieceStart = start;
        pieceLength = length;
    }

    [[nodiscard]] std::int64_t End() const { return end; }
    [[nodiscard]] bool Has(std::int64_t offset, std::int64_t count) const {
        return offset >= 0 && count >= 0 && offset <= end && count <= end - offset;
    }
    // Exactly `count` bytes at `offset`; empty when they are not all there (past the end, a
    // failed read, more than MaxRead).
    [[nodiscard]] std::vector<std::uint8_t> Read(std::int64_t offset, std::int64_t count) const;
    // Up to `count` bytes at `offset`, fewer at the end.
    [[nodiscard]] std::vector<std::uint8_t> ReadSome(std::int64_t offset, std::int64_t count) const;
    // The first offset in [from, limit) where `needle` starts (wholly before `limit`).
    [[nodiscard]] std::optional<std::int64_t> Find(std::int64_t from, std::int64_t limit, std::string_view needle) const;
    // Long walks (inflating a stream, following thousands of members) stop when this says so.
    [[nodiscard]] bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
    // Bytes a validator decoded (inflated), for the work bound.
    void Decoded(std::int64_t bytes) const {
        if (work) work->decoded += bytes;
    }
    // The memo of the scan; a probe made without one gets a memo of its own.
    [[nodiscard]] ScanMemo& Memo() const { return memo ? *memo : ownMemo; }

private:
    const ReadOnlyFile* file;
    std::int64_t end;
    const std::atomic<bool>* cancel;
    ScanWork* work = nullptr;
    ScanMemo* memo = nullptr;
    mutable ScanMemo ownMemo;
    const std::uint8_t* piece = nullptr;
    std::int64_t pieceStart = 0;
    std::int64_t pieceLength = 0;
    // Bytes past the piece are read a window at a time, so a walk through an archive's headers
    // costs a read per window, not one per header.
    mutable std::vector<std::uint8_t> window;
    mutable std::int64_t windowStart = -1;
};

// What a validator found at an offset.
struct Found {
    std::string type;                  // when the header names the variant ("ext4"); else the table's
    std::optional<std::int64_t> size;  // none when the format does not tell it
    int confidence = 100;              // 0-100
    std::string description;
    bool truncated = false;            // the header holds, but the file ends inside the format
    // Offsets of the format's own inner headers (a tar's member headers, a zip's later local
    // headers), which would otherwise be reported again as archives of the same type.
    std::vector<std::int64_t> members;
};

// What a validator may read at its header before it has proved anything: the fixed look each
// header costs. Beyond it, reads and decodes are tied to the bytes the hit reports, or shared
// through the memo with every other header that leads to them.
constexpr std::int64_t HeaderLookBytes = std::int64_t{4} << 10;
// The most a validator reads to prove a header it may still refuse (a table's CRC, a list of load
// commands); what it reads beyond that lies inside the extent it reports.
constexpr std::int64_t ProofReadBytes = std::int64_t{64} << 10;
// Decoding a stream to test it stops once its output passes this plus a ratio of its input:
// little real data compresses so far, and a bomb then costs no more than a ratio of its own bytes.
constexpr std::int64_t DecodeCapBytes = std::int64_t{64} << 10;
constexpr std::int64_t DecodeCapRatio = 64;

using Validator = std::optional<Found> (*)(const Probe& probe, std::int64_t offset);

struct SignatureFormat {
    const char* type;          // short name: "gzip", "elf"
    std::string_view magic;    // at least two bytes
    std::int64_t magicAt;      // where the magic lies from the start of the format
    Validator validate;
};

// One table per family; the scan joins them.
[[nodiscard]] std::span<const SignatureFormat> ArchiveFormats();
[[nodiscard]] std::span<const SignatureFormat> MediaFormats();
[[nodiscard]] std::span<const SignatureFormat> ExecutableFormats();
[[nodiscard]] std::span<const SignatureFormat> DiskFormats();

// Header fields combined without wrapping: none when the sum or product leaves 0..2^62.
[[nodiscard]] std::optional<std::int64_t> CheckedAdd(std::uint64_t a, std::uint64_t b);
[[nodiscard]] std::optional<std::int64_t> CheckedMul(std::uint64_t a, std::uint64_t b);
// Readers of the fields of untrusted headers; a read past `bytes` gives 0.
[[nodiscard]] std::uint64_t Le(std::span<const std::uint8_t> bytes, std::size_t at, int width);
[[nodiscard]] std::uint64_t Be(std::span<const std::uint8_t> bytes, std::size_t at, int width);
[[nodiscard]] std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);
// Printable text from a fixed field: up to the first NUL, other control bytes dropped,
// trailing spaces trimmed.
[[nodiscard]] std::string FieldText(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t length);
// "1.5 MiB"-style size for descriptions.
[[nodiscard]] std::string SizeText(std::int64_t bytes);
// The end of `start + size`, clamped to what the probe can show; sets `found.truncated` when
// the format claims more than that.
void SetExtent(Found& found, const Probe& probe, std::int64_t start, std::int64_t size);
