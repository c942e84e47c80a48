#include "cli/cli_carve.h"

#include "cli/cli_outputs.h"
#include "cli/cli_range.h"
#include "core/file_access.h"
#include "core/range_copy.h"
#include "core/std_streams.h"

#include <ostream>
#include <span>
#include <string>

std::optional<Failure> CarveOne(const CliOptions& options, std::ostream& out, std::ostream& err) {
    if (auto refusal = OutputFiles::Refusal(options)) return refusal;
    const std::string& path = options.files.front();
    ReadOnlyFile file;
    if (!file.Open(path)) return FileFailure(path, ReadProblem(path));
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
    case CopyStatus::Cancelled: break;
    case CopyStatus::ReadFailed: return FileFailure(path, ReadProblem(path));
    case CopyStatus::SourceEnded: return FileFailure(path, "ended before the range did");
    case CopyStatus::WriteFailed:
        return toStream ? Failure{ExitFileError, copied.problem} : FileFailure(options.carvePath, copied.problem);
    }
    return std::nullopt;
}
