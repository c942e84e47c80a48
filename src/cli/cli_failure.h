#pragma once
// A problem that ends a command-line run, and the words for a file that cannot be read:
// shared by every part of the command line that reads files.

#include "cli/cli.h"

#include <string>

// Its exit status and the line that names it (empty when a batch has named each file that
// failed already, in its turn).
struct Failure {
    int status = ExitSuccess;
    std::string message;
};

// "PATH: reason" (the name quoted when it holds control characters), with the exit status of a file that could not be read or written.
[[nodiscard]] Failure FileFailure(const std::string& path, const std::string& reason);

// Why the file at `path` cannot be read, as its error line says it: the system's reason
// (core/file_access.h InputProblem), or "cannot be read" when the system sees none (the
// file opens, but a read failed, or it changed after it was looked at).
[[nodiscard]] std::string ReadProblem(const std::string& path);
