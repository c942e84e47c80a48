#pragma once
// Output files that appear whole or not at all: written beside their target under a
// temporary name and renamed over it only when complete. Paths are raw bytes. No GUI.

#include <span>
#include <string>

// An output file written beside its target under a temporary name and renamed over the
// target only by Commit(), so a failed run leaves no partial or stray file behind. A link
// to a regular file replaces the file it points to. Ctrl-C or a kill (SIGINT, SIGTERM,
// SIGHUP, unless ignored) removes the temporary files of the run before it ends. Anything else that exists under the
// name (a folder, FIFO, device) is refused, never replaced.
class PendingFile {
public:
    explicit PendingFile(std::string path);
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();  // removes the temporary file unless committed

    // Checks the target and creates the temporary file; the error text on failure.
    [[nodiscard]] std::string Open();
    // Writes all of `bytes` and keeps the temporary file open for more, so a large output
    // goes out a piece at a time; the error text on failure.
    [[nodiscard]] std::string Append(std::span<const char> bytes);
    // Writes all of `bytes` (after whatever was appended) and closes the temporary file;
    // the error text on failure.
    [[nodiscard]] std::string Write(std::span<const char> bytes);
    // Renames the temporary file over the target; the error text on failure.
    [[nodiscard]] std::string Commit();
    // Puts the temporary file in place only if nothing exists under the name by then (a
    // carve never replaces a file); the error text, "File exists" among them, on failure.
    [[nodiscard]] std::string CommitNew();

private:
    std::string path;    // as given, for messages
    std::string target;  // where the file lands (a link resolved)
    std::string temporary;
    int fd = -1;
    int interruptSlot = -1;  // where a terminating signal finds the temporary name
    bool committed = false;
};
