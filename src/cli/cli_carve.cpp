#include "cli/cli_carve.h"

#include "cli/cli_range.h"
#include "core/file_access.h"
#include "core/range_copy.h"

#include <ostream>

std::optional<Failure> CarveOne(const CliOptions& options, std::ostream& err) {
    const std::string& path = options.files.front();
    ReadOnlyFile file;
    if (!file.Open(path)) return FileFailure(path, ReadProblem(path));
    const RangeInFile cut = CutRange(*options.carveRange, file.Size());
    if (cut.range.Empty()) return FileFailure(path, cut.note);
    if (!cut.note.empty()) err << "quarvel: " << path << ": " << cut.note << '\n';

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
