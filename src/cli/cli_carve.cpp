#include "cli/cli_carve.h"

#include "cli/cli_outputs.h"
#include "cli/cli_range.h"
#include "core/file_access.h"
#include "core/range_copy.h"
#include "core/std_streams.h"

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

constexpr std::int64_t StreamPieceBytes = std::int64_t{1} << 20;

// OUT of "-": the bytes go down standard output as they are read, a piece at a time; a
// stream cannot be taken back, so a source that fails part way has sent what came before.
std::optional<Failure> CarveToStream(const ReadOnlyFile& file, const std::string& path, ByteRange range,
                                     std::ostream& out) {
    std::vector<char> buffer(static_cast<std::size_t>(std::clamp<std::int64_t>(range.Length(), 1, StreamPieceBytes)));
    for (std::int64_t at = range.start; at < range.end;) {
        const std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), range.end - at);
        if (file.ReadAt(at, buffer.data(), want) != want)
            return FileFailure(path, file.ReadFailed() ? ReadProblem(path) : "ended before the range did");
        if (!out.write(buffer.data(), static_cast<std::streamsize>(want)))
            return Failure{ExitFileError, "cannot write to standard output"};
        at += want;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Failure> CarveOne(const CliOptions& options, std::ostream& out, std::ostream& err) {
    if (auto refusal = OutputFiles::Refusal(options)) return refusal;
    const std::string& path = options.files.front();
    ReadOnlyFile file;
    if (!file.Open(path)) return FileFailure(path, ReadProblem(path));
    const RangeInFile cut = CutRange(*options.carveRange, file.Size());
    if (cut.range.Empty()) return FileFailure(path, cut.note);
    if (!cut.note.empty()) err << "quarvel: " << QuotedName(path) << ": " << cut.note << '\n';
    if (options.carvePath == "-") return CarveToStream(file, path, cut.range, out);

    const CopyResult copied = CopyRange(file, cut.range, options.carvePath);
    switch (copied.status) {
    case CopyStatus::Ok:
    case CopyStatus::Cancelled: break;
    case CopyStatus::ReadFailed: return FileFailure(path, ReadProblem(path));
    case CopyStatus::SourceEnded: return FileFailure(path, "ended before the range did");
    case CopyStatus::WriteFailed: return FileFailure(options.carvePath, copied.problem);
    }
    return std::nullopt;
}
