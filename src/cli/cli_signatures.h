#pragma once
// --signatures, --yara and --carve-signatures: the files and file systems embedded in each
// FILE, found by their signatures and by the analyst's YARA rules, as one table in offset
// order (a few files at a time, the rows in the order the files were given); and the hits of
// known size of one FILE copied to a folder, each whole or not at all.

#include "cli/cli_args.h"
#include "cli/cli_failure.h"

#include <iosfwd>
#include <optional>

// Exit status as --find's: success when a file has a hit, 1 when none has, 2 when a file
// could not be scanned, a rule file does not compile (its compiler messages, with file and
// line, go to `err`) or the carve folder is unusable. Rows to `out`, notes to `err`.
[[nodiscard]] std::optional<Failure> ScanSignaturesAll(const CliOptions& options, std::ostream& out, std::ostream& err);
