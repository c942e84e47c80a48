#pragma once
// --find, --find-text and --find-utf16: the offset of every hit of a pattern in the files, as
// a table, a few files at a time, the rows in the order the files were given.

#include "cli/cli_args.h"
#include "cli/cli_failure.h"

#include <iosfwd>
#include <optional>

constexpr int ExitNoHit = 1;        // every file was searched, and none has the pattern
constexpr int ExitSearchError = 2;  // a file could not be searched (whatever the others had)

// Exit status as grep's: success when a file has a hit, 1 when none has, 2 when a file could
// not be searched. Rows to `out`, a line naming each file that failed to `err`.
[[nodiscard]] std::optional<Failure> FindAll(const CliOptions& options, std::ostream& out, std::ostream& err);
