/*
 * Copies byte runs of one file into new files or onto standard output. CarveOne refuses a bad OUT,
 * opens FILE, trims the asked range to the file's size, then copies it either through a callback
 * that writes to `out` or with CopyRange into OUT, and turns each copy status into a failure or
 * none. SignatureCarver keeps one source file open for a scan's hits. Each Hit finds the hit's
 * extent, passes by one inside a built-in hit already carved, charges the budget, picks an unused
 * name and copies the bytes a piece at a time; Finish then reports the hits the budget turned
 * away.
 */
#include "cli/cli_carve.h"

#include "cli/cli_batch.h"
#include "cli/cli_outputs.h"
#include "cli/cli_range.h"
#include "core/output_file.h"
#include "core/range_copy.h"
#include "core/std_streams.h"
#include "signatures/signature_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <ostream>
#include <span>
#include <string>

namespace {

// Every read and append of a signature copy moves at most this much, so one buffer of this size
// serves all copies.
constexpr std::int64_t CarvePieceBytes = std::int64_t{1} << 20;
constexpr std::int64_t CarveBudgetFactor = 4;
constexpr std::int64_t CarveBudgetExtra = std::int64_t{64} << 20;

}  // namespace

std::optional<Failure> CarveOne(const CliOptions& options, std::ostream& out, std::ostream& err) {
    if (auto refusal = OutputFiles::Refusal(options)) return refusal;
    const std::string& path = options.files.front();
    ReadOnlyFile file;
    if (!file.Open(path)) return FileFailure(path, ReadProblem(path));
    // An empty range means it started at or past the file's end; a range trimmed at the end comes
    // back with a note but still copies.
    const RangeInFile cut = CutRange(*options.carveRange, file.Size());
    if (cut.range.Empty()) return FileFailure(path, cut.note);
    if (!cut.note.empty()) err << "quarvel: " << QuotedName(path) << ": " << cut.note << '\n';
    // OUT of "-": the bytes go down standard output as they are read; a stream cannot be
    // taken back, so a source that fails part way has sent what came before.
    const bool toStream = options.carvePath == "-";
    const CopyResult copied =
        toStream ? CopyRangeTo(file, cut.range,
                               [&out](std::span<const char> piece) {
                                   return out.write(piece.data(), static_cast<std::streamsize>(piece.size()))
                                              ? std::string()
                                              : std::string("cannot write to standard output");
                               })
                 : CopyRange(file, cut.range, options.carvePath);
    switch (copied.status) {
    case CopyStatus::Ok:
    // A cancelled copy is not reported as a failure.
    case CopyStatus::Cancelled: break;
    case CopyStatus::ReadFailed: return FileFailure(path, ReadProblem(path));
    case CopyStatus::SourceEnded: return FileFailure(path, "ended before the range did");
    case CopyStatus::WriteFailed:
        // On the stream the failure belongs to no file, so it carries the callback's message
        // rather than OUT's name.
        return toStream ? Failure{ExitFileError, copied.problem} : FileFailure(options.carvePath, copied.problem);
    }
    return std::nullopt;
}

SignatureCarver::SignatureCarver(const std::string& folder, const std::string& path, bool nested, JobOutput& output,
                                 std::int64_t budget)
    : folder(folder), nested(nested), output(output), budget(budget) {
    if (file.Open(path)) size = file.Size();
}

std::int64_t SignatureCarver::Budget(std::int64_t scanned) {
    constexpr std::int64_t Most = std::numeric_limits<std::int64_t>::max();
    // Checked before multiplying so the sum cannot overflow: past this point the budget is simply
    // the largest value. A negative count is taken as 0, giving 64 MiB; 1 MiB scanned gives 68
    // MiB.
    if (scanned > (Most - CarveBudgetExtra) / CarveBudgetFactor) return Most;
    return std::max<std::int64_t>(scanned, 0) * CarveBudgetFactor + CarveBudgetExtra;
}

void SignatureCarver::Hit(const SignatureHit& hit, bool found) {
    const ByteRange extent = CarveExtent(hit, size);
    if (extent.Empty()) return;
    // Hits come in offset order, so one ending at or before the furthest built-in end lies inside
    // that copy. Starting at -1 lets the first hit through.
    if (!nested && extent.end <= containerEnd) return;
    // Compared as budget minus written so no sum overflows; a smaller later hit may still fit
    // after one is refused.
    if (extent.Length() > budget - written) {
        ++overBudget;
        return;
    }
    const std::string name = NewName(hit);
    written += extent.Length();
    if (found) containerEnd = std::max(containerEnd, extent.end);
    if (const std::string problem = Carve(folder + '/' + name, extent); !problem.empty()) output.Fail(name + ": " + problem);
}

std::string SignatureCarver::NewName(const SignatureHit& hit) {
    // Names can clash only at one offset, so the list restarts when the offset moves: two hits of
    // one type at 512 get the base name, then the base with ".1".
    if (hit.offset != namesAt) {
        namesAt = hit.offset;
        namesHere.clear();
    }
    const std::string base = CarveFileName(hit.offset, hit.type);
    std::string name = base;
    for (int suffix = 1; std::find(namesHere.begin(), namesHere.end(), name) != namesHere.end(); ++suffix)
        name = base + '.' + std::to_string(suffix);
    namesHere.push_back(name);
    return name;
}

void SignatureCarver::Finish() {
    if (overBudget == 0) return;
    output.Fail("--carve-signatures: " + std::to_string(overBudget) + (overBudget == 1 ? " hit was" : " hits were") +
                " not carved: the copies would have passed " + std::to_string(budget) + " bytes");
}

std::string SignatureCarver::Carve(const std::string& target, ByteRange extent) {
    struct stat info {};
    // lstat so that a dangling link there also counts as taken.
    if (::lstat(target.c_str(), &info) == 0) return "exists already; not replaced";
    PendingFile piece(target);
    if (std::string problem = piece.Open(); !problem.empty()) return problem;
    // Allocated on the first copy only, then reused for the rest of the file's hits.
    if (buffer.empty()) buffer.resize(static_cast<std::size_t>(CarvePieceBytes));
    for (std::int64_t at = extent.start; at < extent.end;) {
        const std::int64_t want = std::min(CarvePieceBytes, extent.end - at);
        if (file.ReadAt(at, buffer.data(), want) != want) return "the file could not be read to the hit's end";
        if (std::string problem = piece.Append(std::span<const char>(buffer.data(), static_cast<std::size_t>(want)));
            !problem.empty())
            return problem;
        at += want;
    }
    if (std::string problem = piece.Write({}); !problem.empty()) return problem;
    return piece.CommitNew();
}
