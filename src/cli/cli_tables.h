#pragma once
// The tables of the command line: --counts and --stats of every file, and --entropy, over any
// number of files, each file's rows written as soon as the files before it are done.

#include "cli/cli_args.h"
#include "cli/cli_failure.h"
#include "core/report.h"

#include <iosfwd>
#include <optional>
#include <vector>

// The counts of every file (of --range's bytes where one is given), in the order given;
// nothing when one cannot be counted.
[[nodiscard]] std::optional<Failure> CountAll(const CliOptions& options, std::vector<FileReport>& reports);

// --counts and --stats, or --entropy, over the files of `options`, a few at a time: rows to
// `out`, a line naming each file that failed (and the progress line) to `err`.
[[nodiscard]] std::optional<Failure> ReportAll(const CliOptions& options, std::ostream& out, std::ostream& err);
