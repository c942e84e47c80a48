#include "cli/cli_carve.h"

#include "cli/cli_range.h"
#include "core/file_access.h"
#include "core/output_file.h"

#include <ostream>
#include <span>
#include <vector>

namespace {

constexpr std::int64_t PieceBytes = std::int64_t{1} << 20;

}  // namespace

std::optional<Failure> CarveOne(const CliOptions& options, std::ostream& err) {
    const std::string& path = options.files.front();
    ReadOnlyFile file;
    if (!file.Open(path)) return FileFailure(path, ReadProblem(path));
    const RangeInFile cut = CutRange(*options.carveRange, file.Size());
    if (cut.range.Empty()) return FileFailure(path, cut.note);
    if (!cut.note.empty()) err << "quarvel: " << path << ": " << cut.note << '\n';

    PendingFile output(options.carvePath);
    if (std::string problem = output.Open(); !problem.empty()) return FileFailure(options.carvePath, problem);
    std::vector<char> buffer(static_cast<std::size_t>(std::min(PieceBytes, cut.range.Length())));
    for (std::int64_t at = cut.range.start; at < cut.range.end;) {
        const std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), cut.range.end - at);
        // A file that shrank or failed a read gives no piece of it: the output is never made.
        if (file.ReadAt(at, buffer.data(), want) != want)
            return FileFailure(path, file.ReadFailed() ? ReadProblem(path) : "ended before the range did");
        if (std::string problem = output.Append(std::span<const char>(buffer.data(), static_cast<std::size_t>(want)));
            !problem.empty())
            return FileFailure(options.carvePath, problem);
        at += want;
    }
    if (std::string problem = output.Write({}); !problem.empty()) return FileFailure(options.carvePath, problem);
    if (std::string problem = output.Commit(); !problem.empty()) return FileFailure(options.carvePath, problem);
    return std::nullopt;
}
