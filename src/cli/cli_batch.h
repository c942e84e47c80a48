#pragma once
// Runs one job per file over many files at once: the files named, those read from a list
// and those found in folders, a few at a time, with the output in the order the files were
// given or found whatever finishes first. A file that fails is reported and passed by.

#include "cli/cli_args.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

// What one file's job writes. Pieces go out in the file's turn: at once when every file
// before it is done, else kept until then (a job that has kept a lot waits for its turn).
class JobOutput {
public:
    virtual ~JobOutput() = default;
    // Text for standard output.
    virtual void Out(std::string_view text) = 0;
    // Text for standard output that must follow everything the run writes otherwise (the
    // statistics table after the counts table): handed back when the run ends.
    virtual void Held(std::string_view text) = 0;
    // `first` when nothing was written yet by Separator, else `other`: the commas between
    // the objects of a JSON array, where a file that failed writes no object.
    virtual void Separator(std::string_view first, std::string_view other) = 0;
    // The file failed: "quarvel: PATH: reason" goes to standard error, and the run's status
    // will say so.
    virtual void Fail(const std::string& reason) = 0;
    // A note on the file that is no failure ("quarvel: PATH: note" to standard error).
    virtual void Note(const std::string& note) = 0;
    // Bytes read, for the progress line.
    virtual void AddBytes(std::int64_t bytes) = 0;
    // True once standard output has failed: nothing more is worth doing.
    [[nodiscard]] virtual bool Stopped() const = 0;
    // True when the file is standard input ("-" among the FILEs), to be read as a stream.
    [[nodiscard]] virtual bool StandardInput() const { return false; }
};

using FileJob = std::function<void(const std::string& path, JobOutput& output)>;

struct BatchResult {
    bool anyFailed = false;      // a file or folder could not be read
    bool outputFailed = false;   // standard output could not be written
    std::string listError;       // the --files-from list could not be opened (why); a read of
                                 // it that fails later is named in its turn, as a file is
    bool anySeparator = false;   // a job wrote a Separator
    std::string held;            // everything Held, in order
};

// Runs `job` for every file of `options` (files, recursive, filesFrom, nulSeparated, jobs,
// progress). `errIsTerminal` says whether the progress line may be drawn on `err`.
[[nodiscard]] BatchResult RunBatch(const CliOptions& options, const FileJob& job, std::ostream& out, std::ostream& err,
                                   bool errIsTerminal);

// The progress line: "12/40 files, 1.5 GiB of 3.0 GiB, 512 MB/s, 0:03 left"; without a known
// total, "12 files, 1.5 GiB, 512 MB/s". Sizes in binary units, rates in decimal.
[[nodiscard]] std::string ProgressText(std::int64_t filesDone, std::int64_t filesTotal, std::int64_t bytesDone,
                                       std::int64_t bytesTotal, double seconds, bool totalKnown);
