// Speed of finding a 4-byte pattern beside the byte count, on the same 1 GiB file of random
// bytes (made in $TMPDIR or /tmp, read from the page cache, removed at the end). The pattern
// does not occur, so every byte is looked at. Run from a Release build:
// build/bench/find_bench [--benchmark_filter=...]

#include "engine/byte_count.h"
#include "engine/pattern_search.h"
#include "random_bytes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr std::int64_t MiB = std::int64_t{1} << 20;
constexpr std::int64_t FileBytes = 1024 * MiB;

std::string MakeFile() {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/quarvel-find-bench-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return {};
    auto block = RandomBytes(64 * MiB);
    // No 0xDE byte at all, so "DE AD BE EF" and "DE ?? BE EF" never match and the scan
    // cannot stop early.
    std::replace(block.begin(), block.end(), std::uint8_t{0xDE}, std::uint8_t{0xDF});
    bool ok = true;
    for (std::int64_t done = 0; ok && done < FileBytes; done += 64 * MiB)
        ok = ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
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

// range(0): 0 the exact pattern, 1 one with a wildcard.
void BM_FindAll(benchmark::State& state) {
    if (File->empty()) return state.SkipWithError("cannot write the fixture file");
    const BytePattern pattern = ParseHexPattern(state.range(0) ? "DE ?? BE EF" : "DE AD BE EF").pattern;
    for (auto _ : state) {
        SearchControl control;
        const HitCount count = FindAllPattern(*File, pattern, {}, {}, control);
        if (count.hits != 0) state.SkipWithError("the pattern occurs");
        benchmark::DoNotOptimize(count.hits);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

BENCHMARK(BM_CountFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
