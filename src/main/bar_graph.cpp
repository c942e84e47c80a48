#include "main/bar_graph.h"

#include <algorithm>
#include <cmath>

int BarHeight(std::int64_t count, std::int64_t maxCount, int height) {
    if (maxCount <= 0) return 0;
    // long double on purpose: the percentage, the division by 100 and the product are
    // taken in extended precision, in this order, so that a result that is a half in
    // real numbers lands on the same side as the original arithmetic (3 of 508 gives 1,
    // where doubles would give 2). count × 100 stays exact below 2^64.
    const long double percent = static_cast<long double>(count) * 100.0L / static_cast<long double>(maxCount);
    const long double bar = percent / 100.0L * static_cast<long double>(height - 15);
    return static_cast<int>(std::rintl(bar));  // the default rounding mode sends halves to the even neighbour
}

void DrawGraphPixels(const ByteHistogram& counts, std::int64_t maxCount,
                     std::uint32_t* pixels, int width, int height, int stride) {
    if (!pixels || width <= 0 || height <= 0) return;
    for (int row = 0; row < height; ++row)
        std::fill_n(pixels + static_cast<std::int64_t>(row) * stride, width, GraphBackground);
    for (int value = 0; value < ByteValues; ++value) {
        const int column = BarColumn(value);
        if (column >= width) break;
        const int bar = BarHeight(counts[value], maxCount, height);
        // bar + 1 pixels ending at the bottom row; a bitmap lower than the bar clips its top.
        const int top = std::max(0, height - 1 - bar);
        for (int row = top; row < height; ++row) pixels[static_cast<std::int64_t>(row) * stride + column] = BarColor;
    }
}

void ComposePaintBoxPixels(const std::uint32_t* graph, int graphWidth, int graphHeight, int graphStride,
                           std::uint32_t* out, int width, int height, int outStride) {
    if (!out || width <= 0 || height <= 0) return;
    constexpr int Offset = 2;
    for (int row = 0; row < height; ++row) {
        std::uint32_t* line = out + static_cast<std::int64_t>(row) * outStride;
        std::fill_n(line, width, PanelColor);
        const int source = row - Offset;
        if (!graph || source < 0 || source >= graphHeight) continue;
        const int copied = std::min(graphWidth, width - Offset);
        if (copied > 0) std::copy_n(graph + static_cast<std::int64_t>(source) * graphStride, copied, line + Offset);
    }
}
