#pragma once
// --carve START:END OUT: a run of one file's bytes copied to OUT, which appears whole or not
// at all. Copied a piece at a time, so a range of gigabytes needs no more memory than a
// small one.

#include "cli/cli_args.h"
#include "cli/cli_failure.h"

#include <iosfwd>
#include <optional>

// A range that ends past the file's end is cut there, with a note to `err`; one that starts
// at or past it is a failure, and no file is written. OUT of "-" is `out`, standard output;
// OUT that is FILE itself is refused before anything is read.
[[nodiscard]] std::optional<Failure> CarveOne(const CliOptions& options, std::ostream& out, std::ostream& err);
