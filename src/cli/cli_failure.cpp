/*
 * Builds the exit status and message for a file failure, and the reason why a file cannot be read.
 */
#include "cli/cli_failure.h"

#include "core/file_access.h"
#include "core/std_streams.h"

Failure FileFailure(const std::string& path, const std::string& reason) {
    return {ExitFileError, QuotedName(path) + ": " + reason};
}

std::string ReadProblem(const std::string& path) {
    const std::string reason = InputProblem(path);
    return reason.empty() ? "cannot be read" : reason;
}
