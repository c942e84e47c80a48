#include "app/cli.h"

#include "app/cli_args.h"
#include "app/cli_batch.h"
#include "app/cli_export.h"
#include "app/cli_page.h"
#include "core/file_access.h"
#include "core/png_file.h"
#include "core/report.h"
#include "core/version.h"
#include "main/byte_count.h"
#include "pattern/page_geometry.h"

#include <iostream>
#include <optional>
#include <ostream>
#include <utility>

#include <unistd.h>

namespace {

// A problem that ends the run: its exit status and the line that names it.
struct Failure {
    int status = ExitSuccess;
    std::string message;
};

Failure FileFailure(const std::string& path, const std::string& reason) {
    return {ExitFileError, path + ": " + reason};
}

// Why a count failed, as the error line says it.
std::string CountProblem(const std::string& path, const CountResult& result) {
    if (result.status == ReadStatus::NoMemory) return "cannot allocate memory";
    const std::string reason = InputProblem(path);
    return reason.empty() ? "cannot be read" : reason;
}

// The counts of every file, in the order given; nothing when one cannot be counted.
std::optional<Failure> CountAll(const CliOptions& options, std::vector<FileReport>& reports) {
    for (const std::string& path : options.files) {
        const CountResult result = CountFile(path, options.excluded);
        if (result.status != ReadStatus::Ok) return FileFailure(path, CountProblem(path, result));
        reports.push_back({path, result.counts});
    }
    return std::nullopt;
}

// One file's part of the counts and statistics tables, written in its turn. The header and
// the JSON array's brackets come with the first file that is counted, so a run whose files
// all fail writes nothing.
void ReportFile(const CliOptions& options, bool withFile, const std::string& path, JobOutput& output) {
    const CountResult result = CountFile(path, options.excluded);
    output.AddBytes(result.bytesCounted);
    if (result.status != ReadStatus::Ok) return output.Fail(CountProblem(path, result));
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

// --counts and --stats over any number of files, a few at a time, each file's rows written
// as soon as the files before it are done.
std::optional<Failure> ReportAll(const CliOptions& options, std::ostream& out, std::ostream& err) {
    const bool withFile = options.files.size() > 1 || options.recursive || !options.filesFrom.empty();
    const bool errIsTerminal = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    const BatchResult batch = RunBatch(
        options, [&](const std::string& path, JobOutput& output) { ReportFile(options, withFile, path, output); },
        out, err, errIsTerminal);
    if (!batch.listError.empty())
        return Failure{ExitUsageError, "--files-from: " + options.filesFrom + ": " + batch.listError};
    if (batch.outputFailed) return Failure{ExitFileError, "cannot write to standard output"};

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

// Reads only the bytes of the one page asked for, however large the file is.
std::optional<Failure> PaintPattern(const CliOptions& options, QImage& picture) {
    const std::string& path = options.files.front();
    ReadOnlyFile file;
    if (!file.Open(path)) {
        const std::string reason = InputProblem(path);
        return FileFailure(path, reason.empty() ? "cannot be read" : reason);
    }
    const PagePlanResult planned = PlanPatternPage(options.paneWidth, options.paneHeight, options.cellSize,
                                                   file.Size(), options.page, options.offset);
    if (!planned.Ok()) return Failure{ExitUsageError, path + ": " + planned.error};
    const PagePlan& plan = planned.plan;
    const auto bytes = TryAllocate(plan.byteCount);
    if (!bytes) return FileFailure(path, "cannot allocate memory");
    // A file that shrank since it was opened delivers less: only those bytes get cells.
    const std::int64_t delivered = file.ReadAt(plan.start, bytes.get(), plan.byteCount);
    picture = PatternPicture({bytes.get(), static_cast<std::size_t>(delivered)}, plan.layout, options.paneWidth,
                             options.paneHeight, options.paletteItem, options.legend);
    if (picture.isNull()) return FileFailure(path, "cannot allocate memory for the picture");
    return std::nullopt;
}

std::optional<Failure> Run(const CliOptions& options, std::ostream& out, std::ostream& err) {
    if (options.histogramPath.empty() && options.patternPath.empty()) return ReportAll(options, out, err);

    std::vector<FileReport> reports;
    if (options.counts || options.stats || !options.histogramPath.empty())
        if (auto failure = CountAll(options, reports)) return failure;

    // Both pictures are written before either replaces a file: a failed run leaves none.
    std::vector<PngTarget> pictures;
    if (!options.histogramPath.empty()) pictures.push_back({options.histogramPath, HistogramPicture(reports.front().counts)});
    if (!options.patternPath.empty()) {
        QImage pattern;
        if (auto failure = PaintPattern(options, pattern)) return failure;
        pictures.push_back({options.patternPath, std::move(pattern)});
    }
    if (auto failure = SavePngFiles(pictures)) return FileFailure(pictures[failure->index].path, failure->reason);

    if (options.counts || options.stats) out << FormatReport(reports, options.counts, options.stats, options.format);
    return std::nullopt;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParseResult parsed = ParseArguments(args);
    std::optional<Failure> failure;
    if (!parsed.Ok()) failure = Failure{ExitUsageError, parsed.error};
    else if (parsed.options.help) out << HelpText();
    else if (parsed.options.version) out << "Quarvel " << QuarvelVersion << '\n';
    else failure = Run(parsed.options, out, err);

    // A full disk or a closed pipe must not pass for success.
    if (!failure && !out.flush()) failure = Failure{ExitFileError, "cannot write to standard output"};
    if (!failure) return ExitSuccess;
    // A batch has already named each file that failed, in its turn.
    if (!failure->message.empty()) err << "quarvel: " << failure->message << std::endl;
    return failure->status;
}

std::string HelpText() {
    return "Usage: quarvel [OPTIONS] [--] [FILE...]\n"
           "Shows what is inside a file from its raw bytes.\n"
           "\n"
           "Without options the desktop program starts and opens the first FILE; any\n"
           "further argument is ignored, '-' names no file, and 'quarvel -- -name' opens\n"
           "a file called -name. When the first argument is an option, or one of the\n"
           "options below comes before any '--', Quarvel needs no display and writes to\n"
           "standard output or to the files named.\n"
           "\n"
           "  --counts                the 256 byte counts of each FILE as a table\n"
           "  --stats                 size, entropy (bits per byte), most frequent value and\n"
           "                          its count, distinct values, chi-square against a\n"
           "                          uniform spread and mean of the bytes of each FILE\n"
           "  --format csv|tsv|json   table format of --counts and --stats (default csv)\n"
           "  --exclude LIST          leave out any of the values 00,01,80,FF (default none)\n"
           "  --export-histogram OUT  the byte-frequency graph as a 515x269 PNG\n"
           "  --export-pattern OUT    one page of the byte pattern as a PNG\n"
           "  --pane WxH              pattern pane in pixels, each side a multiple of 60\n"
           "                          from 60 to 7680 (default 1860x960)\n"
           "  --cell SIZE             " + CellSizeChoices() + "\n"
           "                          (default auto)\n"
           "  --palette NAME          RGB, RYG, Green, Cyan or Gray (default RYG)\n"
           "  --page N                pattern page N, counting from 1 (default 1)\n"
           "  --offset N              pattern page starting at byte N (decimal or 0x hex)\n"
           "  --legend                add the 256x5 palette strip below the pattern\n"
           "  -h, --help              show this help and exit\n"
           "  -V, --version           show the version and exit\n"
           "\n"
           "Exit status: 0 success, 1 a file could not be read or written,\n"
           "2 unknown option, bad value or page, or options that do not go together.\n"
           "See quarvel(1) for the table columns and how pages are counted.\n";
}
