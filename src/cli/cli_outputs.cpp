/*
 * Checks and writes a run's exported files. Refusal compares every output named by a path other
 * than "-" with the others and with each input, by device and inode. Prepare encodes each picture
 * as PNG, then keeps the bytes for standard output or writes them to a pending file. Commit puts
 * the pending files in place in the order they were prepared, and WriteStandard copies the kept
 * bytes out, so Prepare comes before both.
 */
#include "cli/cli_outputs.h"

#include "core/file_identity.h"
#include "core/std_streams.h"

#include <ostream>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view StandardStream = "-";

// The path refers into the options, so a Named must not outlive them.
struct Named {
    const char* option;
    const std::string& path;
};

// The regular file standard input reads, if it is one; a pipe or terminal is no file an
// output could replace.
PathTarget StandardInputTarget() {
    PathTarget target;
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode)) {
        target.exists = true;
        target.device = info.st_dev;
        target.inode = info.st_ino;
    }
    return target;
}

}  // namespace

std::optional<Failure> OutputFiles::Refusal(const CliOptions& options) {
    const Named outputs[] = {{"--export-histogram", options.histogramPath},
                             {"--export-pattern", options.patternPath},
                             {"--export-entropy", options.entropyPlotPath},
                             {"--export-map", options.mapPath},
                             {"--export-digram", options.digramPath},
                             {"--carve", options.carvePath}};
    std::vector<std::pair<const Named*, PathTarget>> targets;
    for (const Named& output : outputs)
        if (!output.path.empty() && output.path != StandardStream) targets.emplace_back(&output, TargetOf(output.path));
    // Each pair is compared once, with the earlier option in the table named first: the same file
    // given to --export-map and --carve reads "--export-map and --carve name the same file".
    for (std::size_t i = 0; i < targets.size(); ++i)
        for (std::size_t j = i + 1; j < targets.size(); ++j)
            if (SameTarget(targets[i].second, targets[j].second))
                return Failure{ExitUsageError, std::string(targets[i].first->option) + " and " + targets[j].first->option +
                                                   " name the same file"};
    // An input that does not exist is no file to overwrite: its read fails in its turn.
    // Standard input counts as the file it was redirected from.
    for (const std::string& input : options.files) {
        const PathTarget source = input == StandardStream ? StandardInputTarget() : TargetOf(input);
        if (!source.exists) continue;
        for (const auto& [output, target] : targets)
            if (target.exists && target.device == source.device && target.inode == source.inode)
                return Failure{ExitUsageError, std::string(output->option) + ": " + QuotedName(output->path) +
                                                   " is the input file" +
                                                   (input == StandardStream ? " (standard input)" : "")};
    }
    return std::nullopt;
}

std::optional<Failure> OutputFiles::Prepare(std::span<const PngTarget> pictures) {
    for (const PngTarget& picture : pictures) {
        const QByteArray png = PngBytes(picture.picture);
        if (png.isEmpty()) return FileFailure(picture.path, "cannot encode the picture as PNG");
        if (picture.path == StandardStream) {
            standard = png;
            continue;
        }
        pending.push_back(std::make_unique<PendingFile>(picture.path));
        // Kept index for index with pending, so Commit can name the path of a file that fails.
        paths.push_back(picture.path);
        if (std::string problem = pending.back()->Open(); !problem.empty()) return FileFailure(picture.path, problem);
        if (std::string problem = pending.back()->Write({png.constData(), static_cast<std::size_t>(png.size())});
            !problem.empty())
            return FileFailure(picture.path, problem);
    }
    return std::nullopt;
}

void OutputFiles::WriteStandard(std::ostream& out) const {
    out.write(standard.constData(), standard.size());
}

std::optional<Failure> OutputFiles::Commit() {
    // Stops at the first file that cannot be put in place; the ones after it are not committed by
    // this call.
    for (std::size_t i = 0; i < pending.size(); ++i)
        if (std::string problem = pending[i]->Commit(); !problem.empty()) return FileFailure(paths[i], problem);
    return std::nullopt;
}
