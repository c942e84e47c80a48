/*
 * Finds the printable runs of each file and writes them as a table of offset, encoding, length and
 * text. StringsAll hands each path to StringsJob through RunBatch, then closes the table.
 * StringsJob turns the command-line options into StringsOptions and reads either a named file or
 * the standard-input stream, giving each run to a StringRowWriter. The writer appends fields
 * straight into a pending buffer and passes it to the job's output in 64 KiB pieces.
 * AppendStringsText escapes a run's text for the format and copies text that needs no escaping in
 * one append.
 */
#include "cli/cli_strings.h"

#include "cli/cli_batch.h"
#include "cli/cli_range.h"
#include "core/report.h"
#include "core/std_streams.h"
#include "engine/string_runs.h"

#include <atomic>
#include <charconv>
#include <iostream>
#include <ostream>

#include <unistd.h>

namespace {

// Rows are handed on in pieces of about this size: random bytes hold a run every hundred.
constexpr std::size_t StringRowBatchBytes = 64 << 10;

std::string StringsHeader(OutputFormat format, bool withFile) {
    if (format == OutputFormat::Tsv)
        return withFile ? "file\toffset\tencoding\tlength\ttext\n" : "offset\tencoding\tlength\ttext\n";
    return withFile ? "file,offset,encoding,length,text\n" : "offset,encoding,length,text\n";
}

std::string StringsProblem(const std::string& path, StreamStatus status) {
    if (status == StreamStatus::NoMemory) return "cannot allocate memory";
    if (path == "-") return "cannot be read";
    return ReadProblem(path);
}

// Any encoding other than Ascii is written as "utf16le".
const char* EncodingName(StringEncoding encoding) { return encoding == StringEncoding::Ascii ? "ascii" : "utf16le"; }

// Writes the decimal digits without building a temporary string; 24 characters hold any 64-bit
// value, whose longest form, with its sign, is 20.
void AppendNumber(std::string& out, std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// One file's runs, written in its turn; the header (or the array's bracket) with its first run.
class StringRowWriter {
public:
    // Both forms of the path are built up front: the escaped field is used by CSV and TSV rows
    // that have a file column, and the JSON members by every JSON object.
    StringRowWriter(const CliOptions& options, bool withFile, const std::string& path, JobOutput& output)
        : format(options.format), withFile(withFile), output(output),
          field(format == OutputFormat::Tsv ? TsvField(path) : CsvField(path)), json(JsonFileMembers(path)) {}

    void Row(const StringRun& run) {
        switch (format) {
        case OutputFormat::Csv:
        case OutputFormat::Tsv: {
            const char separator = format == OutputFormat::Tsv ? '\t' : ',';
            // The header goes only with this file's first run, so a file with no runs adds nothing
            // to the table.
            if (rows == 0) output.Separator(StringsHeader(format, withFile), "");
            if (withFile) (pending += field) += separator;
            AppendNumber(pending, run.offset);
            ((pending += separator) += EncodingName(run.encoding)) += separator;
            AppendNumber(pending, run.length);
            pending += separator;
            AppendStringsText(pending, run.text, format);
            pending += '\n';
            break;
        }
        case OutputFormat::Json:
        case OutputFormat::Jsonl:
            // In a JSON array, Separator provides the bracket or the ",\n" between files, so only
            // this file's later objects begin with ",\n".
            if (format == OutputFormat::Json) {
                if (rows == 0) output.Separator("[\n", ",\n");
                pending += rows == 0 ? "  {" : ",\n  {";
            } else {
                pending += '{';
            }
            (pending += json) += ", \"offset\": ";
            AppendNumber(pending, run.offset);
            ((pending += ", \"encoding\": \"") += EncodingName(run.encoding)) += "\", \"length\": ";
            AppendNumber(pending, run.length);
            pending += ", \"text\": ";
            AppendStringsText(pending, run.text, format);
            pending += '}';
            // JSON Lines puts each object on its own line, with no brackets or commas between
            // them.
            if (format == OutputFormat::Jsonl) pending += '\n';
            break;
        }
        ++rows;
        // Flushed at 64 KiB (65536 bytes); the end of the file's rows needs the Flush in
        // StringsJob.
        if (pending.size() >= StringRowBatchBytes) Flush();
    }

    void Flush() {
        if (!pending.empty()) output.Out(pending);
        pending.clear();
    }

private:
    const OutputFormat format;
    const bool withFile;
    JobOutput& output;
    const std::string field;
    const std::string json;
    std::string pending;
    std::int64_t rows = 0;
};

// The finder reports the file's size through sizeFound, which starts at -1; once the scan ends,
// that size is used to cut --range for the note.
void StringsJob(const CliOptions& options, bool withFile, const std::string& path, JobOutput& output) {
    StringRowWriter writer(options, withFile, path, output);
    StringsOptions find;
    find.rules.minLength = options.minLength;
    find.rules.ascii = options.stringsAscii;
    find.rules.utf16le = options.stringsUtf16;
    // Without --range the whole file is searched.
    find.range = options.range.value_or(WholeFile);
    std::atomic<std::int64_t> size{-1};
    find.sizeFound = &size;
    const auto row = [&](const StringRun& run) { writer.Row(run); };
    // "-" among the FILEs is standard input, read as a stream.
    const StringsResult result = output.StandardInput() ? FindStringsStream(STDIN_FILENO, find, row)
                                                        : FindStringsFile(path, find, row);
    // Rows found before a read error are still written, ahead of the failure line.
    writer.Flush();
    output.AddBytes(result.bytesRead);
    if (result.status != StreamStatus::Ok) return output.Fail(StringsProblem(path, result.status));
    // The range note is given after the scan; standard input, read as a stream, gets none.
    if (options.range && !output.StandardInput())
        if (const RangeInFile cut = CutRange(*options.range, size.load()); !cut.note.empty()) output.Note(cut.note);
}

}  // namespace

namespace {

// Whether `text` holds any of the three bytes: one pass without branches, which the compiler
// turns into vector compares. Most texts hold none and go out in one append.
bool HoldsAny(std::string_view text, char a, char b, char c) {
    // Bitwise | evaluates every comparison on every byte, leaving no branch on the data.
    bool any = false;
    for (const char x : text) any |= (x == a) | (x == b) | (x == c);
    return any;
}

}  // namespace

// Only bytes from 20h to 7Eh and TAB appear, so no other control characters need escaping.
void AppendStringsText(std::string& out, std::string_view text, OutputFormat format) {
    const bool json = format == OutputFormat::Json || format == OutputFormat::Jsonl;
    // The text has no line break, so CSV quotes only for a comma or a quote.
    const bool escaped = format == OutputFormat::Csv   ? HoldsAny(text, ',', '"', '"')
                         : format == OutputFormat::Tsv ? HoldsAny(text, '\t', '\\', '\\')
                                                       : HoldsAny(text, '"', '\\', '\t');
    // JSON always quotes the text; CSV quotes it only when it contains a comma or a quote; TSV
    // never quotes.
    if (json || (escaped && format == OutputFormat::Csv)) out += '"';
    if (!escaped) {
        out += text;
    } else {
        std::size_t from = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            // In CSV only the quote is rewritten (a comma needs only the surrounding quotes); TSV
            // rewrites TAB and backslash, and JSON rewrites the quote as well.
            const bool special = format == OutputFormat::Csv ? c == '"' : c == '\t' || c == '\\' || (json && c == '"');
            if (!special) continue;
            // The unchanged span before the special byte is copied in one append.
            out.append(text.data() + from, i - from);
            // For example, CSV a"b becomes "a""b"; TSV a<TAB>b becomes a\tb; JSON say "hi" becomes
            // "say \"hi\"".
            if (format == OutputFormat::Csv) out += "\"\"";
            else if (c == '\t') out += "\\t";
            else (out += '\\') += c;
            from = i + 1;
        }
        // The text after the last special byte, or all of it when only a comma triggered CSV
        // quoting.
        out.append(text.data() + from, text.size() - from);
    }
    if (json || (escaped && format == OutputFormat::Csv)) out += '"';
}

std::string StringsTextField(std::string_view text, OutputFormat format) {
    std::string field;
    AppendStringsText(field, text, format);
    return field;
}

// Unlike the signature scan, this has no "no hit" status: a run that finds no strings succeeds.
std::optional<Failure> StringsAll(const CliOptions& options, std::ostream& out, std::ostream& err) {
    const bool withFile = options.files.size() > 1 || options.recursive || !options.filesFrom.empty();
    const bool errIsTerminal = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    const BatchResult batch = RunBatch(
        options, [&](const std::string& path, JobOutput& output) { StringsJob(options, withFile, path, output); }, out,
        err, errIsTerminal);
    if (!batch.listError.empty())
        return Failure{ExitFileError, "--files-from: " + QuotedName(options.filesFrom) + ": " + batch.listError};
    // A failed write is reported before any file's failure and carries its own message.
    if (batch.outputFailed) return Failure{ExitFileError, "cannot write to standard output"};
    // The table's end; a run without strings still gets its header, or an empty array.
    if (options.format == OutputFormat::Json) out << (batch.anySeparator ? "\n]\n" : "[\n]\n");
    else if (options.format != OutputFormat::Jsonl && !batch.anySeparator) out << StringsHeader(options.format, withFile);
    if (!out.flush()) return Failure{ExitFileError, "cannot write to standard output"};
    // A file that could not be read fails the whole run, with no further message because its own
    // line was already printed.
    if (batch.anyFailed) return Failure{ExitFileError, {}};
    return std::nullopt;
}
