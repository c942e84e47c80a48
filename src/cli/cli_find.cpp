#include "cli/cli_find.h"

#include "cli/cli_batch.h"
#include "cli/cli_range.h"
#include "core/file_access.h"
#include "core/report.h"
#include "core/std_streams.h"
#include "engine/pattern_search.h"

#include <atomic>
#include <iostream>
#include <ostream>

#include <unistd.h>

namespace {

// Rows are handed on in pieces of about this size: a pattern of one common byte has as many
// hits as the file has bytes.
constexpr std::size_t RowBatchBytes = 64 << 10;

std::string FindHeader(OutputFormat format, bool withFile) {
    if (format == OutputFormat::Tsv) return withFile ? "file\toffset\n" : "offset\n";
    return withFile ? "file,offset\n" : "offset\n";
}

std::string SearchProblem(const std::string& path, SearchStatus status) {
    if (status == SearchStatus::NoMemory) return "cannot allocate memory";
    if (path == "-") return "cannot be read";
    return ReadProblem(path);
}

// One file's hits, written in its turn. The header (or the array's bracket) comes with the
// first hit of the run, so a run without hits writes only what the tail adds.
class HitWriter {
public:
    HitWriter(const CliOptions& options, bool withFile, const std::string& path, JobOutput& output)
        : format(options.format), withFile(withFile), output(output),
          field(format == OutputFormat::Tsv ? TsvField(path) : CsvField(path)), json(JsonFileMembers(path)) {}

    void Hit(std::int64_t offset) {
        const std::string number = std::to_string(offset);
        switch (format) {
        case OutputFormat::Csv:
        case OutputFormat::Tsv:
            if (hits == 0) output.Separator(FindHeader(format, withFile), "");
            if (withFile) (pending += field) += format == OutputFormat::Tsv ? '\t' : ',';
            (pending += number) += '\n';
            break;
        case OutputFormat::Json:
            if (hits == 0) output.Separator("[\n", ",\n");
            pending += hits == 0 ? "  {" : ",\n  {";
            pending += json + ", \"offset\": " + number + "}";
            break;
        case OutputFormat::Jsonl: pending += "{" + json + ", \"offset\": " + number + "}\n"; break;
        }
        ++hits;
        if (pending.size() >= RowBatchBytes) Flush();
    }

    void Flush() {
        if (!pending.empty()) output.Out(pending);
        pending.clear();
    }

    [[nodiscard]] std::int64_t Hits() const { return hits; }

private:
    const OutputFormat format;
    const bool withFile;
    JobOutput& output;
    const std::string field;
    const std::string json;
    std::string pending;
    std::int64_t hits = 0;
};

void FindJob(const CliOptions& options, bool withFile, const std::string& path, JobOutput& output,
             std::atomic<bool>& anyHit) {
    ByteRange range;  // empty: the whole file
    if (options.range) {
        ReadOnlyFile file;
        if (!file.Open(path)) return output.Fail(ReadProblem(path));
        const RangeInFile cut = CutRange(*options.range, file.Size());
        if (!cut.note.empty()) output.Note(cut.note);
        if (cut.range.Empty()) return;
        range = cut.range;
    }
    HitWriter writer(options, withFile, path, output);
    SearchControl control;
    const auto hit = [&](std::int64_t offset) { writer.Hit(offset); };
    // "-" among the FILEs is standard input, searched as a stream.
    const HitCount found = output.StandardInput() ? FindAllPatternStream(STDIN_FILENO, options.pattern, hit, control)
                                                  : FindAllPattern(path, options.pattern, range, hit, control);
    writer.Flush();
    output.AddBytes(control.bytesDone.load());
    if (writer.Hits() > 0) anyHit = true;
    if (found.status != SearchStatus::Ok) output.Fail(SearchProblem(path, found.status));
}

}  // namespace

std::optional<Failure> FindAll(const CliOptions& options, std::ostream& out, std::ostream& err) {
    const bool withFile = options.files.size() > 1 || options.recursive || !options.filesFrom.empty();
    const bool errIsTerminal = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    std::atomic<bool> anyHit{false};
    const BatchResult batch = RunBatch(
        options, [&](const std::string& path, JobOutput& output) { FindJob(options, withFile, path, output, anyHit); },
        out, err, errIsTerminal);
    if (!batch.listError.empty())
        return Failure{ExitSearchError, "--files-from: " + QuotedName(options.filesFrom) + ": " + batch.listError};
    // As grep: a table that could not be written is an error, never "no hit".
    if (batch.outputFailed) return Failure{ExitSearchError, "cannot write to standard output"};

    // The table's end; and a run without hits still gets its header, or an empty array.
    if (options.format == OutputFormat::Json) out << (batch.anySeparator ? "\n]\n" : "[\n]\n");
    else if (options.format != OutputFormat::Jsonl && !batch.anySeparator) out << FindHeader(options.format, withFile);
    if (!out.flush()) return Failure{ExitSearchError, "cannot write to standard output"};
    if (batch.anyFailed) return Failure{ExitSearchError, {}};  // as grep: an error outweighs a hit
    if (!anyHit) return Failure{ExitNoHit, {}};
    return std::nullopt;
}
