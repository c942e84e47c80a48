#pragma once
// The entropy profile on the command line: the rows of --entropy (or of its --edges) for one
// file, written as its blocks are counted, and what closes the table after the last file.

#include "cli/cli_args.h"
#include "cli/cli_batch.h"
#include "engine/entropy_profile.h"

#include <string>

// Profiles the file at `path` and writes its rows through `output` in the table format of
// `options`; withFile: the CSV and TSV rows start with the file column. The profile's start
// and every block also go to `also`, where it has them (for the picture).
void ProfileJob(const CliOptions& options, bool withFile, const std::string& path, JobOutput& output,
                const ProfileCallbacks& also = {});

// What the table needs after the last file: the end of the JSON array, or the header alone
// when no file was written and none failed.
[[nodiscard]] std::string ProfileTail(const CliOptions& options, bool withFile, const BatchResult& batch);
