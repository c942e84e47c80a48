#pragma once
// --strings: the printable runs of the files (ASCII and UTF-16LE, as strings(1) finds them) as
// a table, offset,encoding,length,text, a few files at a time, the rows in the order the files
// were given.

#include "cli/cli_args.h"
#include "cli/cli_failure.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

// One field of the text column. The text holds only 20h-7Eh and TAB: CSV quotes it when it
// holds a comma or a quote; TSV writes TAB and backslash as \t and \\; JSON escapes the
// quote, the backslash and TAB.
[[nodiscard]] std::string StringsTextField(std::string_view text, OutputFormat format);
void AppendStringsText(std::string& out, std::string_view text, OutputFormat format);

// Rows to `out`, a line naming each file that failed to `err`.
[[nodiscard]] std::optional<Failure> StringsAll(const CliOptions& options, std::ostream& out, std::ostream& err);
