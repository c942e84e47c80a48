#pragma once
// The offset scale laid over the map: the bytes shown cut into slices at round offsets (a
// power of two apart, so they read round in hexadecimal), each slice's edge traced on the map
// and its first offset written where the walk enters it. Along the Hilbert walk the slices
// are the quadrants and their parts, row by row bands of rows. No GUI.

#include "core/byte_range.h"

#include <cstdint>
#include <vector>

// The offsets that begin the slices of `range`: its start, then every multiple of the
// interval inside it; the interval the least power of two giving at most `most` slices.
[[nodiscard]] std::vector<std::int64_t> ScaleOffsets(ByteRange range, int most);

struct ScaleLabel {
    std::int64_t offset = 0;
    int x = 0, y = 0;  // the first pixel showing it
    friend bool operator==(const ScaleLabel&, const ScaleLabel&) = default;
};

struct MapScale {
    std::vector<ScaleLabel> labels;  // one per slice, in offset order
    // Pixels (y * width + x) on a slice's edge: the pixel right of or below them shows another slice.
    std::vector<std::int32_t> edges;
};

// The scale of a map of width x height pixels over `range`, walked in `order` (CurveOrder):
// a pixel belongs to the slice of the last byte it shows. Linear in the pixels, with no
// division per pixel.
[[nodiscard]] MapScale ScaleOf(ByteRange range, int width, int height, const std::vector<std::int32_t>& order,
                               int most = 16);
