#pragma once
// --export-map: the overview map of one file (or of its --range) at the --plot size, the very
// picture the file map window shows at that size.

#include "cli/cli_args.h"
#include "cli/cli_failure.h"

#include <QImage>

#include <optional>

[[nodiscard]] std::optional<Failure> MapOne(const CliOptions& options, QImage& picture);
