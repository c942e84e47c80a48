/*
 * Scans each file for embedded signatures and for matches of compiled YARA rules, and writes one
 * table of hits in offset order. ScanSignaturesAll checks the carve folder, compiles the rules,
 * runs ScanJob on each file through RunBatch, then closes the table and turns the batch's outcome
 * into an exit status. ScanJob runs the rules first and keeps their matches, then streams the
 * built-in hits and writes, before each one, the rule matches that sort ahead of it. Rows pass
 * through a RowWriter, and hits may also go to a SignatureCarver; the shared anyHit flag records
 * whether any job wrote a row.
 */
#include "cli/cli_signatures.h"

#include "cli/cli_batch.h"
#include "cli/cli_carve.h"
#include "cli/cli_find.h"
#include "cli/cli_range.h"
#include "core/file_access.h"
#include "core/report.h"
#include "core/std_streams.h"
#include "engine/signature_scan.h"
#include "engine/yara_scan.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Pending rows are handed to the output once they reach 64 KiB (65536 bytes), so a file with many
// hits is written in pieces rather than kept whole.
constexpr std::size_t RowBatchBytes = 64 << 10;

std::string SignatureHeader(OutputFormat format, bool withFile) {
    if (format == OutputFormat::Tsv)
        return withFile ? "file\toffset\ttype\tsize\tconfidence\tdescription\n" : "offset\ttype\tsize\tconfidence\tdescription\n";
    return withFile ? "file,offset,type,size,confidence,description\n" : "offset,type,size,confidence,description\n";
}

// Running out of memory is reported first whatever the input; "-" is standard input, which has no
// path for ReadProblem to describe.
std::string ScanProblem(const std::string& path, SearchStatus status) {
    if (status == SearchStatus::NoMemory) return "cannot allocate memory";
    if (path == "-") return "cannot be read";
    return ReadProblem(path);
}

// A hit as the table's row (CSV, TSV) or object (JSON): `inside` is the offset of the hit
// whose extent holds it, if any.
std::string Row(const SignatureHit& hit, std::optional<std::int64_t> inside, OutputFormat format,
                const std::string& fileField) {
    // A hit of unknown size leaves the CSV/TSV field empty and writes null in JSON.
    const std::string size = hit.size ? std::to_string(*hit.size) : std::string();
    if (format == OutputFormat::Json || format == OutputFormat::Jsonl) {
        // fileField already holds the members naming the file (empty when there is no file
        // column), so a comma joins it to the offset only when it is present.
        std::string object = fileField + (fileField.empty() ? "" : ", ") + "\"offset\": " + std::to_string(hit.offset) +
                             ", \"type\": " + JsonString(hit.type) + ", \"size\": " + (size.empty() ? "null" : size) +
                             ", \"confidence\": " + std::to_string(hit.confidence) +
                             ", \"description\": " + JsonString(hit.description);
        // "inside" and "truncated" are written only when they apply, so most objects keep the same
        // short set of members.
        if (inside) object += ", \"inside\": " + std::to_string(*inside);
        if (hit.truncated) object += ", \"truncated\": true";
        return "{" + object + "}";
    }
    const bool tsv = format == OutputFormat::Tsv;
    const auto field = [tsv](const std::string& text) { return tsv ? TsvField(text) : CsvField(text); };
    const char sep = tsv ? '\t' : ',';
    // The path was escaped for this format once, in RowWriter's constructor.
    std::string row = fileField.empty() ? std::string() : fileField + sep;
    row += std::to_string(hit.offset) + sep + field(hit.type) + sep + size + sep + std::to_string(hit.confidence) + sep +
           field(hit.description) + '\n';
    return row;
}

// One file's rows, written in its turn; the header (or the array's bracket) comes with the
// first row, as the find's.
class RowWriter {
public:
    // The file column's text is built once per file: the path escaped for TSV or CSV, JSON members
    // for the JSON formats, or nothing when the table has no file column.
    RowWriter(const CliOptions& options, bool withFile, const std::string& path, JobOutput& output)
        : format(options.format), withFile(withFile), output(output),
          fileField(!withFile                           ? std::string()
                    : format == OutputFormat::Tsv       ? TsvField(path)
                    : format == OutputFormat::Csv       ? CsvField(path)
                                                        : JsonFileMembers(path)) {}

    void Hit(const SignatureHit& hit, std::optional<std::int64_t> inside) {
        switch (format) {
        case OutputFormat::Csv:
        case OutputFormat::Tsv:
            // The header goes to Separator only with this file's first row, so a file without hits
            // adds nothing; the table's header comes from whichever file writes first.
            if (rows == 0) output.Separator(SignatureHeader(format, withFile), "");
            pending += Row(hit, inside, format, fileField);
            break;
        case OutputFormat::Json:
            if (rows == 0) output.Separator("[\n", ",\n");
            // Separator supplies what comes between files (the bracket, or ",\n"), so this file's
            // first object has no leading comma and each later one has ",\n".
            pending += (rows == 0 ? "  " : ",\n  ") + Row(hit, inside, format, fileField);
            break;
        // JSON Lines has neither header nor brackets: each hit is one object on its own line.
        case OutputFormat::Jsonl: pending += Row(hit, inside, format, fileField) + '\n'; break;
        }
        ++rows;
        if (pending.size() >= RowBatchBytes) Flush();
    }

    // Must follow the last hit, as ScanJob does, or rows under the batch size would never reach
    // the output.
    void Flush() {
        if (!pending.empty()) output.Out(pending);
        pending.clear();
    }

    [[nodiscard]] std::int64_t Rows() const { return rows; }

private:
    const OutputFormat format;
    const bool withFile;
    JobOutput& output;
    const std::string fileField;
    std::string pending;
    std::int64_t rows = 0;
};

// What every job shares. anyHit is atomic because RunBatch may run several files' jobs at once.
struct Scan {
    const CliOptions& options;
    const YaraRules& rules;
    bool withFile;
    std::atomic<bool>& anyHit;
};

// When --range is set, the file is opened only to learn its size, so the range can be cut to it
// and the cut noted; a range starting at or past the end scans nothing.
void ScanJob(const Scan& scan, const std::string& path, JobOutput& output) {
    const CliOptions& options = scan.options;
    ByteRange range;  // empty: the whole file
    if (options.range) {
        ReadOnlyFile file;
        if (!file.Open(path)) return output.Fail(ReadProblem(path));
        const RangeInFile cut = CutRange(*options.range, file.Size());
        if (!cut.note.empty()) output.Note(cut.note);
        if (cut.range.Empty()) return;
        range = cut.range;
    }
    // The rules' matches are known only once their scan has ended (libyara holds them till
    // then), so they are had first, kept compactly, and merged into the built-in hits as those
    // stream out.
    YaraMatches ruleHits(MaxYaraMatches);
    if (!scan.rules.Empty()) {
        SearchControl control;
        const YaraScanResult ran = ScanWithYara(path, scan.rules, range, options.yaraTimeout, ruleHits, control);
        // The rules' bytes are counted before their status is checked, so a failed scan still adds
        // its progress.
        output.AddBytes(control.bytesDone.load());
        // A rule scan that failed ends the job before the built-in scan, so no partial table is
        // written for this file.
        if (ran.status != SearchStatus::Ok) return output.Fail(ScanProblem(path, ran.status));
        // Rules stopped, or matches not kept: the list is not the whole answer, so never "no hit".
        if (!ran.note.empty()) output.Fail(ran.note);
        if (const std::string cut = NotKeptNote(ran); !cut.empty()) output.Fail(cut);
    }
    RowWriter writer(options, scan.withFile, path, output);
    std::optional<SignatureCarver> carver;
    if (!options.carveSignaturesDir.empty())
        carver.emplace(options.carveSignaturesDir, path, options.carveNested, output,
                       SignatureCarver::Budget(range.Empty() ? FileSizeOf(path) : range.Length()));
    // Index of the next rule match not yet written; only rulesBefore advances it, so each match is
    // written once.
    std::int64_t nextRule = 0;
    // Rule matches go to the carver with found false and have no enclosing hit; built-in hits pass
    // found true.
    const auto writeRow = [&](const SignatureHit& hit, std::optional<std::int64_t> inside, bool found) {
        writer.Hit(hit, inside);
        if (carver) carver->Hit(hit, found);
    };
    // Writes the kept rule matches that sort before `hit`: a lower offset, or the same offset with
    // a longer extent. For a hit at 100 of size 50, a match at 100 of length 80 comes first and
    // one of length 20 waits. A hit without a size gives -1, so every match at its offset comes
    // first; a null hit writes all that remain.
    const auto rulesBefore = [&](const SignatureHit* hit) {
        for (; nextRule < ruleHits.Count(); ++nextRule) {
            if (hit && (ruleHits.Offset(nextRule) > hit->offset ||
                        (ruleHits.Offset(nextRule) == hit->offset && ruleHits.Length(nextRule) <= hit->size.value_or(-1))))
                break;
            writeRow(ruleHits.Hit(nextRule), std::nullopt, false);
        }
    };
    SearchStatus status = SearchStatus::Ok;
    // Without --signatures only the rule matches are written, and they go out at the end through
    // rulesBefore(nullptr).
    if (options.signatures) {
        SearchControl control;
        // The checks of a header look back and ahead of it, which a stream cannot: standard
        // input is kept in a temporary file as it is read, then scanned as a file.
        ReadOnlyFile copy;
        // Only standard input is copied; a named file is scanned in place.
        if (output.StandardInput())
            if (const std::string problem = copy.OpenCopyOf(STDIN_FILENO); !problem.empty())
                return output.Fail(problem);
        const auto onHit = [&](const SignatureHit& hit) {
            rulesBefore(&hit);
            // The scan names the parent's offset itself: no list of every hit is kept here.
            writeRow(hit, hit.parentOffset, true);
        };
        // Scans the temporary copy when standard input was read into one, otherwise the named
        // file.
        status = (copy.IsOpen() ? ScanSignatures(copy, range, onHit, control)
                                : ScanSignatures(path, range, onHit, control)).status;
        output.AddBytes(control.bytesDone.load());
    }
    // The remaining rule matches are written only after a complete built-in scan; after a failure
    // the file's table stops where the scan stopped.
    if (status == SearchStatus::Ok) rulesBefore(nullptr);
    // Flush comes before the carver finishes and before the failure is reported, so rows already
    // found are still written.
    writer.Flush();
    if (carver) carver->Finish();
    // Counts the rows written, rule matches included, so a file whose only hits come from the
    // rules still counts as a hit.
    if (writer.Rows() > 0) scan.anyHit = true;
    if (status != SearchStatus::Ok) output.Fail(ScanProblem(path, status));
}

// The carve folder must exist and be a directory; stat's error text is given when it cannot be
// examined.
std::optional<Failure> CarveFolderProblem(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return Failure{ExitSearchError, "--carve-signatures: " + QuotedName(folder) + ": " + std::strerror(errno)};
    if (!S_ISDIR(info.st_mode)) return Failure{ExitSearchError, "--carve-signatures: " + QuotedName(folder) + ": not a folder"};
    return std::nullopt;
}

}  // namespace

// The folder is checked before the rules are compiled or any file is opened, so a bad folder fails
// at once.
std::optional<Failure> ScanSignaturesAll(const CliOptions& options, std::ostream& out, std::ostream& err) {
    if (!options.carveSignaturesDir.empty())
        if (auto problem = CarveFolderProblem(options.carveSignaturesDir)) return problem;
    YaraRules rules;
    if (!options.yaraFiles.empty()) {
        const bool compiled = rules.Compile(options.yaraFiles);
        // Compiler warnings are printed even when compiling succeeds.
        for (const std::string& warning : rules.Warnings()) err << "quarvel: warning: " << warning << '\n';
        if (!compiled) {
            for (const std::string& error : rules.Errors()) err << "quarvel: " << error << '\n';
            // The message is empty because the compiler's errors have just been printed.
            return Failure{ExitSearchError, {}};
        }
    }
    // A file column is needed whenever more than one file can appear: several FILEs, a recursive
    // walk, or a list read from --files-from.
    const bool withFile = options.files.size() > 1 || options.recursive || !options.filesFrom.empty();
    // RunBatch is told that err is a terminal only when it is the process's standard error and
    // that stream is a tty.
    const bool errIsTerminal = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    std::atomic<bool> anyHit{false};
    const Scan scan{options, rules, withFile, anyHit};
    const BatchResult batch = RunBatch(
        options, [&](const std::string& path, JobOutput& output) { ScanJob(scan, path, output); }, out, err,
        errIsTerminal);
    if (!batch.listError.empty())
        return Failure{ExitSearchError, "--files-from: " + QuotedName(options.filesFrom) + ": " + batch.listError};
    // As grep: a table that could not be written is an error, never "no hit".
    if (batch.outputFailed) return Failure{ExitSearchError, "cannot write to standard output"};
    // JSON's array is closed after the last object; when no file wrote anything, an empty array is
    // written whole.
    if (options.format == OutputFormat::Json) out << (batch.anySeparator ? "\n]\n" : "[\n]\n");
    else if (options.format != OutputFormat::Jsonl && !batch.anySeparator) out << SignatureHeader(options.format, withFile);
    // Precedence: a failed write, then a file that could not be scanned, then no hit at all, each
    // with its own status.
    if (!out.flush()) return Failure{ExitSearchError, "cannot write to standard output"};
    if (batch.anyFailed) return Failure{ExitSearchError, {}};
    if (!anyHit) return Failure{ExitNoHit, {}};
    return std::nullopt;
}
