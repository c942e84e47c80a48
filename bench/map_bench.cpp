// The file map: its summary pass beside the byte count of the same 1 GiB file (made in
// $TMPDIR or /tmp, read from the page cache, removed at the end), and a 1920 x 1080 map
// redrawn from the summary, as a resize or a zoom does, with its offset scale. Run from a
// Release build: build/bench/map_bench [--benchmark_filter=...]

#include "engine/byte_count.h"
#include "map/map_picture.h"
#include "map/map_scale.h"
#include "map/map_summary.h"
#include "random_bytes.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr std::int64_t MiB = std::int64_t{1} << 20;
constexpr std::int64_t FileBytes = 1024 * MiB;

// Like a disk: random stretches (compressed data), text, zeros, in 16 MiB pieces.
std::string MakeFile() {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/quarvel-map-bench-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return {};
    const auto random = RandomBytes(16 * MiB);
    std::vector<std::uint8_t> text(16 * MiB), zeros(16 * MiB, 0);
    const char line[] = "Every byte of the file counts once on the map.\n";
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>(line[i % (sizeof line - 1)]);
    bool ok = true;
    for (std::int64_t done = 0, piece = 0; ok && done < FileBytes; done += 16 * MiB, ++piece) {
        const auto& block = piece % 4 == 3 ? zeros : piece % 4 == 1 ? text : random;
        ok = ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
    }
    ::close(fd);
    if (!ok) std::remove(path.c_str());
    return ok ? path : std::string();
}

std::string* File = nullptr;

void BM_CountFile(benchmark::State& state) {
    if (File->empty()) return state.SkipWithError("cannot write the fixture file");
    for (auto _ : state) benchmark::DoNotOptimize(CountFile(*File, Exclusions{}).bytesCounted);
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

void BM_MapPass(benchmark::State& state) {
    if (File->empty()) return state.SkipWithError("cannot write the fixture file");
    for (auto _ : state) {
        MapSummary summary;
        WorkControl control;
        if (SummariseFile(*File, summary, control) != StreamStatus::Ok) state.SkipWithError("the pass failed");
        summary.Aggregate();
        benchmark::DoNotOptimize(summary.Done());
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

// range(0): 0 the whole file at the same size (the walk kept), 1 the same after a resize (the
// walk made again), 2 a zoom into its middle half.
void BM_MapRedraw(benchmark::State& state) {
    if (File->empty()) return state.SkipWithError("cannot write the fixture file");
    MapSummary summary;
    WorkControl control;
    if (SummariseFile(*File, summary, control) != StreamStatus::Ok) return state.SkipWithError("the pass failed");
    summary.Aggregate();
    MapView view;
    view.width = 1920;
    view.height = 1080 + MapLegendHeight;
    view.range = state.range(0) == 2 ? ByteRange{FileBytes / 4, FileBytes * 3 / 4} : ByteRange{0, FileBytes};
    if (MapReadsBytes(summary, view.range, view.Steps())) return state.SkipWithError("this map is read, not summed");
    QImage picture(view.width, view.height, QImage::Format_RGB32);
    const ReadBytesFn none = [](std::int64_t, std::uint8_t*, std::int64_t) { return std::int64_t{0}; };
    auto curve = std::make_unique<MapCurve>();
    for (auto _ : state) {
        if (state.range(0) == 1) curve = std::make_unique<MapCurve>();
        PaintMap(summary, view, curve->For(view.width, view.MapHeight(), view.layout), none, picture);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetItemsProcessed(state.iterations() * view.Steps());
}

// The offset scale of a 1920 x 1080 map (made again on a resize, zoom or other walk), and the
// steps inside a box a drag drew over most of it.
void BM_MapScale(benchmark::State& state) {
    const std::vector<std::int32_t> order = CurveOrder(1920, 1080, MapLayout::Hilbert);
    for (auto _ : state) benchmark::DoNotOptimize(ScaleOf({0, FileBytes}, 1920, 1080, order).edges.size());
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}

void BM_StepsInBox(benchmark::State& state) {
    MapCurve curve;
    (void)curve.For(1920, 1080, MapLayout::Hilbert);
    for (auto _ : state) benchmark::DoNotOptimize(curve.StepsInBox(10, 10, 1900, 1070).last);
}

BENCHMARK(BM_CountFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapRedraw)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepsInBox)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::string file = MakeFile();
    File = &file;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!file.empty()) std::remove(file.c_str());
    return 0;
}
