// Speed of the byte count: the counting loop over memory, and whole files through
// CountFile (files made here, in $TMPDIR or /tmp, read from the page cache, removed at
// the end). Run from a Release build: build/bench/count_bench [--benchmark_filter=...]

#include "engine/byte_count.h"
#include "random_bytes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sched.h>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t MiB = std::int64_t{1} << 20;

enum Content : std::int64_t { Random = 0, OneValue = 1 };

std::vector<std::uint8_t> MakeBytes(std::int64_t size, Content content) {
    if (content == OneValue) return std::vector<std::uint8_t>(static_cast<std::size_t>(size), 0x41);
    return RandomBytes(size);
}

// range(0): bytes; range(1): content; range(2): 1 forces the portable loop, 0 lets
// CountBytes pick the fastest this processor has.
void BM_CountBytes(benchmark::State& state) {
    const auto bytes = MakeBytes(state.range(0), static_cast<Content>(state.range(1)));
    const bool portable = state.range(2) == 1;
    for (auto _ : state) {
        ByteHistogram counts{};
        if (portable)
            CountBytesWith(CountLoop::Portable, bytes, counts);
        else
            CountBytes(bytes, counts);
        benchmark::DoNotOptimize(counts);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    const bool wide = !portable && CountLoopAvailable(CountLoop::Wide);
    state.SetLabel(std::string(state.range(1) == Random ? "random" : "one value") +
                   (wide ? ", wide loop" : ", portable loop"));
}
BENCHMARK(BM_CountBytes)
    ->ArgsProduct({{1 * MiB, 256 * MiB}, {Random, OneValue}, {0, 1}})
    ->ArgNames({"bytes", "oneValue", "portable"})
    ->Unit(benchmark::kMicrosecond);

// Fixture files, made once for the whole run and removed before exit.
class FixtureFiles {
public:
    ~FixtureFiles() {
        for (const auto& [key, path] : paths) std::remove(path.c_str());
    }

    const std::string& Get(std::int64_t size, Content content) {
        auto& path = paths[{size, content}];
        if (path.empty()) path = Make(size, content);
        return path;
    }

private:
    static std::string Make(std::int64_t size, Content content) {
        const char* tmp = std::getenv("TMPDIR");
        std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/quarvel-count-bench-XXXXXX";
        const int fd = ::mkstemp(path.data());
        if (fd < 0) return {};
        const auto block = MakeBytes(std::min(size, 64 * MiB), content);
        bool ok = true;
        for (std::int64_t done = 0; ok && done < size;) {
            const auto part = static_cast<std::size_t>(std::min<std::int64_t>(size - done, block.size()));
            const ssize_t wrote = ::write(fd, block.data(), part);
            ok = wrote > 0;
            done += wrote;
        }
        ::close(fd);
        if (!ok) {
            std::remove(path.c_str());
            return {};
        }
        return path;
    }

    std::map<std::pair<std::int64_t, Content>, std::string> paths;
};

FixtureFiles* Files = nullptr;

// range(0): file size; range(1): content; range(2): processors allowed (0 = as given).
void BM_CountFile(benchmark::State& state) {
    const std::int64_t size = state.range(0);
    const std::string& path = Files->Get(size, static_cast<Content>(state.range(1)));
    if (path.empty()) {
        state.SkipWithError("cannot write the fixture file");
        return;
    }
    cpu_set_t given;
    ::sched_getaffinity(0, sizeof given, &given);
    if (state.range(2) == 1) {
        // CountFile starts its helper only when this thread may use more than one processor.
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &given)) {
                CPU_SET(cpu, &one);
                break;
            }
        ::sched_setaffinity(0, sizeof one, &one);
    }
    (void)CountFile(path, {});  // warm the page cache
    for (auto _ : state) {
        const CountResult result = CountFile(path, {});
        if (result.bytesCounted != size) state.SkipWithError("short count");
        benchmark::DoNotOptimize(result);
    }
    ::sched_setaffinity(0, sizeof given, &given);
    state.SetBytesProcessed(state.iterations() * size);
    state.SetLabel(std::string(state.range(1) == Random ? "random" : "one value") +
                   (state.range(2) == 1 ? ", one processor" : ""));
}
BENCHMARK(BM_CountFile)
    ->ArgsProduct({{1 * MiB, 16 * MiB, 256 * MiB, 1024 * MiB}, {Random}, {0}})
    ->ArgsProduct({{1024 * MiB}, {OneValue}, {0}})
    ->ArgsProduct({{1024 * MiB}, {Random, OneValue}, {1}})
    ->ArgNames({"bytes", "oneValue", "cpus"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FixtureFiles files;
    Files = &files;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Files = nullptr;
    return 0;
}
