#pragma once
// Files and file systems embedded in a file, found by their signatures: each format's magic
// bytes, then a strict check of its header (checksums, field ranges, a test inflate) so the
// chance matches of short magics in random data are never reported. The file is read in
// pieces, so any file or block device scans in a few MiB of memory. No GUI.

#include "core/byte_range.h"
#include "engine/pattern_search.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ReadOnlyFile;

struct SignatureHit {
    std::int64_t offset = 0;
    std::string type;                  // short name: "gzip", "elf", "ext4", or "yara:RULE"
    std::optional<std::int64_t> size;  // none when the format does not tell it: it runs to the next hit
    int confidence = 0;                // 0-100
    std::string description;           // UTF-8, from the header: a stored name, a label, dimensions
    std::optional<std::int64_t> parent;  // index (in the order reported) of the hit this one lies inside
    std::optional<std::int64_t> parentOffset;  // that hit's offset
    bool truncated = false;            // the header holds but the file ends inside the format
};

struct SignatureCount {
    SearchStatus status = SearchStatus::Ok;
    std::int64_t hits = 0;
    // The validators' work beyond reading the file once: bytes they read (from the piece held or
    // the file), bytes they decoded, and headers they validated. Whatever the input,
    //   bytesRead + bytesDecoded <= ScanWorkPerHeader * validations
    //                                + ScanWorkPerByte * (range length + the sizes of the hits reported)
    // so a test can assert that no path is quadratic without a clock.
    std::int64_t bytesRead = 0;
    std::int64_t bytesDecoded = 0;
    std::int64_t validations = 0;
};

// The constants of that bound: what a header may cost before it proves anything (its fields, a
// first stretch of a decode), and what each byte may cost through the walks, searches and decodes
// that prove a hit, each done once however many headers lead to it.
inline constexpr std::int64_t ScanWorkPerHeader = std::int64_t{96} << 10;
inline constexpr std::int64_t ScanWorkPerByte = 80;

// Every signature found in `range` (clamped to the file; an empty range means the whole file),
// told to `onHit` on the calling thread in offset order (at one offset, the larger extent
// first) as the scan goes; nothing holds every hit, so memory stays flat however many there are.
// Nesting is followed 256 levels deep: past that the outermost levels are forgotten first, so a
// hit names its true nearest ancestor, or none when that one was forgotten. A hit's extent is
// clamped to the range: validators see nothing past it. `control` gives progress and cancel as for the pattern search.
[[nodiscard]] SignatureCount ScanSignatures(const std::string& path, ByteRange range,
                                            const std::function<void(const SignatureHit&)>& onHit,
                                            SearchControl& control);

// The same over a file already open (a copy of standard input).
[[nodiscard]] SignatureCount ScanSignatures(const ReadOnlyFile& file, ByteRange range,
                                            const std::function<void(const SignatureHit&)>& onHit,
                                            SearchControl& control);

// The short names of the built-in formats, for option help and tests.
[[nodiscard]] std::vector<std::string> SignatureTypes();
