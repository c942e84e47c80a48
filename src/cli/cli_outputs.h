#pragma once
// The files a run exports, all or nothing: checked against each other and against the
// input before anything is read, written beside their targets, and put in place only once
// standard output has taken the rest of the run. "-" is standard output.

#include "cli/cli_args.h"
#include "cli/cli_failure.h"
#include "core/output_file.h"
#include "core/png_file.h"

#include <QByteArray>

#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class OutputFiles {
public:
    // Refuses (a usage error) two outputs that lead to one file however spelled, and an
    // output (a picture or --carve's) that is the input file, by device and inode as cp and
    // sort -o do; standard input counts as the file it was redirected from.
    [[nodiscard]] static std::optional<Failure> Refusal(const CliOptions& options);

    // Writes each picture under a temporary name beside its target, or keeps it for
    // standard output; nothing is in place yet.
    [[nodiscard]] std::optional<Failure> Prepare(std::span<const PngTarget> pictures);
    // The picture meant for standard output, if any.
    void WriteStandard(std::ostream& out) const;
    // Puts every prepared file in place.
    [[nodiscard]] std::optional<Failure> Commit();

private:
    std::vector<std::unique_ptr<PendingFile>> pending;
    std::vector<std::string> paths;
    QByteArray standard;
};
