// Speed of painting one pattern page into 32-bit pixels, on the pattern window's
// 1860 x 960 pane, for small to large cells. Run from a Release build:
// build/bench/render_bench

#include "viewkit/cell_colours.h"
#include "pattern/page_geometry.h"
#include "pattern/page_render.h"
#include "viewkit/palettes.h"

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

// A page coloured by local entropy, as the window paints it: the levels of the page's
// cells from its bytes and their context, then the levels through RenderPage. The file is
// a page and two contexts long; the page starts after the first context, so every window
// slides.
void BM_RenderEntropyPage(benchmark::State& state) {
    const std::int64_t pageBytes = std::int64_t{PaneWidth} * PaneHeight;
    const std::int64_t fileSize = pageBytes + 2 * EntropyWindow;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fileSize));
    std::mt19937 random(7);
    // Runs of a few values among random bytes: windows of every entropy.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((i / 4096) % 2 ? random() : random() % 8);
    const std::int64_t pageStart = EntropyWindow;
    const PageLayout layout = ComputePageLayout(PaneWidth, PaneHeight, 1, fileSize, pageStart);
    std::vector<std::uint32_t> pixels(std::size_t{PaneWidth} * PaneHeight, PaneBackground);
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(pageBytes));
    const EntropyContext context{bytes, 0, fileSize};
    for (auto _ : state) {
        WindowEntropyLevels(context, pageStart, levels);
        RenderPage(levels, layout, EntropyScale(), {pixels.data(), PaneWidth, PaneHeight, PaneWidth});
        benchmark::ClobberMemory();
    }
    state.counters["cells"] = static_cast<double>(pageBytes);
    state.SetItemsProcessed(state.iterations() * pageBytes);
}
BENCHMARK(BM_RenderEntropyPage)->Unit(benchmark::kMillisecond);

}  // namespace
