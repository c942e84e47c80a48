/*
 * Writes the entropy-profile rows of one file as its blocks arrive, and the text that closes the
 * table after the last file. ProfileJob runs the profile with a callback that passes each block to
 * any onBlock it was given and, for --entropy, to a ProfileWriter. The writer gathers rows in a
 * pending buffer and hands it to JobOutput once it reaches RowBatchBytes. It writes its file's
 * header or JSON object on the first row, or at Finish if there were no rows, so a file that
 * finishes opens exactly once. ProfileTail then closes the JSON array, or writes a bare header if
 * nothing was written.
 */
#include "cli/cli_entropy.h"

#include "cli/cli_failure.h"
#include "cli/cli_range.h"
#include "core/report.h"

#include <cstdint>
#include <limits>
#include <optional>

#include <unistd.h>

namespace {

// Rows are handed on in pieces of about this size, not one by one: a profile of small
// blocks has millions of them.
constexpr std::size_t RowBatchBytes = 64 << 10;

// For example, TSV with the file column and --edges gives "file\toffset\tedge\tentropy\n".
std::string EntropyHeader(const CliOptions& options, bool withFile) {
    const char separator = options.format == OutputFormat::Tsv ? '\t' : ',';
    std::string header = withFile ? std::string("file") + separator : std::string();
    header += "offset";
    header += separator;
    header += options.edges ? "edge" : "size";
    header += separator;
    return header + "entropy\n";
}

class ProfileWriter {
public:
    ProfileWriter(const CliOptions& options, bool withFile, const std::string& path, JobOutput& output)
        : options(options), withFile(withFile), output(output),
          field(options.format == OutputFormat::Tsv ? TsvField(path) : CsvField(path)), fileMembers(JsonFileMembers(path)) {}

    void Block(const BlockEntropy& block) {
        // Without --edges every block becomes a row, and its size fills the middle column.
        if (!options.edges) return Row(std::to_string(block.size), "\"size\": " + std::to_string(block.size), block);
        // The edge finder is built at the first block, from that block's size, and kept for the
        // rest of the file.
        if (!finder) finder.emplace(EdgeThresholdsFor(block.size));
        if (const auto edge = finder->Feed(block)) {
            const char* const name = edge->rising ? "rising" : "falling";
            // Only blocks where an edge is found produce a row. Row reads just the offset and
            // entropy of the BlockEntropy built here.
            Row(name, std::string("\"edge\": \"") + name + '"', {edge->offset, block.size, edge->entropy});
        }
    }

    // After the last block: the file's object is closed, and a file without rows still
    // gets its header or object.
    void Finish() {
        Start();
        // "]}" closes the file's blocks or edges array and then its object.
        if (options.format == OutputFormat::Json) pending += "]}";
        Flush();
    }

private:
    void Start() {
        // Guards the header, the separator and the JSON object opening so each is written once per
        // file.
        if (started) return;
        started = true;
        switch (options.format) {
        case OutputFormat::Csv:
        case OutputFormat::Tsv: output.Separator(EntropyHeader(options, withFile), ""); break;
        case OutputFormat::Json:
            output.Separator("[\n", ",\n");
            // Opens this file's object and its array; Finish closes both.
            pending += "  {" + fileMembers + (options.edges ? ", \"edges\": [" : ", \"blocks\": [");
            break;
        case OutputFormat::Jsonl: break;
        }
    }

    void Row(const std::string& middle, const std::string& jsonMiddle, const BlockEntropy& block) {
        Start();
        const std::string offset = std::to_string(block.offset);
        const std::string entropy = FixedSix(block.entropy);
        switch (options.format) {
        case OutputFormat::Csv:
        case OutputFormat::Tsv: {
            const char separator = options.format == OutputFormat::Tsv ? '\t' : ',';
            if (withFile) (pending += field) += separator;
            ((((pending += offset) += separator) += middle) += separator) += entropy;
            pending += '\n';
            break;
        }
        case OutputFormat::Json:
            // `rows` counts this file's rows, so only its first object has no leading comma.
            pending += rows == 0 ? "\n    " : ",\n    ";
            pending += "{\"offset\": " + offset + ", " + jsonMiddle + ", \"entropy\": " + entropy + "}";
            break;
        case OutputFormat::Jsonl:
            pending += "{" + fileMembers + ", \"offset\": " + offset + ", " + jsonMiddle + ", \"entropy\": " + entropy +
                       "}\n";
            break;
        }
        ++rows;
        // Flushing at about 64 KiB keeps memory bounded for profiles with millions of rows without
        // a call per row.
        if (pending.size() >= RowBatchBytes) Flush();
    }

    void Flush() {
        if (pending.empty()) return;
        output.Out(pending);
        pending.clear();
    }

    const CliOptions& options;
    const bool withFile;
    JobOutput& output;
    const std::string field;
    const std::string fileMembers;  // "file" (and "file_bytes" for a name that is not UTF-8)
    std::optional<EdgeFinder> finder;
    bool started = false;
    // Counts only this file's rows; it decides where commas go in the JSON array.
    std::int64_t rows = 0;
    std::string pending;
};

std::string ProfileProblem(const std::string& path, ProfileStatus status) {
    if (status == ProfileStatus::NoMemory) return "cannot allocate memory";
    // ReadFailed means some blocks were read and written before the failure.
    if (status == ProfileStatus::ReadFailed) return "a read failed part of the way";
    if (path == "-") return "cannot be read";
    return ReadProblem(path);
}

}  // namespace

void ProfileJob(const CliOptions& options, bool withFile, const std::string& path, JobOutput& output,
                const ProfileCallbacks& also) {
    ProfileWriter writer(options, withFile, path, output);
    const bool table = options.entropy;
    ProfileCallbacks callbacks;
    callbacks.onStart = also.onStart;
    // Runs for every block in the order the profile delivers them. A supplied onBlock sees a block
    // before the table row is made from it.
    callbacks.onBlock = [&](const BlockEntropy& block) {
        if (also.onBlock) also.onBlock(block);
        if (table) writer.Block(block);
    };
    // "-" among the FILEs is standard input, profiled as a stream.
    const ProfileResult result =
        output.StandardInput()
            ? ProfileStream(STDIN_FILENO, options.blockSize, callbacks)
            : ProfileFile(path, options.blockSize, callbacks, nullptr,
                          options.range.value_or(ByteRange{0, std::numeric_limits<std::int64_t>::max()}));
    // Counted before the status check, so partial reads still count toward the total.
    output.AddBytes(result.bytesRead);
    // A range note needs the file's size, which is only known once the file has opened.
    if (options.range && result.status != ProfileStatus::CantOpen)
        if (const RangeInFile cut = CutRange(*options.range, result.fileSize); !cut.note.empty()) output.Note(cut.note);
    // Both come before the first byte is read: the file writes nothing.
    if (result.status == ProfileStatus::CantOpen || result.status == ProfileStatus::NoMemory)
        return output.Fail(ProfileProblem(path, result.status));
    // What was read stands, closed as a table should be, before the file is named as failed.
    if (table) writer.Finish();
    // The failure is reported after Finish, so the rows already written stay and the table is left
    // closed.
    if (result.status != ProfileStatus::Ok) output.Fail(ProfileProblem(path, result.status));
}

std::string ProfileTail(const CliOptions& options, bool withFile, const BatchResult& batch) {
    if (options.format == OutputFormat::Json) {
        // A separator was written, so the array is open and only needs closing.
        if (batch.anySeparator) return "\n]\n";
        // With no file written but one failed, nothing is added, so the output holds no array at
        // all.
        return batch.anyFailed ? std::string() : "[\n]\n";
    }
    // The header appears alone only when no file wrote one and none failed.
    if (options.format == OutputFormat::Jsonl || batch.anySeparator || batch.anyFailed) return {};
    return EntropyHeader(options, withFile);
}
