// Speed and peak memory of the signature scan beside the byte count, each on the same file:
// 1 GiB of random bytes (thousands of chance matches of the short magics, each validated and
// refused), and the inputs that once made the scan slow or grow: a tar of 24,000 files, 400 KB
// of bzip2 headers, zstd frames chained through their blocks, 54 MB of tiny zstd frames, many
// gzip headers leading to one 256 MiB deflate bomb, and JPEG data of stuffed bytes. The files are
// made in $TMPDIR or /tmp, read from the page cache, and removed at the end. Run from a Release
// build: build/release/bench/signature_bench [--benchmark_filter=...]; QUARVEL_BENCH_KEEP=1 keeps
// the files and names them, to time the whole program on them.

#include "engine/byte_count.h"
#include "engine/signature_scan.h"
#include "random_bytes.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::int64_t MiB = std::int64_t{1} << 20;

using Bytes = std::vector<std::uint8_t>;

void Append(Bytes& bytes, const void* data, std::size_t size) {
    const auto* at = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), at, at + size);
}

void Put(Bytes& bytes, std::size_t at, std::uint64_t value, int width, bool big = false) {
    for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(big ? width - 1 - i : i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A ustar archive of `files` members of `each` bytes of text, as tar writes it.
Bytes TarOfFiles(int files, int each) {
    Bytes tar;
    for (int i = 0; i < files; ++i) {
        Bytes header(512, 0);
        const std::string name = "include/file" + std::to_string(i) + ".h";
        std::memcpy(header.data(), name.data(), name.size());
        std::snprintf(reinterpret_cast<char*>(header.data()) + 100, 8, "%07o", 0644);
        std::snprintf(reinterpret_cast<char*>(header.data()) + 108, 8, "%07o", 0);
        std::snprintf(reinterpret_cast<char*>(header.data()) + 116, 8, "%07o", 0);
        std::snprintf(reinterpret_cast<char*>(header.data()) + 124, 12, "%011o", each);
        std::snprintf(reinterpret_cast<char*>(header.data()) + 136, 12, "%011o", 0);
        header[156] = '0';
        std::memcpy(header.data() + 257, "ustar\0" "00", 8);
        std::memset(header.data() + 148, ' ', 8);
        unsigned sum = 0;
        for (const std::uint8_t b : header) sum += b;
        std::snprintf(reinterpret_cast<char*>(header.data()) + 148, 8, "%06o", sum);
        Append(tar, header.data(), header.size());
        std::string text;
        while (static_cast<int>(text.size()) < each) text += "#define LINE_" + std::to_string(text.size()) + " 1\n";
        Append(tar, text.data(), static_cast<std::size_t>(each));
        tar.resize((tar.size() + 511) / 512 * 512, 0);
    }
    tar.resize(tar.size() + 1024, 0);
    tar.resize((tar.size() + 10239) / 10240 * 10240, 0);
    return tar;
}

Bytes Repeated(const void* unit, std::size_t size, std::int64_t count) {
    Bytes bytes;
    bytes.reserve(static_cast<std::size_t>(count) * size);
    for (std::int64_t i = 0; i < count; ++i) Append(bytes, unit, size);
    return bytes;
}

// zstd frames whose one raw block holds the frames after it, then one chain of RLE blocks.
Bytes ChainedZstdFrames(int frames, int chain) {
    Bytes bytes;
    const std::size_t common = 9 * static_cast<std::size_t>(frames);
    for (int i = 0; i < frames; ++i) {
        const std::uint8_t head[] = {0x28, 0xB5, 0x2F, 0xFD, 0x00, 0x00, 0, 0, 0};
        Append(bytes, head, sizeof head);
        Put(bytes, bytes.size() - 3, static_cast<std::uint64_t>(common - bytes.size()) << 3, 3);
    }
    for (int i = 0; i < chain; ++i) {
        const std::uint8_t block[] = {static_cast<std::uint8_t>(i + 1 < chain ? 0x0A : 0x0B), 0, 0, 0};
        Append(bytes, block, sizeof block);
    }
    return bytes;
}

// `headers` gzip headers whose extra fields all lead to one raw deflate stream of 256 MiB of zeros.
Bytes GzipBomb(int headers) {
    Bytes bytes;
    for (int i = 0; i < headers; ++i) {
        const std::uint8_t head[] = {0x1F, 0x8B, 0x08, 0x04, 0, 0, 0, 0, 0, 0x03, 0, 0};
        Append(bytes, head, sizeof head);
        Put(bytes, bytes.size() - 2, static_cast<std::uint64_t>(12 * (headers - i - 1)), 2);
    }
    const Bytes zeros(static_cast<std::size_t>(MiB), 0);
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    Bytes out(static_cast<std::size_t>(MiB));
    for (int piece = 0; piece < 256; ++piece) {
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = static_cast<uInt>(zeros.size());
        const int flush = piece + 1 < 256 ? Z_NO_FLUSH : Z_FINISH;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            Append(bytes, out.data(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    bytes.resize(bytes.size() + 8, 0);
    return bytes;
}

Bytes StuffedJpeg(std::int64_t stuffed) {
    const std::uint8_t head[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00,
                                 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
    Bytes bytes;
    Append(bytes, head, sizeof head);
    const std::uint8_t pair[] = {0xFF, 0x00};
    const Bytes data = Repeated(pair, 2, stuffed);
    Append(bytes, data.data(), data.size());
    const std::uint8_t end[] = {0xFF, 0xD9};
    Append(bytes, end, 2);
    return bytes;
}

struct Case {
    Case(const char* name, std::function<void(int fd)> write) : name(name), write(std::move(write)) {}
    const char* name;
    std::function<void(int fd)> write;
    std::string path;
    std::int64_t size = 0;
};

bool WriteAll(int fd, const Bytes& bytes) { return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()); }

std::vector<Case> Cases() {
    return {
        {"random_1GiB", [](int fd) {
             const Bytes block = RandomBytes(64 * MiB);
             for (int i = 0; i < 16; ++i) WriteAll(fd, block);
         }},
        {"tar_24000_files", [](int fd) { WriteAll(fd, TarOfFiles(24000, 1500)); }},
        {"bzip2_headers_400KB", [](int fd) { WriteAll(fd, Repeated("BZh91AY&SY", 10, 40000)); }},
        {"zstd_frame_chain", [](int fd) { WriteAll(fd, ChainedZstdFrames(14000, 90000)); }},
        {"zstd_tiny_frames_54MB", [](int fd) {
             const std::uint8_t frame[] = {0x28, 0xB5, 0x2F, 0xFD, 0x20, 0x00, 0x01, 0x00, 0x00};
             WriteAll(fd, Repeated(frame, sizeof frame, 6000000));
         }},
        {"gzip_bomb_256MiB", [](int fd) { WriteAll(fd, GzipBomb(5000)); }},
        {"jpeg_stuffed_64MB", [](int fd) { WriteAll(fd, StuffedJpeg(32 * MiB)); }},
    };
}

// The process's peak resident memory (VmHWM) in MiB, since the last ResetPeak().
double PeakMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return -1;
}

// Sets the peak back to what is resident now, so the figure is the scan's, not that of the
// bytes made for the file before it.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_CountFile(benchmark::State& state, const Case* file) {
    if (file->path.empty()) return state.SkipWithError("cannot write the fixture file");
    for (auto _ : state) benchmark::DoNotOptimize(CountFile(file->path, Exclusions{}).bytesCounted);
    state.SetBytesProcessed(state.iterations() * file->size);
}

void BM_ScanSignatures(benchmark::State& state, const Case* file) {
    if (file->path.empty()) return state.SkipWithError("cannot write the fixture file");
    ResetPeak();
    SignatureCount count;
    for (auto _ : state) {
        SearchControl control;
        count = ScanSignatures(file->path, {}, {}, control);
        if (std::string(file->name).rfind("random", 0) == 0 && count.hits != 0) state.SkipWithError("random bytes gave a hit");
        benchmark::DoNotOptimize(count.hits);
    }
    state.SetBytesProcessed(state.iterations() * file->size);
    state.counters["peak_rss_MiB"] = PeakMiB();
    state.counters["hits"] = static_cast<double>(count.hits);
    // The work the validators did, per byte of the file: what the bound is stated in.
    state.counters["work_per_byte"] =
        static_cast<double>(count.bytesRead + count.bytesDecoded) / static_cast<double>(std::max<std::int64_t>(file->size, 1));
}

std::string MakeFile(Case& file) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/quarvel-signature-bench-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return {};
    file.write(fd);
    file.size = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Case> cases = Cases();
    benchmark::Initialize(&argc, argv);
    for (Case& file : cases) {
        file.path = MakeFile(file);
        benchmark::RegisterBenchmark((std::string("BM_CountFile/") + file.name).c_str(), BM_CountFile, &file)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((std::string("BM_ScanSignatures/") + file.name).c_str(), BM_ScanSignatures, &file)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // QUARVEL_BENCH_KEEP=1 keeps the files, to time the whole program on them.
    const bool keep = std::getenv("QUARVEL_BENCH_KEEP") != nullptr;
    for (const Case& file : cases)
        if (!file.path.empty()) {
            if (keep) std::fprintf(stderr, "%s %s\n", file.name, file.path.c_str());
            else std::remove(file.path.c_str());
        }
    return 0;
}
