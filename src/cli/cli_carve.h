#pragma once
// --carve START:END OUT: a run of one file's bytes copied to OUT, which appears whole or not
// at all; and --carve-signatures, the hits of a scan copied to a folder. Copied a piece at a
// time, so a range of gigabytes needs no more memory than a small one.

#include "cli/cli_args.h"
#include "cli/cli_failure.h"
#include "core/byte_range.h"
#include "core/file_access.h"
#include "engine/signature_scan.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class JobOutput;

// A range that ends past the file's end is cut there, with a note to `err`; one that starts
// at or past it is a failure, and no file is written. OUT of "-" is `out`, standard output;
// OUT that is FILE itself is refused before anything is read.
[[nodiscard]] std::optional<Failure> CarveOne(const CliOptions& options, std::ostream& out, std::ostream& err);

// --carve-signatures DIR: each hit of known size of one file copied to DIR as "OFFSET.TYPE",
// whole or not at all; a name that exists is left as it is, and the hit is named on standard
// error. A hit that lies inside a built-in hit already carved is in that copy, so it is
// carved only when `nested` asks (--carve-nested). A second hit that would get the name of
// one carved before gets ".1", ".2", ... after it. The copies of one file write at most
// `budget` bytes in all; the hits past it are listed but not carved, with a note.
class SignatureCarver {
public:
    SignatureCarver(const std::string& folder, const std::string& path, bool nested, JobOutput& output,
                    std::int64_t budget);

    // The budget for a scan of `scanned` bytes: four times them and 64 MiB more. Nested hits,
    // or hits that overlap one another, could otherwise copy the same bytes again and again
    // (a megabyte of nested archive headers made a gigabyte of copies).
    [[nodiscard]] static std::int64_t Budget(std::int64_t scanned);

    // Hits in offset order. `found`: a hit of the built-in scan, whose copy holds the hits
    // inside it; a rule's match never does.
    void Hit(const SignatureHit& hit, bool found);
    // Once every hit is told: the hits the budget left out, with a note and status 2.
    void Finish();

    [[nodiscard]] std::int64_t Written() const { return written; }

private:
    [[nodiscard]] std::string NewName(const SignatureHit& hit);
    [[nodiscard]] std::string Carve(const std::string& target, ByteRange extent);

    const std::string folder;
    const bool nested;
    JobOutput& output;
    ReadOnlyFile file;
    std::int64_t size = 0;
    std::vector<char> buffer;
    const std::int64_t budget;
    std::int64_t written = 0;
    std::int64_t overBudget = 0;
    std::int64_t containerEnd = -1;  // the furthest end of the built-in hits carved
    // Hits come in offset order, so names can meet only at one offset: those given there.
    std::int64_t namesAt = -1;
    std::vector<std::string> namesHere;
};
