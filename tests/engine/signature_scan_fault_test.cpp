// The signature scan when the system fails it, through the seams of core/file_access.h: a
// buffer that cannot be had, and a read that fails with an I/O error in the first piece (4 MiB
// and the overlap) or in the last.

#include "core/file_access.h"
#include "engine/signature_scan.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <unistd.h>

namespace {

constexpr std::int64_t MiB = std::int64_t{1} << 20;

std::int64_t failFrom = 0;  // reads that reach this offset fail

long long FailingRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    if (offset + static_cast<std::int64_t>(count) > failFrom) {
        errno = EIO;
        return -1;
    }
    return ::pread(fd, buffer, count, offset);
}

bool AllocationFails(std::size_t) { return true; }

struct Seams {
    Seams(ReadAtFn read, AllocationFailsFn allocation) : read(ReadAtSeam), allocation(AllocationFailsSeam) {
        ReadAtSeam = read;
        AllocationFailsSeam = allocation;
    }
    ~Seams() {
        ReadAtSeam = read;
        AllocationFailsSeam = allocation;
    }
    ReadAtFn read;
    AllocationFailsFn allocation;
};

// A GIF at the start of 9 MiB of text: three pieces.
std::string MakeFile(FixtureDir& dir) {
    QByteArray bytes(static_cast<qsizetype>(9 * MiB), 't');
    bytes.replace(0, 43, QByteArray::fromHex("47494638396101000100800000" "000000ffffff" "21f9040100000000"
                                             "2c000000000100010000" "02024401003b"));
    return dir.Write(QStringLiteral("data"), bytes);
}

SignatureCount Scan(const std::string& path, std::int64_t& told) {
    SearchControl control;
    told = 0;
    return ScanSignatures(path, {}, [&](const SignatureHit&) { ++told; }, control);
}

TEST(ScanSignaturesFaults, ABufferThatCannotBeHadTellsNothing) {
    FixtureDir dir;
    const std::string path = MakeFile(dir);
    const Seams seams(ReadAtSeam, AllocationFails);
    std::int64_t told = 0;
    const SignatureCount count = Scan(path, told);
    EXPECT_EQ(count.status, SearchStatus::NoMemory);
    EXPECT_EQ(count.hits, 0);
    EXPECT_EQ(told, 0);
}

TEST(ScanSignaturesFaults, AReadErrorAnywhereMakesTheFileUnreadable) {
    FixtureDir dir;
    const std::string path = MakeFile(dir);
    std::int64_t told = 0;
    {
        const Seams seams(FailingRead, nullptr);
        failFrom = 9 * MiB + 1;
        EXPECT_EQ(Scan(path, told).status, SearchStatus::Ok);  // no read reaches the failing offset
        EXPECT_EQ(told, 1);
    }
    for (const std::int64_t at : {std::int64_t{0}, std::int64_t{20}, 4 * MiB + 100, 9 * MiB - 1}) {
        SCOPED_TRACE(at);
        const Seams seams(FailingRead, nullptr);
        failFrom = at;
        const SignatureCount count = Scan(path, told);
        EXPECT_EQ(count.status, SearchStatus::ReadFailed);
        EXPECT_EQ(count.hits, 0);
    }
}

}  // namespace
