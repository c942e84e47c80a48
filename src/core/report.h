#pragma once
// The tables of counts and statistics as CSV, TSV or JSON: what the command line prints for
// --counts and --stats and what the main window's "Copy counts" puts on the clipboard.
// No GUI, no I/O: the whole text is returned, so a failure half-way prints nothing.

#include "core/byte_histogram.h"

#include <cstdint>
#include <string>
#include <vector>

enum class OutputFormat { Csv, Tsv, Json, Jsonl };

struct FileReport {
    std::string path;        // raw bytes, as given on the command line
    ByteHistogram counts{};  // after the exclusions
};

// The character of a byte for the char column: its Windows-1252 character as UTF-8;
// empty for the control characters (00h-1Fh, 7Fh) and the five values the code page
// leaves undefined (81h, 8Dh, 8Fh, 90h, 9Dh).
[[nodiscard]] std::string ByteCharText(std::uint8_t value);

// A field as CSV writes it: quoted, with doubled quotes, when it holds , " CR or LF.
[[nodiscard]] std::string CsvField(const std::string& text);

// A field as TSV writes it: backslash, tab, CR and LF as \\ \t \r \n.
[[nodiscard]] std::string TsvField(const std::string& text);

// A JSON string literal, quotes included. Bytes that are not UTF-8 are decoded the way
// file names are shown, so the document stays valid.
[[nodiscard]] std::string JsonString(const std::string& raw);

// The members that name a file in a JSON object: "file": the name as text; and, when the
// name is not valid UTF-8 (so the text had to replace bytes), "file_bytes": its exact bytes
// in base64, from which a script can open the file.
[[nodiscard]] std::string JsonFileMembers(const std::string& path);

// Fixed-point with six decimals and a '.' whatever the locale ("3.180833").
[[nodiscard]] std::string FixedSix(double value);

// CSV and TSV: the counts table, then (after an empty line when both are asked for)
// the statistics table. Counts of one file have the header value,hex,char,count; of
// several, a leading file column. JSON: one array with an object per file. JSON Lines: that
// object of each file on a line of its own.
[[nodiscard]] std::string FormatReport(const std::vector<FileReport>& reports, bool counts, bool stats,
                                       OutputFormat format);

// The pieces of those tables, for runs that write a file's rows as soon as it is counted.
// withFile: the counts table has its leading file column.
[[nodiscard]] std::string CountsHeaderRow(OutputFormat format, bool withFile);
[[nodiscard]] std::string CountsRows(const FileReport& report, OutputFormat format, bool withFile);
[[nodiscard]] std::string StatsHeaderRow(OutputFormat format);
[[nodiscard]] std::string StatsRow(const FileReport& report, OutputFormat format);
// One file's JSON object: laid out as in the JSON array (indented) or on one line.
[[nodiscard]] std::string JsonFileObject(const FileReport& report, bool counts, bool stats, bool indented);
