#include "cli/cli.h"

#include "cli/cli_args.h"
#include "cli/cli_carve.h"
#include "cli/cli_digram.h"
#include "cli/cli_export.h"
#include "cli/cli_failure.h"
#include "cli/cli_find.h"
#include "cli/cli_help.h"
#include "cli/cli_hexdump.h"
#include "cli/cli_map.h"
#include "cli/cli_outputs.h"
#include "cli/cli_pattern.h"
#include "cli/cli_profile.h"
#include "cli/cli_range.h"
#include "cli/cli_signatures.h"
#include "cli/cli_strings.h"
#include "cli/cli_tables.h"
#include "core/file_access.h"
#include "core/report.h"
#include "core/std_streams.h"
#include "core/version.h"

#include <optional>
#include <ostream>
#include <utility>

namespace {

std::optional<Failure> Run(const CliOptions& options, std::ostream& out, std::ostream& err) {
    if (options.signatures || !options.yaraFiles.empty()) return ScanSignaturesAll(options, out, err);
    if (options.findKind != FindKind::None) return FindAll(options, out, err);
    if (options.strings) return StringsAll(options, out, err);
    if (options.hexdump) return HexdumpOne(options, out, err);
    if (options.carveRange) return CarveOne(options, out, err);
    if (options.digram || !options.digramPath.empty()) return DigramRun(options, out, err);
    if (options.histogramPath.empty() && options.patternPath.empty() && options.entropyPlotPath.empty() &&
        options.mapPath.empty())
        return ReportAll(options, out, err);
    if (auto refusal = OutputFiles::Refusal(options)) return refusal;
    // The --export-... options take one file: a range cut at its end is told once, for all.
    if (options.range)
        if (const std::int64_t size = FileSizeOf(options.files.front()); size >= 0)
            if (const RangeInFile cut = CutRange(*options.range, size); !cut.note.empty())
                err << "quarvel: " << QuotedName(options.files.front()) << ": " << cut.note << '\n';

    std::vector<FileReport> reports;
    if (options.counts || options.stats || !options.histogramPath.empty())
        if (auto failure = CountAll(options, reports)) return failure;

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
    if (!options.mapPath.empty()) {
        QImage map;
        if (auto failure = MapOne(options, map)) return failure;
        pictures.push_back({options.mapPath, std::move(map)});
    }
    // A failed run leaves no output file: every picture is written before any is put in
    // place, and none is until standard output has taken its part. A closed pipe waits
    // until the temporary files are gone.
    const BrokenPipeDeferred deferred;
    OutputFiles files;
    if (auto failure = files.Prepare(pictures)) return failure;
    if (options.counts || options.stats) out << FormatReport(reports, options.counts, options.stats, options.format);
    out << profileTable;
    files.WriteStandard(out);
    if (!out.flush()) return Failure{ExitFileError, "cannot write to standard output"};
    return files.Commit();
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
