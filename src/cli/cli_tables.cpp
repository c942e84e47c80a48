#include "cli/cli_tables.h"

#include "cli/cli_batch.h"
#include "cli/cli_entropy.h"
#include "cli/cli_range.h"
#include "core/std_streams.h"
#include "engine/byte_count.h"

#include <iostream>
#include <ostream>

#include <unistd.h>

namespace {

// Why a count failed, as the error line says it.
std::string CountProblem(const std::string& path, const CountResult& result) {
    if (result.status == ReadStatus::NoMemory) return "cannot allocate memory";
    if (path == "-") return "cannot be read";
    return ReadProblem(path);
}

// "-" among the FILEs is standard input, counted as a stream.
CountResult CountInput(const std::string& path, const Exclusions& excluded, bool standardInput) {
    return standardInput ? CountStream(STDIN_FILENO, excluded) : CountFile(path, excluded);
}

// One file's part of the counts and statistics tables, written in its turn. The header and
// the JSON array's brackets come with the first file that is counted, so a run whose files
// all fail writes nothing.
void ReportFile(const CliOptions& options, bool withFile, const std::string& path, JobOutput& output) {
    CountControl control;
    const CountResult result = output.StandardInput()
                                   ? CountInput(path, options.excluded, true)
                                   : CountFile(path, options.excluded, options.range.value_or(WholeFile), control);
    output.AddBytes(result.bytesCounted);
    if (result.status != ReadStatus::Ok) return output.Fail(CountProblem(path, result));
    if (options.range)
        if (const RangeInFile cut = CutRange(*options.range, control.size.load()); !cut.note.empty()) output.Note(cut.note);
    const FileReport report{path, result.counts};
    switch (options.format) {
    case OutputFormat::Json:
        output.Separator("[\n", ",\n");
        output.Out(JsonFileObject(report, options.counts, options.stats, true));
        break;
    case OutputFormat::Jsonl: output.Out(JsonFileObject(report, options.counts, options.stats, false) + '\n'); break;
    case OutputFormat::Csv:
    case OutputFormat::Tsv:
        if (options.counts) {
            output.Separator(CountsHeaderRow(options.format, withFile), "");
            output.Out(CountsRows(report, options.format, withFile));
            if (options.stats) output.Held(StatsRow(report, options.format));
        } else {
            output.Separator(StatsHeaderRow(options.format), "");
            output.Out(StatsRow(report, options.format));
        }
        break;
    }
}

// The rows of a table have a file column whenever more than one file may be in it.
bool WithFileColumn(const CliOptions& options) {
    return options.files.size() > 1 || options.recursive || !options.filesFrom.empty();
}

}  // namespace

std::optional<Failure> CountAll(const CliOptions& options, std::vector<FileReport>& reports) {
    for (const std::string& path : options.files) {
        CountControl control;
        const CountResult result = options.range && path != "-"
                                       ? CountFile(path, options.excluded, *options.range, control)
                                       : CountInput(path, options.excluded, path == "-");
        if (result.status != ReadStatus::Ok) return FileFailure(path, CountProblem(path, result));
        reports.push_back({path, result.counts});
    }
    return std::nullopt;
}

std::optional<Failure> ReportAll(const CliOptions& options, std::ostream& out, std::ostream& err) {
    const bool withFile = WithFileColumn(options);
    const bool errIsTerminal = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    const BatchResult batch = RunBatch(
        options,
        [&](const std::string& path, JobOutput& output) {
            if (options.entropy) ProfileJob(options, withFile, path, output);
            else ReportFile(options, withFile, path, output);
        },
        out, err, errIsTerminal);
    if (!batch.listError.empty())
        return Failure{ExitFileError, "--files-from: " + QuotedName(options.filesFrom) + ": " + batch.listError};
    if (batch.outputFailed) return Failure{ExitFileError, "cannot write to standard output"};
    if (options.entropy) {
        out << ProfileTail(options, withFile, batch);
        return batch.anyFailed ? std::optional<Failure>(Failure{ExitFileError, {}}) : std::nullopt;
    }

    // What follows the last file: the statistics after the counts, the array's end; and
    // when no file was written but none failed either (an empty folder), the empty table.
    const bool bothTables = options.counts && options.stats;
    std::string tail;
    if (options.format == OutputFormat::Json) {
        if (batch.anySeparator) tail = "\n]\n";
        else if (!batch.anyFailed) tail = "[\n]\n";
    } else if (options.format != OutputFormat::Jsonl) {
        if (!batch.anySeparator && !batch.anyFailed)
            tail = options.counts ? CountsHeaderRow(options.format, withFile) : StatsHeaderRow(options.format);
        if (bothTables && (batch.anySeparator || !batch.anyFailed))
            tail += "\n" + StatsHeaderRow(options.format) + batch.held;
    }
    out << tail;
    if (batch.anyFailed) return Failure{ExitFileError, {}};
    return std::nullopt;
}
