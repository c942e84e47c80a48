/*
 * Copies a byte range of a file one piece of at most one mebibyte at a time. CopyRangeTo reads
 * each piece with ReadAt and hands it to a writer. CopyRange points that writer at a PendingFile
 * and calls Open, one Append per piece, a Write with no bytes and Commit, in that order, so any
 * earlier return leaves the output uncommitted.
 */
#include "core/range_copy.h"

#include "core/file_access.h"
#include "core/output_file.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::int64_t PieceBytes = std::int64_t{1} << 20;

}  // namespace

CopyResult CopyRangeTo(const ReadOnlyFile& source, ByteRange range,
                       const std::function<std::string(std::span<const char>)>& write, const std::atomic<bool>* cancel,
                       std::atomic<std::int64_t>* done) {
    // The buffer holds the range length clamped to 1..PieceBytes: a 300-byte range gets 300 bytes,
    // and a 5 MiB range gets 1 MiB and is read in five pieces.
    std::vector<char> buffer(static_cast<std::size_t>(std::clamp<std::int64_t>(range.Length(), 1, PieceBytes)));
    for (std::int64_t at = range.start; at < range.end;) {
        // Checked before each piece, so a cancel set during a piece lets that piece finish first.
        if (cancel && cancel->load(std::memory_order_relaxed)) return {CopyStatus::Cancelled, {}};
        const std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), range.end - at);
        // A file that shrank or failed a read gives no piece of it.
        if (source.ReadAt(at, buffer.data(), want) != want)
            return {source.ReadFailed() ? CopyStatus::ReadFailed : CopyStatus::SourceEnded, {}};
        if (std::string problem = write(std::span<const char>(buffer.data(), static_cast<std::size_t>(want)));
            !problem.empty())
            return {CopyStatus::WriteFailed, problem};
        at += want;
        // Progress counts only the bytes that the writer has accepted.
        if (done) done->fetch_add(want, std::memory_order_relaxed);
    }
    return {};
}

CopyResult CopyRange(const ReadOnlyFile& source, ByteRange range, const std::string& target,
                     const std::atomic<bool>* cancel, std::atomic<std::int64_t>* done) {
    PendingFile output(target);
    if (std::string problem = output.Open(); !problem.empty()) return {CopyStatus::WriteFailed, problem};
    // Any failure leaves `output` uncommitted: the file is never made.
    const CopyResult copied =
        CopyRangeTo(source, range, [&](std::span<const char> piece) { return output.Append(piece); }, cancel, done);
    if (copied.status != CopyStatus::Ok) return copied;
    if (std::string problem = output.Write({}); !problem.empty()) return {CopyStatus::WriteFailed, problem};
    if (std::string problem = output.Commit(); !problem.empty()) return {CopyStatus::WriteFailed, problem};
    return {};
}
