#include "cli/cli.h"

#include "cli/cli_args.h"
#include "cli/cli_batch.h"
#include "cli/cli_entropy.h"
#include "cli/cli_export.h"
#include "cli/cli_page.h"
#include "core/file_access.h"
#include "core/png_file.h"
#include "core/report.h"
#include "core/text_format.h"
#include "core/version.h"
#include "engine/byte_count.h"
#include "profile/entropy_plot.h"
#include "pattern/cell_colours.h"
#include "pattern/page_geometry.h"
#include "pattern/palettes.h"

#include <QGuiApplication>
#include <QScopeGuard>

#include <algorithm>
#include <memory>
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

// The rows of a table have a file column whenever more than one file may be in it.
bool WithFileColumn(const CliOptions& options) {
    return options.files.size() > 1 || options.recursive || !options.filesFrom.empty();
}

// --counts and --stats, or --entropy, over any number of files, a few at a time, each
// file's rows written as soon as the files before it are done.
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
        return Failure{ExitUsageError, "--files-from: " + options.filesFrom + ": " + batch.listError};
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

// The cells of the page as the colouring paints them: the bytes themselves, or (by local
// entropy) the scale level of each; and the palette to paint them in.
struct PageCells {
    std::unique_ptr<std::uint8_t[]> bytes;
    PageEntropy entropy;
    std::span<const std::uint8_t> cells;  // as many as the file delivered (fewer when it shrank)
    const PaletteTable* palette = nullptr;
};

std::optional<Failure> ReadPageCells(const CliOptions& options, const ReadOnlyFile& file, const PagePlan& plan,
                                     const std::string& path, PageCells& page) {
    page.bytes = TryAllocate(plan.byteCount);
    if (!page.bytes) return FileFailure(path, "cannot allocate memory");
    const std::int64_t delivered = file.ReadAt(plan.start, page.bytes.get(), plan.byteCount);
    page.cells = {page.bytes.get(), static_cast<std::size_t>(delivered)};
    switch (options.colouring) {
    case CellColouring::Value: page.palette = &PaletteForItem(options.paletteItem); break;
    case CellColouring::Class: page.palette = &ClassPalette(); break;
    case CellColouring::Entropy:
        page.entropy = PageEntropyLevels(page.cells, plan.start, file.Size(),
                                         [&](std::int64_t offset, std::uint8_t* buffer, std::int64_t count) {
                                             return file.ReadAt(offset, buffer, count);
                                         });
        page.cells = page.entropy.levels;
        page.palette = &EntropyScale();
        break;
    }
    return std::nullopt;
}

// Reads only the bytes of the one page asked for (and, by local entropy, those its
// windows reach), however large the file is.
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
    PageCells page;
    if (auto failure = ReadPageCells(options, file, planned.plan, path, page)) return failure;
    picture = PatternPicture(page.cells, planned.plan.layout, options.paneWidth, options.paneHeight, *page.palette,
                             options.legend);
    if (picture.isNull()) return FileFailure(path, "cannot allocate memory for the picture");
    return std::nullopt;
}

// What a single file's profile writes, kept until the pictures are saved.
class CollectedOutput final : public JobOutput {
public:
    void Out(std::string_view piece) override { text += piece; }
    void Held(std::string_view piece) override { text += piece; }
    void Separator(std::string_view first, std::string_view) override {
        text += first;
        batch.anySeparator = true;
    }
    void Fail(const std::string& why) override { reason = why; }
    void AddBytes(std::int64_t) override {}
    [[nodiscard]] bool Stopped() const override { return false; }

    std::string text;
    std::string reason;
    BatchResult batch;
};

// The profile of the one file: its picture, and its table when asked for.
std::optional<Failure> ProfileOne(const CliOptions& options, std::string& table, std::optional<PngTarget>& plot) {
    const std::string& path = options.files.front();
    CollectedOutput output;
    // The plot's columns are made as the blocks come, so its memory follows the picture's
    // width, however many blocks there are. They are laid out for the size found now.
    std::optional<PlotEnvelope> envelope;
    std::int64_t size = 0;
    if (!options.entropyPlotPath.empty()) {
        ReadOnlyFile file;
        if (file.Open(path)) size = file.Size();
        envelope.emplace(options.plotWidth, options.plotHeight, size);
    }
    ProfileJob(options, false, path, output, [&](const BlockEntropy& block) {
        if (envelope) envelope->Add(block);
    });
    if (!output.reason.empty()) return FileFailure(path, output.reason);
    if (options.entropy) table = output.text + ProfileTail(options, false, output.batch);
    if (!envelope) return std::nullopt;

    // Text in the picture needs Qt's fonts, and so an application; no display is opened.
    // Its chatter (such as the note that XDG_RUNTIME_DIR is not set on a server) is not
    // this run's business: standard error holds only the program's own lines.
    std::unique_ptr<QGuiApplication> app;
    QtMessageHandler previous = nullptr;
    if (!QGuiApplication::instance()) {
        static int argc = 3;
        static char name[] = "quarvel", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    const auto restore = qScopeGuard([&] {
        if (app) qInstallMessageHandler(previous);
    });
    const std::int64_t blockSize = options.blockSize > 0 ? options.blockSize : DefaultEntropyBlock(size);
    QImage picture = EntropyPlot(PathToText(FileNamePart(path)), blockSize, *envelope, options.plotWidth,
                                 options.plotHeight);
    if (picture.isNull()) return FileFailure(path, "cannot allocate memory for the picture");
    plot = PngTarget{options.entropyPlotPath, std::move(picture)};
    return std::nullopt;
}

std::optional<Failure> Run(const CliOptions& options, std::ostream& out, std::ostream& err) {
    if (options.histogramPath.empty() && options.patternPath.empty() && options.entropyPlotPath.empty())
        return ReportAll(options, out, err);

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
    std::string profileTable;
    if (options.entropy || !options.entropyPlotPath.empty()) {
        std::optional<PngTarget> plot;
        if (auto failure = ProfileOne(options, profileTable, plot)) return failure;
        if (plot) pictures.push_back(std::move(*plot));
    }
    if (auto failure = SavePngFiles(pictures)) return FileFailure(pictures[failure->index].path, failure->reason);

    if (options.counts || options.stats) out << FormatReport(reports, options.counts, options.stats, options.format);
    out << profileTable;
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

namespace {

// `text` broken into lines of at most `width` characters, at blanks.
std::string Wrapped(const std::string& text, std::size_t width) {
    std::string wrapped;
    std::size_t lineStart = 0;
    std::size_t lastBlank = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') lastBlank = i;
        if (i - lineStart >= width && lastBlank != std::string::npos && lastBlank > lineStart) {
            wrapped += text.substr(lineStart, lastBlank - lineStart) + '\n';
            lineStart = lastBlank + 1;
            lastBlank = std::string::npos;
        }
    }
    return wrapped + text.substr(lineStart) + '\n';
}

}  // namespace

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
           "Tables:\n"
           "  --counts                the 256 byte counts of each FILE as a table\n"
           "  --stats                 size, entropy (bits per byte), most frequent value and\n"
           "                          its count, distinct values, chi-square against a\n"
           "                          uniform spread and mean of the bytes of each FILE\n"
           "  --entropy               the entropy profile: offset,size,entropy of each block\n"
           "  --block N               block size of the profile, 16 to 2^30 bytes (default:\n"
           "                          the smallest power of two from 1024 giving at most\n"
           "                          2048 blocks)\n"
           "  --edges                 with --entropy, only the offsets where the entropy\n"
           "                          rises into or falls out of the high range (below)\n"
           "  --format FORMAT         csv, tsv, json or jsonl (one object per line, per file\n"
           "                          or per block) (default csv)\n"
           "  --exclude LIST          leave out any of the values 00,01,80,FF (default none)\n"
           "\n"
           "Many files:\n"
           "  -r, --recursive         walk the folders among the FILEs (links to folders are\n"
           "                          not followed; FIFOs, devices and sockets are skipped)\n"
           "  --files-from LIST       read more FILEs from LIST, one per line ('-': stdin)\n"
           "  -0, --null              names in LIST end with NUL instead\n"
           "  --jobs N                files read at a time (default: usable processors)\n"
           "  --progress, --no-progress  the progress line on standard error (default: on\n"
           "                          a terminal, after a second)\n"
           "\n"
           "Pictures (each of exactly one FILE):\n"
           "  --export-histogram OUT  the byte-frequency graph as a 515x269 PNG\n"
           "  --export-entropy OUT    the entropy profile as a PNG plot\n"
           "  --plot WxH              size of that plot, each side 200 to 7680 (default\n"
           "                          1024x300)\n"
           "  --export-pattern OUT    one page of the byte pattern as a PNG\n"
           "  --pane WxH              pattern pane in pixels, each side a multiple of 60\n"
           "                          from 60 to 7680 (default 1860x960)\n"
           "  --cell SIZE             " + CellSizeChoices() + "\n"
           "                          (default auto)\n"
           "  --colour HOW            value (the palette), class (00, FF, text, other\n"
           "                          controls, 80-FE) or entropy (of the 256 bytes around\n"
           "                          each, dark 0 to bright 8 bits) (default value)\n"
           "  --palette NAME          RGB, RYG, Green, Cyan or Gray (default RYG)\n"
           "  --page N                pattern page N, counting from 1 (default 1)\n"
           "  --offset N              pattern page starting at byte N (decimal or 0x hex)\n"
           "  --legend                add the 256x5 colour strip below the pattern\n"
           "\n"
           "  -h, --help              show this help and exit\n"
           "  -V, --version           show the version and exit\n"
           "\n"
           "A file that cannot be read is named on standard error and the others go on.\n" +
           Wrapped(EdgeThresholdsText(), 78) +
           "Exit status: 0 success, 1 a file could not be read or written,\n"
           "2 unknown option, bad value or page, or options that do not go together.\n"
           "See quarvel(1) for the table columns and how pages are counted.\n";
}
