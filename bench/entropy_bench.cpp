// Speed of the entropy profile beside the byte count, on the same 1 GiB file of random
// bytes (made here in $TMPDIR or /tmp, read from the page cache, removed at the end), and
// of the profile's block loop over memory. Run from a Release build:
// build/bench/entropy_bench [--benchmark_filter=...]

#include "engine/byte_count.h"
#include "engine/entropy_profile.h"
#include "random_bytes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t MiB = std::int64_t{1} << 20;
constexpr std::int64_t FileBytes = 1024 * MiB;

std::string MakeFile() {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/quarvel-entropy-bench-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return {};
    // 64 MiB of random bytes, each copy shifted by one byte so no two blocks are alike.
    const auto block = RandomBytes(64 * MiB + 64);
    bool ok = true;
    for (std::int64_t done = 0, copy = 0; ok && done < FileBytes; ++copy) {
        const std::size_t part = static_cast<std::size_t>(std::min(FileBytes - done, 64 * MiB));
        const ssize_t wrote = ::write(fd, block.data() + copy % 64, part);
        ok = wrote > 0;
        done += wrote;
    }
    ::close(fd);
    if (!ok) std::remove(path.c_str());
    return ok ? path : std::string();
}

std::string* File = nullptr;

// Keeps the calling thread (and so the helper that both would start) on one processor for
// as long as it lives, when asked: a fair comparison on a machine others are busy on.
class OneProcessor {
public:
    explicit OneProcessor(bool wanted) {
        ::sched_getaffinity(0, sizeof given, &given);
        if (!wanted) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &given)) {
                CPU_SET(cpu, &one);
                break;
            }
        ::sched_setaffinity(0, sizeof one, &one);
    }
    ~OneProcessor() { ::sched_setaffinity(0, sizeof given, &given); }

private:
    cpu_set_t given;
};

// range(0): 1 keeps to one processor.
void BM_CountFile(benchmark::State& state) {
    if (File->empty()) return state.SkipWithError("cannot write the fixture file");
    const OneProcessor pinned(state.range(0) == 1);
    (void)CountFile(*File, {});  // warm the page cache
    for (auto _ : state) {
        const CountResult result = CountFile(*File, {});
        if (result.bytesCounted != FileBytes) state.SkipWithError("short count");
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
    state.SetLabel(state.range(0) == 1 ? "random, one processor" : "random");
}
BENCHMARK(BM_CountFile)->ArgName("cpus")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): block size, 0 for the default (512 KiB at 1 GiB); range(1): 1 keeps to one processor.
void BM_ProfileFile(benchmark::State& state) {
    if (File->empty()) return state.SkipWithError("cannot write the fixture file");
    const OneProcessor pinned(state.range(1) == 1);
    (void)CountFile(*File, {});
    std::int64_t blocks = 0;
    for (auto _ : state) {
        blocks = 0;
        const ProfileResult result = ProfileFile(*File, state.range(0), [&](const BlockEntropy&) { ++blocks; });
        if (result.bytesRead != FileBytes) state.SkipWithError("short profile");
    }
    state.counters["blocks"] = static_cast<double>(blocks);
    state.SetBytesProcessed(state.iterations() * FileBytes);
    state.SetLabel(state.range(1) == 1 ? "random, one processor" : "random");
}
BENCHMARK(BM_ProfileFile)
    ->ArgsProduct({{0, 4096, 256}, {0}})
    ->Args({0, 1})
    ->ArgNames({"block", "cpus"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// range(0): block size. The loop over memory alone, one thread.
void BM_ProfileBytes(benchmark::State& state) {
    const auto bytes = RandomBytes(64 * MiB);
    for (auto _ : state) benchmark::DoNotOptimize(ProfileBytes(bytes, state.range(0)));
    state.SetBytesProcessed(state.iterations() * 64 * MiB);
}
BENCHMARK(BM_ProfileBytes)->ArgName("block")->Arg(256)->Arg(1024)->Arg(4096)->Arg(512 << 10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string file = MakeFile();
    File = &file;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    File = nullptr;
    if (!file.empty()) std::remove(file.c_str());
    return 0;
}
