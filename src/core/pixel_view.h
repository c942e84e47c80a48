#pragma once
// A rectangle of 32-bit pixels in memory (QImage::Format_RGB32 values, 0xFFRRGGBB), row
// after row `stride` pixels apart. The graph, the pattern cells, the legend and the exports
// all draw through one of these, so the GUI-free code never needs to know about QImage.

#include <cstddef>
#include <cstdint>

template <typename Pixel>
struct BasicPixelView {
    Pixel* pixels = nullptr;  // the top-left pixel
    int width = 0;
    int height = 0;
    int stride = 0;           // pixels from one row's start to the next's, at least width

    [[nodiscard]] bool Empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
    [[nodiscard]] Pixel* Row(std::int64_t y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
    // The rows from `top` on, as a view of their own.
    [[nodiscard]] BasicPixelView Below(int top) const {
        if (top >= height) return {pixels, width, 0, stride};
        return {Row(top), width, height - top, stride};
    }
};

using PixelView = BasicPixelView<std::uint32_t>;
using ConstPixelView = BasicPixelView<const std::uint32_t>;
