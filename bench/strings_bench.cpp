// Speed of finding the printable runs beside the byte count, on the same 1 GiB file of mixed
// data (made in $TMPDIR or /tmp, read from the page cache, removed at the end): a quarter
// random bytes, as compressed data is, a quarter lines of text, an eighth UTF-16LE text, an
// eighth zeros and a quarter small numbers in 32-bit words, as tables in programs are. The
// runs are counted, not printed. The CPU column is the whole process's (both threads): on a
// shared machine its ratio says more than the real time. Run from a Release build:
// build/bench/strings_bench

#include "engine/byte_count.h"
#include "engine/string_runs.h"
#include "random_bytes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr std::int64_t MiB = std::int64_t{1} << 20;
constexpr std::int64_t FileBytes = 1024 * MiB;
constexpr std::int64_t BlockBytes = 64 * MiB;

std::vector<std::uint8_t> MixedBlock() {
    std::vector<std::uint8_t> block = RandomBytes(BlockBytes);
    const std::string line = "The quick brown fox jumps over the lazy dog, 0123456789 times.\n";
    const std::int64_t piece = BlockBytes / 64;  // 1 MiB: the kinds alternate every megabyte
    for (std::int64_t at = 0; at < BlockBytes; at += piece) {
        std::uint8_t* const p = block.data() + at;
        switch ((at / piece) % 8) {
        case 0:
        case 1: break;  // random
        case 2:
        case 3:
            for (std::int64_t i = 0; i < piece; ++i) p[i] = static_cast<std::uint8_t>(line[static_cast<std::size_t>(i) % line.size()]);
            break;
        case 4:
            for (std::int64_t i = 0; i + 1 < piece; i += 2) {
                p[i] = static_cast<std::uint8_t>(line[static_cast<std::size_t>(i / 2) % line.size()]);
                p[i + 1] = 0;
            }
            break;
        case 5: std::fill(p, p + piece, 0); break;
        default:
            for (std::int64_t i = 0; i < piece; ++i) p[i] = i % 4 == 0 ? static_cast<std::uint8_t>(p[i] % 200) : 0;
            break;
        }
    }
    return block;
}

std::string MakeFile() {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/quarvel-strings-bench-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return {};
    const std::vector<std::uint8_t> block = MixedBlock();
    bool ok = true;
    for (std::int64_t done = 0; ok && done < FileBytes; done += BlockBytes)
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

// range(0): the minimum length.
void BM_FindStrings(benchmark::State& state) {
    if (File->empty()) return state.SkipWithError("cannot write the fixture file");
    StringsOptions options;
    options.rules.minLength = state.range(0);
    std::int64_t runs = 0;
    for (auto _ : state) {
        std::int64_t bytes = 0;
        const StringsResult result = FindStringsFile(*File, options, [&](const StringRun& run) { bytes += run.length; });
        if (result.status != StreamStatus::Ok) state.SkipWithError("the pass failed");
        runs = result.runs;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["runs"] = static_cast<double>(runs);
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

BENCHMARK(BM_CountFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_FindStrings)->Arg(4)->Arg(8)->Arg(100)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    std::string file = MakeFile();
    File = &file;
    if (argc > 1 && std::string(argv[1]) == "--keep") {  // leaves the file for timing whole processes
        std::printf("%s\n", file.c_str());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!file.empty()) std::remove(file.c_str());
    return 0;
}
