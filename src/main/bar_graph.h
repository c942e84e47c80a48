#pragma once
// Geometry and pixels of the byte-frequency bar graph. No GUI: the main window and the
// command-line export both draw through these functions, so their pictures are the same.

#include "core/byte_histogram.h"
#include "core/pixel_view.h"

#include <cstdint>

constexpr int ByteValues = 256;
constexpr int GraphWidth = 515;    // the paint box as designed
constexpr int GraphHeight = 269;
// The paint box shows the graph bitmap this many pixels right of and below its corner.
constexpr int GraphCopyOffset = 2;

// Pixels are QImage::Format_RGB32 values (0xFFRRGGBB).
constexpr std::uint32_t PanelColor = 0xFFC0C0C0;        // silver, the panel behind the graph
constexpr std::uint32_t BarColor = 0xFFFF0000;          // pure red
constexpr std::uint32_t GraphBackground = 0xFFFFFFFF;   // what a new graph bitmap holds before the bars

// Height in pixels of the bar of a value counted `count` times, for a bitmap `height`
// rows high: (count × 100 / maxCount) / 100 × (height − 15) in extended precision,
// rounded to nearest with halves to the even neighbour. 0 when maxCount is not above 0.
[[nodiscard]] int BarHeight(std::int64_t count, std::int64_t maxCount, int height);

// The bitmap column of the bar of `value`.
[[nodiscard]] constexpr int BarColumn(int value) { return 2 * value + 1; }

// Draws the graph bitmap: GraphBackground everywhere, then each value's bar in column
// BarColumn(value), BarHeight + 1 pixels from the bottom row up.
void DrawGraphPixels(const ByteHistogram& counts, std::int64_t maxCount, PixelView graph);

// What the paint box shows: the panel colour, with the graph bitmap (if any; an empty view
// for none) copied GraphCopyOffset pixels right and down, its last columns and rows cut off.
void ComposePaintBoxPixels(ConstPixelView graph, PixelView out);
