// "Analyze !" pointed at what users really open: sockets and devices, dangling links, odd
// names, and files that another program changes while they are being counted. The count
// must answer at once, never read forever, and count exactly the bytes it was given.

#include "core/file_access.h"
#include "engine/byte_count.h"
#include "support/loop_device.h"
#include "support/odd_files.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <atomic>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

ByteHistogram NaiveCount(const QByteArray& bytes, std::int64_t length) {
    ByteHistogram counts{};
    for (std::int64_t i = 0; i < length; ++i) ++counts[static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(i)])];
    return counts;
}

QByteArray Pattern(std::int64_t size, int salt) {
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(salt);
    for (char& b : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}

TEST(CountFaults, WhatCannotBeOpenedIsRefusedAtOnce) {
    OddFiles files;
    struct Case { std::string path; const char* why; };
    const Case cases[] = {{files.Socket(), "Unix socket"},
                          {"/dev/urandom", "endless random device"},
                          {"/dev/null", "empty device"},
                          {files.BrokenLink(), "broken symlink"},
                          {files.LinkLoop(), "symlink loop"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const CountResult result = CountFile(c.path, {});
        EXPECT_EQ(result.status, ReadStatus::CantOpen);
        EXPECT_EQ(result.counts, ByteHistogram{});
        EXPECT_EQ(result.maxCount, 0);
    }
}

TEST(CountFaults, OddNamesCountLikeAnyOther) {
    OddFiles files;
    const QByteArray bytes("AAB\xFF", 4);
    const std::string names[] = {"\xC3\x28 not UTF-8 \xFF", "name with spaces", "say \"cheese\" 'now'", "-n",
                                 "--counts"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const CountResult result = CountFile(files.RawNamed(name, bytes), {});
        ASSERT_EQ(result.status, ReadStatus::Ok);
        EXPECT_EQ(result.counts[0x41], 2);
        EXPECT_EQ(result.counts[0x42], 1);
        EXPECT_EQ(result.counts[0xFF], 1);
        EXPECT_EQ(result.bytesCounted, 4);
    }
    const CountResult longPath = CountFile(files.LongPath(300, bytes), {});
    ASSERT_EQ(longPath.status, ReadStatus::Ok);
    EXPECT_EQ(longPath.counts[0x41], 2);
}

struct SeamSwap {
    explicit SeamSwap(ReadAtFn read) : saved(ReadAtSeam) { ReadAtSeam = read; }
    ~SeamSwap() { ReadAtSeam = saved; }
    const ReadAtFn saved;
};

// Another program at work on the file while it is counted: the change happens on the
// count's first read, so it is in place before any byte has been delivered.
std::string ChangedPath;
std::atomic<int> ChangeKind{0};
std::atomic<bool> Changed{false};
enum Change { GrowOnce = 1, GrowOnEveryRead, Shrink, Empty, Replace };

void Append(std::int64_t bytes) {
    const int fd = ::open(ChangedPath.c_str(), O_WRONLY | O_APPEND);
    const QByteArray more(static_cast<qsizetype>(bytes), '\x5A');
    (void)!::write(fd, more.constData(), static_cast<std::size_t>(more.size()));
    ::close(fd);
}

long long ChangingRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    const int kind = ChangeKind.load();
    if (kind == GrowOnEveryRead) {
        Append(64 << 10);  // the file grows as fast as it is read
    } else if (!Changed.exchange(true)) {
        if (kind == GrowOnce) Append(1 << 20);
        if (kind == Shrink) (void)!::truncate(ChangedPath.c_str(), 1000);
        if (kind == Empty) (void)!::truncate(ChangedPath.c_str(), 0);
        if (kind == Replace) {
            ::unlink(ChangedPath.c_str());
            const int other = ::open(ChangedPath.c_str(), O_WRONLY | O_CREAT, 0644);
            (void)!::write(other, "other", 5);
            ::close(other);
        }
    }
    return ::pread(fd, buffer, count, offset);
}

TEST(CountFaults, FileChangedWhileCountedCountsWhatWasThereToRead) {
    struct Case { Change change; std::int64_t size; std::int64_t counted; const char* why; };
    constexpr std::int64_t Large = (std::int64_t{6} << 20) + 5;  // read by two threads
    const Case cases[] = {
        {GrowOnce, 5000, 5000, "grows: the size found on opening is counted"},
        {GrowOnce, Large, Large, "grows, two threads"},
        {GrowOnEveryRead, Large, Large, "keeps growing as it is read: the count still ends"},
        {Shrink, 5000, 1000, "shrinks: the bytes still there are counted"},
        {Shrink, Large, 1000, "shrinks, two threads"},
        {Empty, Large, 0, "emptied"},
        {Replace, 5000, 5000, "deleted and replaced: the opened file is counted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        OddFiles files;
        const QByteArray bytes = Pattern(c.size, static_cast<int>(c.change));
        ChangedPath = files.Write("changing.bin", bytes);
        ChangeKind = c.change;
        Changed = false;
        const SeamSwap seam(&ChangingRead);
        const CountResult result = CountFile(ChangedPath, {});
        ASSERT_EQ(result.status, ReadStatus::Ok);
        EXPECT_EQ(result.bytesCounted, c.counted);
        EXPECT_EQ(result.counts, NaiveCount(bytes, c.counted));
    }
}

// A disk, partition or loop device is counted like a file of the device's size (its
// directory entry says 0), with two threads once it is large enough.
TEST(CountFaults, BlockDeviceCountsLikeItsBytes) {
    OddFiles files;
    const std::int64_t size = TwoThreadCountBytes + 4096;
    const QByteArray bytes = Pattern(size, 3);
    const std::string backing = files.Write("disk.img", bytes);
    const LoopDevice loop(backing);
    if (loop.Path().empty()) GTEST_SKIP() << loop.Why();
    const CountResult result = CountFile(loop.Path(), {});
    ASSERT_EQ(result.status, ReadStatus::Ok);
    EXPECT_EQ(result.bytesCounted, size);
    EXPECT_EQ(result.counts, NaiveCount(bytes, size));
}

}  // namespace
