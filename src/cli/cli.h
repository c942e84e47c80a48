#pragma once
// The headless command line: counts, statistics and pictures of files without a display.
// Runs before (and instead of) any QApplication; writes only to the streams given and to
// the output files named. RunCommandLine hands each task to its part: the tables
// (cli_tables), the pattern page (cli_pattern), the one-file profile (cli_profile), the help
// (cli_help).

#include <iosfwd>
#include <string>
#include <vector>

constexpr int ExitSuccess = 0;
constexpr int ExitFileError = 1;   // an input could not be read or an output not written
constexpr int ExitUsageError = 2;  // unknown option, bad value, impossible combination

// Runs the command line `args` (without the program name). Results go to `out`, one line
// naming each problem to `err`. Returns the exit status.
[[nodiscard]] int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
