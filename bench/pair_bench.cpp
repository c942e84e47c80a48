// Speed of counting every byte pair beside the byte count, on the same 1 GiB files (made in
// $TMPDIR or /tmp, read from the page cache, removed at the end): random bytes, where the
// 65,536 counters are hit all over, and English-like text, where a few counters are hit
// again and again. Run from a Release build:
// build/release/bench/pair_bench [--benchmark_filter=...]

#include "engine/byte_count.h"
#include "engine/pair_count.h"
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

enum Content { Random = 0, Text = 1 };

// Words of a small vocabulary, blanks and line breaks, picked by the random bytes: English-like
// text, where a few hundred pairs take nearly all the counts.
std::vector<std::uint8_t> TextLike(std::int64_t size) {
    static constexpr const char* Words[] = {"the", "of", "and", "a", "to", "in", "is", "you", "that", "it",
                                            "he", "was", "for", "on", "are", "as", "with", "his", "they", "I",
                                            "at", "be", "this", "have", "from", "or", "one", "had", "by", "word"};
    const std::vector<std::uint8_t> random = RandomBytes(size);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(size) + 8);
    for (std::size_t i = 0; static_cast<std::int64_t>(bytes.size()) < size; ++i) {
        const char* const word = Words[random[i % random.size()] % std::size(Words)];
        for (const char* c = word; *c; ++c) bytes.push_back(static_cast<std::uint8_t>(*c));
        bytes.push_back(random[i % random.size()] < 16 ? '\n' : ' ');
    }
    bytes.resize(static_cast<std::size_t>(size));
    return bytes;
}

std::string MakeFile(Content content) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/quarvel-pair-bench-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return {};
    const auto block = content == Random ? RandomBytes(64 * MiB) : TextLike(64 * MiB);
    bool ok = true;
    for (std::int64_t done = 0; ok && done < FileBytes; done += 64 * MiB)
        ok = ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
    ::close(fd);
    if (!ok) std::remove(path.c_str());
    return ok ? path : std::string();
}

std::string Files[2];

// range(0): the Content of the file.
void BM_CountFile(benchmark::State& state) {
    const std::string& file = Files[state.range(0)];
    if (file.empty()) return state.SkipWithError("cannot write the fixture file");
    for (auto _ : state) benchmark::DoNotOptimize(CountFile(file, Exclusions{}).bytesCounted);
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

void BM_CountPairsFile(benchmark::State& state) {
    const std::string& file = Files[state.range(0)];
    if (file.empty()) return state.SkipWithError("cannot write the fixture file");
    for (auto _ : state) {
        CountControl control;
        const PairCountResult result = CountPairsFile(file, WholeFile, control);
        if (result.pairs != FileBytes - 1) state.SkipWithError("a pair was lost");
        benchmark::DoNotOptimize(result.pairs);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

BENCHMARK(BM_CountFile)->Arg(Random)->Arg(Text)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountPairsFile)->Arg(Random)->Arg(Text)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    Files[Random] = MakeFile(Random);
    Files[Text] = MakeFile(Text);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& file : Files)
        if (!file.empty()) std::remove(file.c_str());
    return 0;
}
