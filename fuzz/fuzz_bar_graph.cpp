// The bar graph over arbitrary counts and bitmap sizes: every bar height lies within
// 0 .. H - 15 and grows with its count, the bitmap gets a bar of exactly that height in
// the value's column and nothing outside its pixels is touched, and the paint-box copy
// puts the bitmap 2 pixels right and down without reading or writing past either picture.

#include "fuzz_check.h"
#include "main/bar_graph.h"
#include "engine/byte_count.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint32_t Guard = 0x12345678;  // around each picture, never a colour we draw

// A picture with a guard row above and below and guard columns right of each row.
struct Picture {
    Picture(int width, int height, int stride)
        : width(width), height(height), stride(stride),
          pixels(static_cast<std::size_t>(stride) * (static_cast<std::size_t>(height) + 2), Guard) {}
    std::uint32_t* Data() { return pixels.data() + stride; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y + 1) * stride + x]; }
    bool GuardsIntact() const {
        for (int y = -1; y <= height; ++y)
            for (int x = 0; x < stride; ++x)
                if ((y < 0 || y == height || x >= width) && At(x, y) != Guard) return false;
        return true;
    }
    int width, height, stride;
    std::vector<std::uint32_t> pixels;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Bar heights over the whole range of counts a 64-bit file can give.
    const auto maxCount = input.ConsumeIntegralInRange<std::int64_t>(0, INT64_MAX / 100);
    const auto count = input.ConsumeIntegralInRange<std::int64_t>(0, maxCount);
    const auto smaller = input.ConsumeIntegralInRange<std::int64_t>(0, count);
    const int height = input.ConsumeIntegralInRange<int>(15, 100000);
    const int bar = BarHeight(count, maxCount, height);
    FUZZ_CHECK(bar >= 0 && bar <= height - 15);
    FUZZ_CHECK(maxCount == 0 || count < maxCount || bar == height - 15);
    FUZZ_CHECK(count > 0 || bar == 0);
    FUZZ_CHECK(BarHeight(smaller, maxCount, height) <= bar);

    // A whole graph in a small bitmap of any shape, and its copy onto a paint box.
    const int width = input.ConsumeIntegralInRange<int>(1, 600);
    const int rows = input.ConsumeIntegralInRange<int>(1, 300);
    const int stride = width + input.ConsumeIntegralInRange<int>(0, 3);
    ByteHistogram counts{};
    for (std::int64_t& c : counts) c = input.ConsumeIntegralInRange<std::int64_t>(0, 1000000);
    const std::int64_t most = MaxCountOf(counts);
    Picture graph(width, rows, stride);
    DrawGraphPixels(counts, most, {graph.Data(), width, rows, stride});
    FUZZ_CHECK(graph.GuardsIntact());
    for (int x = 0; x < width; ++x) {
        const bool barColumn = x % 2 == 1 && x / 2 < ByteValues;
        const int barHeight = barColumn ? BarHeight(counts[x / 2], most, rows) : -1;
        for (int y = 0; y < rows; ++y) {
            const bool red = barColumn && y >= rows - 1 - barHeight;
            FUZZ_CHECK(graph.At(x, y) == (red ? BarColor : GraphBackground));
        }
    }

    const int boxWidth = input.ConsumeIntegralInRange<int>(1, 600);
    const int boxHeight = input.ConsumeIntegralInRange<int>(1, 300);
    const bool noGraph = input.ConsumeBool();
    Picture box(boxWidth, boxHeight, boxWidth + 1);
    ComposePaintBoxPixels(noGraph ? ConstPixelView{} : ConstPixelView{graph.Data(), width, rows, stride},
                          {box.Data(), boxWidth, boxHeight, box.stride});
    FUZZ_CHECK(box.GuardsIntact());
    for (int y = 0; y < boxHeight; ++y)
        for (int x = 0; x < boxWidth; ++x) {
            const bool copied = !noGraph && x >= 2 && y >= 2 && x - 2 < width && y - 2 < rows;
            FUZZ_CHECK(box.At(x, y) == (copied ? graph.At(x - 2, y - 2) : PanelColor));
        }
    return 0;
}
