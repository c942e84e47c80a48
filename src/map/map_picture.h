#pragma once
// The overview map as a picture: every pixel one run of the bytes shown, laid along the
// space curve, coloured from the summaries (or, below a leaf, from the bytes read), with the
// legend beneath. The window shows it and the command line exports it, so both have the
// same pixels. Qt Gui (QImage, the legend's text), no Widgets.

#include "core/byte_range.h"
#include "engine/local_entropy.h"
#include "map/map_summary.h"
#include "map/space_curve.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

enum class MapColouring { Entropy, ClassMix, MostFrequent };

constexpr int MapLegendHeight = 20;
// The sides a map picture may have, legend included: the window's least, --plot's range.
constexpr int MinMapSide = 200, MaxMapSide = 7680;
// Ranges up to this many bytes are read when their pixels are smaller than a leaf.
// The window reads them on its own thread, so the limit keeps a redraw short.
constexpr std::int64_t MapReadLimit = std::int64_t{16} << 20;
// Pixels of the part of the file the pass has not reached yet.
constexpr std::uint32_t MapPendingPixel = 0xFFA0A0A0u;

// The bytes of step `step` of `steps` over `range`: [start + step*L/steps, start + (step+1)*L/steps),
// L the range's length, so every byte counts exactly once; with fewer bytes than steps each
// byte takes a run of steps (one byte each).
[[nodiscard]] ByteRange StepBytes(ByteRange range, std::int64_t step, std::int64_t steps);
// The step whose bytes begin at or before `offset` and reach past it; -1 outside the range.
[[nodiscard]] std::int64_t StepOf(ByteRange range, std::int64_t offset, std::int64_t steps);

// A pixel's colour (QImage::Format_RGB32) from its summary, in the colouring given; an
// empty summary is MapPendingPixel.
[[nodiscard]] std::uint32_t MapPixel(const RangeSummary& summary, MapColouring colouring, std::int64_t unitBytes);

// Whether a map of `steps` pixels over `range` is read from the file (its pixels are
// smaller than a leaf and the range is small enough) rather than made from the summary.
[[nodiscard]] bool MapReadsBytes(const MapSummary& summary, ByteRange range, std::int64_t steps);

// What a map shows.
struct MapView {
    ByteRange range;  // the bytes mapped (the whole file, or a zoomed range)
    int width = 0;    // of the picture, legend included
    int height = 0;
    MapLayout layout = MapLayout::Hilbert;
    MapColouring colouring = MapColouring::Entropy;
    // The map's part of the picture: all but the legend strip.
    [[nodiscard]] int MapHeight() const { return height > MapLegendHeight ? height - MapLegendHeight : 0; }
    [[nodiscard]] std::int64_t Steps() const { return std::int64_t{width} * MapHeight(); }
};

// The walk over a map's pixels, kept while its size and layout stay.
class MapCurve {
public:
    // The walk for this size and layout, made again only when they changed.
    [[nodiscard]] const std::vector<std::int32_t>& For(int width, int height, MapLayout layout);
    // The step that visits pixel y * width + x of the last walk made; -1 outside it.
    [[nodiscard]] std::int64_t StepAt(int x, int y) const;
    // The first and last steps among the pixels of the box with corners (x0, y0) and (x1, y1)
    // (in any order, both inside; clamped to the walk's pixels); last < first for none.
    struct Span {
        std::int64_t first = 0, last = -1;
    };
    [[nodiscard]] Span StepsInBox(int x0, int y0, int x1, int y1) const;

private:
    int width = -1, height = -1;
    MapLayout layout = MapLayout::Hilbert;
    std::vector<std::int32_t> order;
    std::vector<std::int32_t> steps;  // the walk turned round: by pixel, its step
};

// The bytes of the steps `first` to `last` over `range`: the smallest range holding all of them.
[[nodiscard]] ByteRange StepsBytes(ByteRange range, std::int64_t first, std::int64_t last, std::int64_t steps);

// Paints the map part (view.width x view.MapHeight() pixels at the top of `picture`).
// Below a leaf the bytes come through `read`; a read that comes back short leaves the rest
// pending. Pixels beyond what the summary holds so far are MapPendingPixel.
void PaintMap(const MapSummary& summary, const MapView& view, const std::vector<std::int32_t>& order,
              const ReadBytesFn& read, QImage& picture);
// Paints the legend strip at the bottom of `picture`: the entropy scale between its labelled
// ends, or the five class colours with their names.
void PaintMapLegend(const MapView& view, std::int64_t unitBytes, QImage& picture);
// The whole picture: map and legend. Null when it cannot be had.
[[nodiscard]] QImage MapPicture(const MapSummary& summary, const MapView& view, MapCurve& curve, const ReadBytesFn& read);

// The summary of one step's bytes, as its pixel was made: read, or from the summary, where
// a step inside one leaf has the leaf's (the most the summary knows of it).
[[nodiscard]] RangeSummary StepSummary(const MapSummary& summary, const MapView& view, std::int64_t step,
                                       const ReadBytesFn& read);

// The hover text of a pixel: its byte range, its entropy and the share of each class
// present, one per line.
[[nodiscard]] QString MapTipText(ByteRange bytes, const RangeSummary& summary, std::int64_t unitBytes);
