/*
 * Writes the byte-pair counts, either as a table over many files or as a PNG grid of one file.
 * DigramRun picks the path. DigramTable hands each file to RunBatch, whose jobs count the pairs
 * through CountInput, turn them into rows with Rows and pass them to JobOutput; DigramTable then
 * writes the table's end. DigramPicture counts a single file, renders the grid and writes it
 * through OutputFiles. In the table, a file hands over the header or the JSON array's opening only
 * together with its first row, so a file without pairs adds nothing.
 */
#include "cli/cli_digram.h"

#include "cli/cli_batch.h"
#include "cli/cli_outputs.h"
#include "cli/cli_range.h"
#include "core/report.h"
#include "core/std_streams.h"
#include "engine/pair_count.h"
#include "pairs/pair_grid.h"

#include <iostream>
#include <ostream>
#include <utility>

#include <unistd.h>

namespace {

std::string DigramHeader(OutputFormat format, bool withFile) {
    // For example, TSV with the file column gives "file\tfirst\tsecond\tcount\n". Every format
    // other than TSV falls through to the comma header, but only CSV ever asks for it.
    if (format == OutputFormat::Tsv) return withFile ? "file\tfirst\tsecond\tcount\n" : "first\tsecond\tcount\n";
    return withFile ? "file,first,second,count\n" : "first,second,count\n";
}

std::string CountProblem(const std::string& path, const PairCountResult& result) {
    // NoMemory is checked before the path, so standard input that could not allocate memory
    // reports that, not "cannot be read".
    if (result.status == ReadStatus::NoMemory) return "cannot allocate memory";
    if (path == "-") return "cannot be read";
    return ReadProblem(path);
}

// One file's pairs, or the stream's; `range` as given (cut to the file, with a note, here).
PairCountResult CountInput(const std::string& path, bool standardInput, const std::optional<ByteRange>& range,
                           std::string& note) {
    // Standard input is counted whole as a stream: `range` is not applied to it and `note` stays
    // empty.
    if (standardInput) return CountPairsStream(STDIN_FILENO);
    CountControl control;
    PairCountResult result = CountPairsFile(path, range.value_or(WholeFile), control);
    // The range can only be cut once the file's size is known, so the note comes from the size the
    // count recorded. It is made only for a successful count of a file that was given a range.
    if (range && result.status == ReadStatus::Ok) note = CutRange(*range, control.size.load()).note;
    return result;
}

// The rows of one file: a pair per row, first byte then second, for those that occur and
// hold none of the values left out.
std::string Rows(const CliOptions& options, bool withFile, const std::string& path, const PairHistogram& counts,
                 bool& first) {
    const OutputFormat format = options.format;
    const std::string field = format == OutputFormat::Tsv ? TsvField(path) : CsvField(path);
    const std::string json = JsonFileMembers(path);
    const char separator = format == OutputFormat::Tsv ? '\t' : ',';
    std::string rows;
    // Each index packs the first byte in its high eight bits and the second in its low eight:
    // index 16706 gives a = 65 and b = 66, so rows come ordered by first byte, then by second.
    for (int pair = 0; pair < PairValues; ++pair) {
        const std::int64_t count = counts[static_cast<std::size_t>(pair)];
        const int a = pair >> 8, b = pair & 0xFF;
        // Pairs never seen and pairs that hold an excluded value produce no row and leave `first`
        // unchanged.
        if (count == 0 || PairLeftOut(a, b, options.excluded)) continue;
        const std::string numbers[] = {std::to_string(a), std::to_string(b), std::to_string(count)};
        switch (format) {
        case OutputFormat::Csv:
        case OutputFormat::Tsv:
            if (withFile) (rows += field) += separator;
            rows += numbers[0] + separator + numbers[1] + separator + numbers[2] + '\n';
            break;
        case OutputFormat::Json:
        case OutputFormat::Jsonl: {
            const std::string object = "{" + json + ", \"first\": " + numbers[0] + ", \"second\": " + numbers[1] +
                                       ", \"count\": " + numbers[2] + "}";
            if (format == OutputFormat::Jsonl) rows += object + '\n';
            else rows += (first ? "  " : ",\n  ") + object;
            break;
        }
        }
        // Set after any written row, so the JSON branch above adds a leading comma from the second
        // row on.
        first = false;
    }
    return rows;
}

void DigramJob(const CliOptions& options, bool withFile, const std::string& path, JobOutput& output) {
    std::string note;
    const PairCountResult result = CountInput(path, output.StandardInput(), options.range, note);
    // Bytes are added before the status is checked, so a read that fails partway still counts what
    // it got.
    output.AddBytes(result.bytesCounted);
    if (result.status != ReadStatus::Ok) return output.Fail(CountProblem(path, result));
    if (!note.empty()) output.Note(note);
    // Reset for every file, so each file's first JSON object starts without a comma of its own.
    bool first = true;
    const std::string rows = Rows(options, withFile, path, result.counts, first);
    // A file without rows hands over no header or opening. That is what lets the end of the run
    // see whether anything was written.
    if (rows.empty()) return;
    // JSON passes the array opening and the comma between files. CSV and TSV pass their header and
    // nothing between files. JSONL passes neither, as it needs no framing.
    if (options.format == OutputFormat::Json) output.Separator("[\n", ",\n");
    else if (options.format != OutputFormat::Jsonl) output.Separator(DigramHeader(options.format, withFile), "");
    output.Out(rows);
}

std::optional<Failure> DigramTable(const CliOptions& options, std::ostream& out, std::ostream& err) {
    // The file column appears whenever more than one file could be involved, even if recursion or
    // the list turns up only one.
    const bool withFile = options.files.size() > 1 || options.recursive || !options.filesFrom.empty();
    // Counts as a terminal only when `err` is the process's real standard error and that
    // descriptor is a terminal; any other stream never does.
    const bool errIsTerminal = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    const BatchResult batch = RunBatch(
        options, [&](const std::string& path, JobOutput& output) { DigramJob(options, withFile, path, output); }, out,
        err, errIsTerminal);
    // A broken file list ends the run before the table's end is written.
    if (!batch.listError.empty())
        return Failure{ExitFileError, "--files-from: " + QuotedName(options.filesFrom) + ": " + batch.listError};
    if (batch.outputFailed) return Failure{ExitFileError, "cannot write to standard output"};
    // The table's end; a run without pairs still gets its header, or an empty array.
    if (options.format == OutputFormat::Json) out << (batch.anySeparator ? "\n]\n" : "[\n]\n");
    else if (options.format != OutputFormat::Jsonl && !batch.anySeparator) out << DigramHeader(options.format, withFile);
    // The message is empty because each failed file has already been named on `err` in its turn.
    if (batch.anyFailed) return Failure{ExitFileError, {}};
    return std::nullopt;
}

std::optional<Failure> DigramPicture(const CliOptions& options, std::ostream& out, std::ostream& err) {
    if (auto refusal = OutputFiles::Refusal(options)) return refusal;
    // The picture is of the first FILE only; "-" there is standard input.
    const std::string& path = options.files.front();
    std::string note;
    const PairCountResult result = CountInput(path, path == "-", options.range, note);
    if (result.status != ReadStatus::Ok) return FileFailure(path, CountProblem(path, result));
    // No batch runs here, so the range note goes straight to `err`, prefixed with the program name
    // and the quoted path.
    if (!note.empty()) err << "quarvel: " << QuotedName(path) << ": " << note << std::endl;
    PairView view = options.digramView;
    // The grid leaves out the same values as the table would, because `excluded` is copied into
    // the view.
    view.excluded = options.excluded;
    QImage picture = PairGridPicture(result.counts, view, options.digramWidth, options.digramHeight);
    // A null image is the only sign that the picture could not be allocated.
    if (picture.isNull()) return FileFailure(path, "cannot allocate memory for the picture");
    const PngTarget target{options.digramPath, std::move(picture)};
    const BrokenPipeDeferred deferred;  // a closed pipe waits until the temporary file is gone
    OutputFiles files;
    if (auto failure = files.Prepare({&target, 1})) return failure;
    // Standard output is written and flushed before Commit, so a failed write returns without
    // committing the PNG.
    files.WriteStandard(out);
    if (!out.flush()) return Failure{ExitFileError, "cannot write to standard output"};
    return files.Commit();
}

}  // namespace

std::optional<Failure> DigramRun(const CliOptions& options, std::ostream& out, std::ostream& err) {
    // The digram flag selects the table; without it, this run is the picture export.
    return options.digram ? DigramTable(options, out, err) : DigramPicture(options, out, err);
}
