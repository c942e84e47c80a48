#pragma once
// --digram: every byte pair that occurs in the files, as a table, a few files at a time, the
// rows in the order the files were given; --export-digram: the byte-pairs grid of one file
// as a PNG, the very picture the window shows at that size.

#include "cli/cli_args.h"
#include "cli/cli_failure.h"

#include <iosfwd>
#include <optional>

// Rows to `out`, a line naming each file that failed to `err`; or the picture, all or
// nothing (cli_outputs.h).
[[nodiscard]] std::optional<Failure> DigramRun(const CliOptions& options, std::ostream& out, std::ostream& err);
