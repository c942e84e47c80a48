// The signature scan over arbitrary bytes: the input is the file, scanned whole and over a
// range inside it, so every validator meets hostile headers, cut short at every length.
//
// Rules: the scan ends Ok and counts what it told; hits come in offset order (at one offset
// the larger extent first); each lies in the range scanned, its extent too; a hit's parent
// was told before it and holds it; confidence is 0-100 and every hit has a type; and the
// validators' work (bytes read and decoded, counted by the scan) stays within the bound the
// scan states, so a quadratic path fails here whatever the machine's speed.

#include "core/file_access.h"
#include "engine/signature_scan.h"
#include "fuzz_check.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One scratch file for the whole run, unlinked at once and reached through /proc/self/fd,
// so nothing is left behind whatever happens.
int scratchFd = -1;
std::string scratchPath;

void CheckScan(ByteRange range) {
    std::vector<SignatureHit> hits;
    SearchControl control;
    const SignatureCount count =
        ScanSignatures(scratchPath, range, [&](const SignatureHit& hit) { hits.push_back(hit); }, control);
    FUZZ_CHECK(count.status == SearchStatus::Ok);
    FUZZ_CHECK(count.hits == static_cast<std::int64_t>(hits.size()));
    std::int64_t reported = 0;
    for (const SignatureHit& hit : hits) reported += hit.size.value_or(0);
    FUZZ_CHECK(count.bytesRead >= 0 && count.bytesDecoded >= 0 && count.validations >= 0);
    FUZZ_CHECK(count.bytesRead + count.bytesDecoded <=
               ScanWorkPerHeader * count.validations + ScanWorkPerByte * (range.Length() + reported));
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const SignatureHit& hit = hits[i];
        FUZZ_CHECK(!hit.type.empty());
        FUZZ_CHECK(hit.confidence >= 0 && hit.confidence <= 100);
        FUZZ_CHECK(hit.offset >= range.start && hit.offset < range.end);
        if (hit.size) FUZZ_CHECK(*hit.size >= 0 && *hit.size <= range.end - hit.offset);
        if (i > 0) {
            const SignatureHit& before = hits[i - 1];
            FUZZ_CHECK(before.offset <= hit.offset);
            if (before.offset == hit.offset) FUZZ_CHECK(before.size.value_or(-1) >= hit.size.value_or(-1));
        }
        FUZZ_CHECK(hit.parent.has_value() == hit.parentOffset.has_value());
        if (hit.parent) {
            FUZZ_CHECK(*hit.parent >= 0 && *hit.parent < static_cast<std::int64_t>(i));
            const SignatureHit& parent = hits[static_cast<std::size_t>(*hit.parent)];
            FUZZ_CHECK(parent.offset == *hit.parentOffset);
            FUZZ_CHECK(parent.size.has_value());
            FUZZ_CHECK(parent.offset <= hit.offset && hit.offset < parent.offset + *parent.size);
            if (hit.size) FUZZ_CHECK(hit.offset + *hit.size <= parent.offset + *parent.size);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char name[] = "/tmp/quarvel-fuzz-XXXXXX";
    scratchFd = ::mkstemp(name);
    if (scratchFd < 0) std::abort();
    ::unlink(name);
    scratchPath = "/proc/self/fd/" + std::to_string(scratchFd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (::ftruncate(scratchFd, 0) != 0) std::abort();
    if (size > 0 && ::pwrite(scratchFd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    const auto length = static_cast<std::int64_t>(size);
    CheckScan({0, length});
    // A range that starts inside a header and ends inside another.
    const ByteRange inner{length / 7, length - length / 11};
    if (!inner.Empty()) CheckScan(inner);
    return 0;
}
