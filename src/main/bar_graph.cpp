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

void DrawGraphPixels(const ByteHistogram& counts, std::int64_t maxCount, PixelView graph) {
    if (graph.Empty()) return;
    for (int row = 0; row < graph.height; ++row) std::fill_n(graph.Row(row), graph.width, GraphBackground);
    for (int value = 0; value < ByteValues; ++value) {
        const int column = BarColumn(value);
        if (column >= graph.width) break;
        const int bar = BarHeight(counts[value], maxCount, graph.height);
        // bar + 1 pixels ending at the bottom row; a bitmap lower than the bar clips its top.
        const int top = std::max(0, graph.height - 1 - bar);
        for (int row = top; row < graph.height; ++row) graph.Row(row)[column] = BarColor;
    }
}

void ComposePaintBoxPixels(ConstPixelView graph, PixelView out) {
    if (out.Empty()) return;
    for (int row = 0; row < out.height; ++row) {
        std::uint32_t* line = out.Row(row);
        std::fill_n(line, out.width, PanelColor);
        const int source = row - GraphCopyOffset;
        if (graph.Empty() || source < 0 || source >= graph.height) continue;
        const int copied = std::min(graph.width, out.width - GraphCopyOffset);
        if (copied > 0) std::copy_n(graph.Row(source), copied, line + GraphCopyOffset);
    }
}
