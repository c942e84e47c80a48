/*
 * Tests the file reader behind the pattern window. A file whose size is at most the limit given to
 * the constructor is read whole into memory; a larger one stays on disk and is read a page at a
 * time into room that ReservePage sets aside. The tests follow the order the reader expects: Load,
 * then ReservePage, then Page and ByteAt, then Release. Two seams stand in for the system:
 * AllocationFailsSeam makes memory requests fail, and ReadAtSeam replaces the positional read.
 * Each test that changes a seam puts it back.
 */
#include "pattern/pattern_source.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

class PatternSourceTest : public testing::Test {
protected:
    // The path comes back in the file system's own encoding. A failed open is only an EXPECT, so
    // the test still goes on and reports its later checks.
    std::string Write(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QFile::encodeName(path).toStdString();
    }
    // Byte i holds i truncated to eight bits. In files under 256 bytes each byte's value is its
    // own offset, so every slice can be checked by index.
    static QByteArray Counting(int n) {
        QByteArray bytes(n, '\0');
        for (int i = 0; i < n; ++i) bytes[i] = static_cast<char>(i);
        return bytes;
    }
    // Widening the bytes to ints makes comparisons and failure messages show numbers rather than
    // characters.
    static std::vector<int> Values(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }
    // Any test that made allocations fail must not pass that failure on to the tests that run
    // after it.
    void TearDown() override { AllocationFailsSeam = nullptr; }
    QTemporaryDir dir;
};

TEST_F(PatternSourceTest, SmallFileIsReadWholeLargeFileAPageAtATime) {
    struct Case { std::int64_t limit; bool whole; const char* why; };
    // A 20-byte file with limit 20 is still read whole, so the limit is inclusive. Limit 19
    // switches to paged reading, yet both modes must answer every call below the same way.
    const Case cases[] = {{100, true, "under the limit"}, {20, true, "exactly the limit"}, {19, false, "over it"}};
    const std::string path = Write("twenty", Counting(20));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PatternSource source(c.limit);
        ASSERT_EQ(source.Load(path), LoadStatus::Ok);
        EXPECT_TRUE(source.Loaded());
        EXPECT_EQ(source.WholeInMemory(), c.whole);
        EXPECT_EQ(source.Size(), 20);
        ASSERT_TRUE(source.ReservePage(8));
        EXPECT_EQ(Values(source.Page(5, 8)), (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12}));
        // The request covers 16 to 23, but the file stops at 20, so only 4 bytes come back.
        EXPECT_EQ(Values(source.Page(16, 8)), (std::vector<int>{16, 17, 18, 19})) << "the file ends first";
        EXPECT_TRUE(source.Page(20, 8).empty()) << "a page at the end of the file";
        EXPECT_EQ(source.ByteAt(17), std::optional<std::uint8_t>(17)) << "inside the page";
        // Offset 2 lies before the last page read, yet it is still answered.
        EXPECT_EQ(source.ByteAt(2), std::optional<std::uint8_t>(2)) << "outside the page";
        EXPECT_EQ(source.ByteAt(20), std::nullopt);
        EXPECT_EQ(source.ByteAt(-1), std::nullopt);
        // After Release nothing is loaded: ByteAt is nullopt and Page is empty, as if Load had
        // never run.
        source.Release();
        EXPECT_FALSE(source.Loaded());
        EXPECT_EQ(source.ByteAt(2), std::nullopt);
        EXPECT_TRUE(source.Page(0, 8).empty());
    }
}

TEST_F(PatternSourceTest, LargeFilePageNeverExceedsTheReservedRoom) {
    PatternSource source(4);
    ASSERT_EQ(source.Load(Write("ten", Counting(10))), LoadStatus::Ok);
    ASSERT_TRUE(source.ReservePage(3));
    // Ten bytes are asked for, but the page is capped at the 3 reserved bytes.
    EXPECT_EQ(Values(source.Page(0, 10)), (std::vector<int>{0, 1, 2}));
}

TEST_F(PatternSourceTest, FailuresLeaveNothingLoaded) {
    PatternSource source(100);
    EXPECT_EQ(source.Load(dir.filePath(QStringLiteral("missing")).toStdString()), LoadStatus::CantOpen);
    EXPECT_FALSE(source.Loaded());
    EXPECT_EQ(source.Load(QFile::encodeName(dir.path()).toStdString()), LoadStatus::CantOpen) << "a folder";
    EXPECT_EQ(source.Load(""), LoadStatus::CantOpen);

    const std::string path = Write("five", Counting(5));
    // Every allocation fails here. With limit 100 the 5-byte file would be read whole, so Load
    // reports NoMemory and leaves nothing loaded.
    AllocationFailsSeam = [](std::size_t) { return true; };
    EXPECT_EQ(source.Load(path), LoadStatus::NoMemory);
    EXPECT_FALSE(source.Loaded());

    // With limit 2 the same file is paged. Opening it allocates nothing, but reserving a 5-byte
    // page does allocate, and that fails.
    PatternSource large(2);
    ASSERT_EQ(large.Load(path), LoadStatus::Ok) << "a large file needs no memory to open";
    EXPECT_FALSE(large.ReservePage(5));
}

TEST_F(PatternSourceTest, EmptyFileLoads) {
    PatternSource source;
    ASSERT_EQ(source.Load(Write("empty", QByteArray())), LoadStatus::Ok);
    EXPECT_EQ(source.Size(), 0);
    EXPECT_TRUE(source.Page(0, 10).empty());
    EXPECT_EQ(source.ByteAt(0), std::nullopt);
}

TEST_F(PatternSourceTest, ShrunkFileShowsOnlyTheBytesDelivered) {
    const std::string path = Write("shrinks", Counting(10));
    PatternSource large(4);
    ASSERT_EQ(large.Load(path), LoadStatus::Ok);
    ASSERT_TRUE(large.ReservePage(10));
    // The file is cut to 6 bytes after Load has measured it as 10.
    QFile::resize(QString::fromStdString(path), 6);
    EXPECT_EQ(Values(large.Page(0, 10)), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Page(0, 10) fell short of the 10 measured bytes. Page(2, 4) only reaches offset 6, which the
    // file still holds, so the flag clears.
    EXPECT_TRUE(large.PageCameBackShort()) << "ten bytes were measured";
    EXPECT_EQ(Values(large.Page(2, 4)), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_FALSE(large.PageCameBackShort()) << "a page the file still holds whole";
    EXPECT_EQ(large.ByteAt(5), std::optional<std::uint8_t>(5));
    EXPECT_EQ(large.ByteAt(7), std::nullopt) << "past the bytes delivered";
}

// A read that stops short while the whole file is read: only the bytes delivered count.
long long ShortRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    // Delivers at most the first 3 bytes of any file. A read of 10 at offset 0 returns 3; any read
    // from offset 3 on returns 0, as at end of file.
    if (offset >= 3) return 0;
    return ::pread(fd, buffer, std::min<std::size_t>(count, 3 - static_cast<std::size_t>(offset)), offset);
}

TEST_F(PatternSourceTest, WholeReadThatStopsShortKeepsOnlyWhatArrived) {
    const std::string path = Write("short", Counting(10));
    PatternSource source;
    // The real read is put back right after Load, before any ASSERT, so a failing check cannot
    // leave the seam swapped.
    const ReadAtFn systemRead = ReadAtSeam;
    ReadAtSeam = ShortRead;
    const LoadStatus status = source.Load(path);
    ReadAtSeam = systemRead;
    ASSERT_EQ(status, LoadStatus::Ok);
    // A whole read that stops early takes the bytes that arrived as the file's size.
    EXPECT_EQ(source.Size(), 3);
    EXPECT_EQ(Values(source.Page(0, 10)), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(source.PageCameBackShort()) << "read whole, the file is what arrived";
    EXPECT_EQ(source.ByteAt(3), std::nullopt);
}

}  // namespace
