#include "cli/cli_pattern.h"

#include "cli/cli_export.h"
#include "cli/cli_range.h"
#include "cli/cli_fonts.h"
#include "core/file_access.h"
#include "core/std_streams.h"
#include "pattern/cell_paint.h"
#include "pattern/pager.h"

#include <memory>
#include <optional>

std::optional<Failure> PaintPattern(const CliOptions& options, QImage& picture) {
    const std::string& path = options.files.front();
    ReadOnlyFile file;
    if (!file.Open(path)) return FileFailure(path, ReadProblem(path));
    // With a range, its bytes are laid out as a file of their own would be (pages counted from
    // its start, cells ending at its end); the page still reads the file's own offsets.
    const ByteRange span = options.range ? CutRange(*options.range, file.Size()).range : ByteRange{0, file.Size()};
    if (options.range && options.offset && !span.Contains(*options.offset) && *options.offset != span.start)
        return Failure{ExitUsageError, QuotedName(path) + ": offset " + std::to_string(*options.offset) +
                                           " lies outside the range " + RangeText(span)};
    const std::optional<std::int64_t> offset =
        options.offset ? std::optional<std::int64_t>(*options.offset - span.start) : std::nullopt;
    const PagePlanResult planned = PlanPatternPage(options.paneWidth, options.paneHeight, options.cellSize,
                                                   span.Length(), options.page, offset);
    if (!planned.Ok()) {
        std::string error = planned.error;
        if (const std::size_t file = error.find("the file fills"); options.range && file != std::string::npos)
            error.replace(file, 8, "the range");
        return Failure{ExitUsageError, QuotedName(path) + ": " + error};
    }
    PagePlan plan = planned.plan;
    plan.start += span.start;

    const std::unique_ptr<std::uint8_t[]> bytes = TryAllocate(plan.byteCount);
    if (!bytes) return FileFailure(path, "cannot allocate memory");
    const std::int64_t delivered = file.ReadAt(plan.start, bytes.get(), plan.byteCount);
    // As many cells as the file delivered (fewer when it shrank).
    const std::span<const std::uint8_t> page(bytes.get(), static_cast<std::size_t>(delivered));
    PageEntropy entropy;
    const std::span<const std::uint8_t> cells =
        CellCodesFor(options.colouring, page, plan.start, file.Size(),
                     [&](std::int64_t offset, std::uint8_t* buffer, std::int64_t count) {
                         return file.ReadAt(offset, buffer, count);
                     },
                     entropy);
    // The words of the class and entropy legends need fonts.
    std::optional<PictureFonts> fonts;
    if (options.legend && options.colouring != CellColouring::Value) fonts.emplace();
    picture = PatternPicture(cells, plan.layout, options.paneWidth, options.paneHeight,
                             CellPaletteFor(options.colouring, options.paletteItem), options.legend, options.colouring);
    if (picture.isNull()) return FileFailure(path, "cannot allocate memory for the picture");
    return std::nullopt;
}
