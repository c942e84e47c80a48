// Speed of the signature scan beside the byte count, on the same 1 GiB file of random bytes
// (made in $TMPDIR or /tmp, read from the page cache, removed at the end). Random bytes hold
// thousands of chance matches of the short magics, each validated and refused. Run from a
// Release build: build/bench/signature_bench [--benchmark_filter=...]

#include "engine/byte_count.h"
#include "engine/signature_scan.h"
#include "random_bytes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr std::int64_t MiB = std::int64_t{1} << 20;
constexpr std::int64_t FileBytes = 1024 * MiB;

std::string MakeFile() {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/quarvel-signature-bench-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return {};
    const auto block = RandomBytes(64 * MiB);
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

// The process's peak resident memory (VmHWM) in MiB, since the last ResetPeak().
double PeakMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return -1;
}

// Sets the peak back to what is resident now, so the figure is the scan's, not that of the
// 64 MiB of random bytes made for the file before it.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_ScanSignatures(benchmark::State& state) {
    if (File->empty()) return state.SkipWithError("cannot write the fixture file");
    ResetPeak();
    for (auto _ : state) {
        SearchControl control;
        const SignatureCount count = ScanSignatures(*File, {}, {}, control);
        if (count.hits != 0) state.SkipWithError("random bytes gave a hit");
        benchmark::DoNotOptimize(count.hits);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
    state.counters["peak_rss_MiB"] = PeakMiB();
}

BENCHMARK(BM_CountFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanSignatures)->Unit(benchmark::kMillisecond)->UseRealTime();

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
