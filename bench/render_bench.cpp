// Speed of painting one pattern page into 32-bit pixels, on the pattern window's
// 1860 x 960 pane, for small to large cells. Run from a Release build:
// build/bench/render_bench

#include "pattern/page_geometry.h"
#include "pattern/page_render.h"
#include "pattern/palettes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int PaneWidth = 1860;
constexpr int PaneHeight = 960;

// range(0): cell size. The file is larger than a page, so every cell of the pane is painted.
void BM_RenderPage(benchmark::State& state) {
    const int cellSize = static_cast<int>(state.range(0));
    const std::int64_t fileSize = std::int64_t{PaneWidth} * PaneHeight + 1;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fileSize));
    std::mt19937 random(7);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    const PageLayout layout = ComputePageLayout(PaneWidth, PaneHeight, cellSize, fileSize, 0);
    std::vector<std::uint32_t> pixels(std::size_t{PaneWidth} * PaneHeight, PaneBackground);
    const PaletteTable& palette = PaletteForItem(0);
    for (auto _ : state) {
        RenderPage(bytes, layout, palette, {pixels.data(), PaneWidth, PaneHeight, PaneWidth});
        benchmark::ClobberMemory();
    }
    const std::int64_t cells = std::int64_t{layout.gridCols} * layout.gridRows;
    state.counters["cells"] = static_cast<double>(cells);
    state.SetItemsProcessed(state.iterations() * cells);
    state.SetBytesProcessed(state.iterations() * std::int64_t{PaneWidth} * PaneHeight * 4);
}
BENCHMARK(BM_RenderPage)->ArgName("cellSize")->Arg(1)->Arg(2)->Arg(10)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace
