// Speed of getting a pattern page on screen from a large file: opening it, reading the
// page and painting it into 32-bit pixels, on the pattern window's 1860 x 960 pane with
// one-pixel cells (the largest page). The file, 1.5 GiB of varied bytes, is written once
// to /tmp (or named by QUARVEL_BENCH_FILE, then kept), so it is in the page cache: the
// figures are for a hot cache. Run from a Release build: build/bench/page_source_bench

#include "pattern/page_geometry.h"
#include "pattern/page_render.h"
#include "viewkit/palettes.h"
#include "viewkit/pattern_source.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int PaneWidth = 1860;
constexpr int PaneHeight = 960;
constexpr std::int64_t FileSize = std::int64_t{3} << 29;  // 1.5 GiB
constexpr std::int64_t PageCells = std::int64_t{PaneWidth} * PaneHeight;

class BenchFile {
public:
    BenchFile() {
        if (const char* named = std::getenv("QUARVEL_BENCH_FILE")) {
            path = named;
            return;
        }
        path = "/tmp/quarvel_page_source_bench.bin";
        owned = true;
        std::FILE* const out = std::fopen(path.c_str(), "wb");
        if (!out) return;
        std::vector<std::uint8_t> block(std::size_t{1} << 24);
        std::mt19937 random(7);
        for (std::uint8_t& b : block) b = static_cast<std::uint8_t>(random());
        for (std::int64_t written = 0; written < FileSize; written += static_cast<std::int64_t>(block.size())) {
            block[0] = static_cast<std::uint8_t>(written >> 24);  // no two blocks alike
            std::fwrite(block.data(), 1, block.size(), out);
        }
        std::fclose(out);
    }
    ~BenchFile() {
        if (owned) std::remove(path.c_str());
    }
    std::string path;

private:
    bool owned = false;
};

const BenchFile& File() {
    static const BenchFile file;
    return file;
}

void Render(std::span<const std::uint8_t> page, std::int64_t fileSize, std::int64_t start,
            std::vector<std::uint32_t>& pixels) {
    const PageLayout layout = ComputePageLayout(PaneWidth, PaneHeight, 1, fileSize, start);
    RenderPage(page, layout, PaletteForItem(1), {pixels.data(), PaneWidth, PaneHeight, PaneWidth});
}

// "Go !" on a file shown for the first time: open, read the first page, paint it.
void BM_FirstPage(benchmark::State& state) {
    const std::string& path = File().path;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(PageCells), PaneBackground);
    for (auto _ : state) {
        PatternSource source;
        if (source.Load(path) != LoadStatus::Ok || source.ReadPage(0, PageCells) != PageStatus::Ok) {
            state.SkipWithError("the file cannot be read");
            return;
        }
        Render(source.Page(), source.Size(), 0, pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * PageCells);
}
BENCHMARK(BM_FirstPage)->Unit(benchmark::kMillisecond);

// Paging through the file, ten pages forward and ten back, each page read and painted;
// range(0) is the cache size in MiB (0: every page read again).
void BM_PageForwardAndBack(benchmark::State& state) {
    PatternSource source(state.range(0) << 20);
    if (source.Load(File().path) != LoadStatus::Ok) {
        state.SkipWithError("the file cannot be read");
        return;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(PageCells), PaneBackground);
    const std::int64_t middle = source.Size() / 2 / PageCells * PageCells;
    int step = 0;
    for (auto _ : state) {
        const int page = step < 10 ? step : 19 - step;  // 0 .. 9, then 9 .. 0
        step = (step + 1) % 20;
        const std::int64_t start = middle + page * PageCells;
        if (source.ReadPage(start, PageCells) != PageStatus::Ok) {
            state.SkipWithError("a page cannot be read");
            return;
        }
        Render(source.Page(), source.Size(), start, pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * PageCells);
}
BENCHMARK(BM_PageForwardAndBack)->ArgName("cacheMiB")->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
