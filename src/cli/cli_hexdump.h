#pragma once
// --hexdump: the rows of the byte inspector for one file (or its --range), as `hexdump -C -v`
// prints them, so a script or a bug report can quote bytes.

#include "cli/cli_args.h"
#include "cli/cli_failure.h"

#include <iosfwd>
#include <optional>

// Rows to `out` as they are read, a note on a cut range to `err`.
[[nodiscard]] std::optional<Failure> HexdumpOne(const CliOptions& options, std::ostream& out, std::ostream& err);
