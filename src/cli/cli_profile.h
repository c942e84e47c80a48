#pragma once
// The entropy profile of the one file of a run that also writes pictures: its table
// (--entropy) kept until the pictures are saved, and its plot (--export-entropy).

#include "cli/cli_args.h"
#include "cli/cli_failure.h"
#include "core/png_file.h"

#include <optional>
#include <string>

// Profiles the one file of `options` once: its table, when asked for, goes to `table`; its
// plot, when asked for, to `plot`.
[[nodiscard]] std::optional<Failure> ProfileOne(const CliOptions& options, std::string& table,
                                                std::optional<PngTarget>& plot);
