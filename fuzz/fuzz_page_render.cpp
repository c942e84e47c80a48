// Painting a pattern page over arbitrary small panes, cell sizes, palettes and bytes, with
// the page's bytes cut where the file ends: every cell is painted in its byte's palette
// colour exactly where the layout puts it, and no pixel outside the cells of the bytes
// given (nor any outside the picture) is touched.

#include "fuzz_check.h"
#include "pattern/page_render.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    constexpr std::uint32_t Untouched = 0x00ABCDEF;  // alpha 0: no palette pixel looks like it
    const int paneWidth = input.ConsumeIntegralInRange<int>(-2, 400);
    const int paneHeight = input.ConsumeIntegralInRange<int>(-2, 300);
    const int cellSize = input.ConsumeBool() ? 0 : input.PickValueInArray(CellSizes);
    const auto fileSize = input.ConsumeIntegralInRange<std::int64_t>(0, 200000);
    const auto pageStart = input.ConsumeIntegralInRange<std::int64_t>(0, fileSize);
    const PaletteTable& palette = PaletteForItem(input.ConsumeIntegralInRange<int>(-1, 5));
    const PageLayout layout = ComputePageLayout(paneWidth, paneHeight, cellSize, fileSize, pageStart);

    // The page's bytes: what the file holds from the page start, at most a page of them,
    // and fewer when the input runs out (a file that delivered less than it promised).
    const std::int64_t wanted = std::min(fileSize - pageStart, std::int64_t{layout.gridCols} * layout.gridRows);
    std::vector<std::uint8_t> bytes = input.ConsumeBytes<std::uint8_t>(static_cast<std::size_t>(wanted));

    const int width = std::max(paneWidth, 0);
    const int height = std::max(paneHeight, 0);
    const int stride = width + 1;  // one guard column right of each row
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stride) * height, Untouched);
    RenderPage(bytes, layout, palette, {pixels.data(), width, height, stride});

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < stride; ++x) {
            const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * stride + x];
            const int col = x / layout.cellSize;
            const std::int64_t row = y / layout.cellSize;
            const std::int64_t k = row * layout.gridCols + col;
            const bool painted = x < width && col < layout.gridCols && row < layout.gridRows &&
                                 k < static_cast<std::int64_t>(bytes.size());
            FUZZ_CHECK(pixel == (painted ? ToRgb32(palette[bytes[static_cast<std::size_t>(k)]]) : Untouched));
        }
    return 0;
}
