/*
 * Renders the overview map of one file, or of its --range, into a picture. The bytes in range are
 * summarised and aggregated, and the view is clamped to the size the summary actually saw. The map
 * is then drawn with a reader that goes back to the open file for the bytes it needs. A read error
 * met while drawing is checked only once the picture exists.
 */
#include "cli/cli_map.h"

#include "cli/cli_fonts.h"
#include "cli/cli_range.h"
#include "core/file_access.h"
#include "map/map_picture.h"
#include "map/map_summary.h"

#include <memory>

std::optional<Failure> MapOne(const CliOptions& options, QImage& picture) {
    const std::string& path = options.files.front();
    ReadOnlyFile file;
    if (!file.Open(path)) return FileFailure(path, ReadProblem(path));
    MapView view;
    view.range = {0, file.Size()};
    // The range's note, if any, was told with the other exports'; only the bytes about the
    // range are read, so a small range of a huge file is made in the time of the range.
    if (options.range) {
        const RangeInFile cut = CutRange(*options.range, file.Size());
        if (cut.range.Empty()) return FileFailure(path, cut.note);
        view.range = cut.range;
    }
    const auto summary = std::make_unique<MapSummary>();
    WorkControl control;
    // A cancelled summary is reported as a read problem, like the two read failures after it.
    switch (options.range ? SummariseFile(path, view.range, *summary, control) : SummariseFile(path, *summary, control)) {
    case StreamStatus::Ok: break;
    case StreamStatus::NoMemory: return FileFailure(path, "cannot allocate memory for the map");
    case StreamStatus::Cancelled:
    case StreamStatus::CantOpen:
    case StreamStatus::ReadFailed: return FileFailure(path, ReadProblem(path));
    }
    summary->Aggregate();
    // Follows the size the summary read rather than file.Size(), so a file that shrank after
    // opening is not drawn past its end.
    view.range = options.range ? view.range.ClampedTo(summary->FileSize()) : ByteRange{0, summary->FileSize()};
    if (options.range && view.range.Empty()) return FileFailure(path, "ended before the range did");
    view.width = options.plotWidth;
    view.height = options.plotHeight;
    view.layout = options.mapLayout;
    view.colouring = options.colouring == CellColouring::Class ? MapColouring::ClassMix : MapColouring::Entropy;
    const ReadBytesFn read = [&](std::int64_t offset, std::uint8_t* to, std::int64_t count) {
        return file.ReadAt(offset, to, count);
    };
    const PictureFonts fonts;
    MapCurve curve;
    picture = MapPicture(*summary, view, curve, read);
    if (picture.isNull()) return FileFailure(path, "cannot allocate memory for the picture");
    if (file.ReadFailed()) return FileFailure(path, ReadProblem(path));
    return std::nullopt;
}
