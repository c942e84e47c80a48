#pragma once
// --export-pattern: one page of the byte pattern as the pattern window would draw it,
// reading only the bytes of that page (and, by local entropy, those its windows reach),
// however large the file is. With --range, the page is one of that range's bytes.

#include "cli/cli_args.h"
#include "cli/cli_failure.h"

#include <QImage>

#include <optional>

// The picture of the page `options` asks for, of its one file.
[[nodiscard]] std::optional<Failure> PaintPattern(const CliOptions& options, QImage& picture);
