// The file count over files of arbitrary size whose reads misbehave: short reads, reads
// interrupted by a signal, a file that ends early or fails part way, a buffer that cannot be
// had. The system read is replaced through ReadAtSeam, so a size of many megabytes costs
// no disk: the file is sparse and its bytes are a pattern taken from the input.
//
// Rules: a file that delivers everything is counted exactly (the pattern's counts, in 64
// bits); one that stops early counts exactly the bytes before the stop, whichever thread
// read them; one whose read fails is refused as unreadable with all counts 0; a failed
// buffer leaves all counts 0; nothing blocks.

#include "core/file_access.h"
#include "fuzz_check.h"
#include "engine/byte_count.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// What the fake disk does; read by the seam, which may run on two threads at once.
struct FakeDisk {
    std::vector<std::uint8_t> pattern;
    std::int64_t end = 0;          // reads stop delivering here (the file "shrank")
    bool failAtEnd = false;        // past `end`: an I/O error instead of end of file
    std::int64_t maxPiece = 1;     // most bytes one call delivers
    int interruptEvery = 0;        // every n-th call fails with EINTR (0: never)
};
FakeDisk disk;
thread_local int calls = 0;  // per thread, so a thread is never interrupted on every call
std::size_t failAllocationsFrom = SIZE_MAX;

long long FakeReadAt(int, void* buffer, std::size_t count, std::int64_t offset) {
    const int call = ++calls;
    if (disk.interruptEvery > 0 && call % disk.interruptEvery == 0) {
        errno = EINTR;
        return -1;
    }
    if (offset >= disk.end) {
        if (disk.failAtEnd) {
            errno = EIO;
            return -1;
        }
        return 0;
    }
    const std::int64_t n = std::min({static_cast<std::int64_t>(count), disk.maxPiece, disk.end - offset});
    auto* out = static_cast<std::uint8_t*>(buffer);
    const std::size_t period = disk.pattern.size();
    for (std::int64_t i = 0; i < n;) {
        const std::size_t at = static_cast<std::size_t>((offset + i) % static_cast<std::int64_t>(period));
        const std::int64_t run = std::min<std::int64_t>(n - i, static_cast<std::int64_t>(period - at));
        std::memcpy(out + i, disk.pattern.data() + at, static_cast<std::size_t>(run));
        i += run;
    }
    return n;
}

bool FakeAllocationFails(std::size_t bytes) { return bytes >= failAllocationsFrom; }

// One sparse scratch file for the whole run, unlinked at once and reached through
// /proc/self/fd, so nothing is left behind whatever happens.
int scratchFd = -1;
std::string scratchPath;

ByteHistogram PatternCounts(const std::vector<std::uint8_t>& pattern, std::int64_t length) {
    ByteHistogram counts{};
    const auto period = static_cast<std::int64_t>(pattern.size());
    for (std::int64_t i = 0; i < period; ++i) {
        const std::int64_t times = length / period + (i < length % period ? 1 : 0);
        counts[pattern[static_cast<std::size_t>(i)]] += times;
    }
    return counts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char name[] = "/tmp/quarvel-fuzz-XXXXXX";
    scratchFd = ::mkstemp(name);
    if (scratchFd < 0) std::abort();
    ::unlink(name);
    scratchPath = "/proc/self/fd/" + std::to_string(scratchFd);
    ReadAtSeam = FakeReadAt;
    AllocationFailsSeam = FakeAllocationFails;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Sizes spread over every scale up to 16 MiB, so the two-thread split is reached too;
    // half of the runs stay below 64 KiB, where a run costs microseconds, not milliseconds.
    const int scale = input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(0, 16)
                                          : input.ConsumeIntegralInRange<int>(0, 24);
    const std::int64_t fileSize = input.ConsumeIntegralInRange<std::int64_t>(0, std::int64_t{1} << scale);
    const int stopMode = input.ConsumeIntegralInRange<int>(0, 2);   // 0 whole, 1 ends early, 2 fails early
    const std::int64_t stopAt = input.ConsumeIntegralInRange<std::int64_t>(0, fileSize);
    disk.end = stopMode == 0 ? fileSize : stopAt;
    disk.failAtEnd = stopMode == 2;
    disk.maxPiece = input.ConsumeBool() ? fileSize + 1 : input.ConsumeIntegralInRange<std::int64_t>(1, 1 << 21);
    disk.interruptEvery = input.ConsumeIntegralInRange<int>(0, 5);
    failAllocationsFrom = input.ConsumeIntegralInRange<int>(0, 7) == 0
                              ? input.ConsumeIntegralInRange<std::size_t>(0, std::size_t{1} << 21)
                              : SIZE_MAX;
    const Exclusions excluded{input.ConsumeBool(), input.ConsumeBool(), input.ConsumeBool(), input.ConsumeBool()};
    disk.pattern = input.ConsumeRemainingBytes<std::uint8_t>();
    if (disk.pattern.empty()) disk.pattern.push_back(0x41);
    if (disk.interruptEvery == 1) disk.interruptEvery = 2;  // every call interrupted would never end

    if (::ftruncate(scratchFd, fileSize) != 0) std::abort();
    const CountResult result = CountFile(scratchPath, excluded);

    if (result.status == ReadStatus::NoMemory) {
        FUZZ_CHECK(failAllocationsFrom != SIZE_MAX);
        FUZZ_CHECK(result.counts == ByteHistogram{});
        FUZZ_CHECK(result.maxCount == 0);
        return 0;
    }
    if (disk.failAtEnd && disk.end < fileSize) {  // some read meets the I/O error
        FUZZ_CHECK(result.status == ReadStatus::CantOpen);
        FUZZ_CHECK(result.counts == ByteHistogram{});
        FUZZ_CHECK(result.maxCount == 0);
        FUZZ_CHECK(result.bytesCounted == 0);
        return 0;
    }
    FUZZ_CHECK(result.status == ReadStatus::Ok);
    const std::int64_t delivered = std::min(fileSize, disk.end);
    FUZZ_CHECK(result.bytesCounted == delivered);
    ByteHistogram expected = PatternCounts(disk.pattern, delivered);
    ApplyExclusions(expected, excluded);
    FUZZ_CHECK(result.counts == expected);
    FUZZ_CHECK(result.maxCount == MaxCountOf(expected));
    return 0;
}
