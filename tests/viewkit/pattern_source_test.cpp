/*
 * Checks PatternSource. Load only opens and measures the file, and ReadPage reads one page into
 * Page(). ByteAt answers any offset within the bytes known to exist. Earlier pages are kept up to
 * the cacheBytes given to the constructor. The seams ReadAtSeam and AllocationFailsSeam let tests
 * count reads, cut them short or make allocation fail. A shrunk file or a short read sets the size
 * to what was actually delivered, and block devices page like files of their size.
 */
#include "viewkit/pattern_source.h"
#include "support/loop_device.h"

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
    std::string Write(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QFile::encodeName(path).toStdString();
    }
    static QByteArray Counting(int n) {
        QByteArray bytes(n, '\0');
        for (int i = 0; i < n; ++i) bytes[i] = static_cast<char>(i);
        return bytes;
    }
    static std::vector<int> Values(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }
    // Resetting the seam here stops a test that fails midway from leaving allocation failing for
    // the tests after it.
    void TearDown() override { AllocationFailsSeam = nullptr; }
    QTemporaryDir dir;
};

TEST_F(PatternSourceTest, OpeningReadsNothingAndEachPageReadsOnlyItsBytes) {
    const std::string path = Write("twenty", Counting(20));
    PatternSource source;
    ASSERT_EQ(source.Load(path), LoadStatus::Ok);
    EXPECT_TRUE(source.Loaded());
    EXPECT_EQ(source.Size(), 20);
    EXPECT_TRUE(source.Page().empty()) << "nothing is read before a page is asked for";
    struct Case { std::int64_t offset, count; std::vector<int> bytes; const char* why; };
    // The cases run in order. The last two ask again for the page at 5 read by the first: fewer
    // cells return its start, and more cells read it again.
    const Case cases[] = {{5, 8, {5, 6, 7, 8, 9, 10, 11, 12}, "inside the file"},
                          {16, 8, {16, 17, 18, 19}, "the file ends first"},
                          {20, 8, {}, "a page at the end of the file"},
                          {0, 0, {}, "no cells"},
                          {-3, 8, {}, "before the file"},
                          {5, 4, {5, 6, 7, 8}, "a kept page asked for with fewer cells"},
                          {5, 10, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, "and with more: read again"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_EQ(source.ReadPage(c.offset, c.count), PageStatus::Ok);
        EXPECT_EQ(Values(source.Page()), c.bytes);
    }
    ASSERT_EQ(source.ReadPage(16, 8), PageStatus::Ok);
    EXPECT_EQ(source.ByteAt(17), std::optional<std::uint8_t>(17)) << "inside the page";
    EXPECT_EQ(source.ByteAt(2), std::optional<std::uint8_t>(2)) << "outside the page";
    EXPECT_EQ(source.ByteAt(20), std::nullopt);
    EXPECT_EQ(source.ByteAt(-1), std::nullopt);
    source.Release();
    EXPECT_FALSE(source.Loaded());
    EXPECT_EQ(source.ByteAt(2), std::nullopt);
    // With nothing loaded, a page read still succeeds and is empty.
    EXPECT_EQ(source.ReadPage(0, 8), PageStatus::Ok);
    EXPECT_TRUE(source.Page().empty());
}

// Pages read once come from memory when paged back to, within the cache's size; whatever
// the size, even none at all, every page holds its own bytes.
int Reads = 0;
// Counts each call that reaches the seam, so the cases can tell pages read from the file from
// pages served from memory.
long long CountingReads(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    ++Reads;
    return ::pread(fd, buffer, count, offset);
}

TEST_F(PatternSourceTest, KeptPagesStayWithinTheCacheAndAreRightAtAnySize) {
    const std::string path = Write("thousand", Counting(1000));
    struct Case { std::int64_t cacheBytes; int reads; const char* why; };
    // Pages of 100 bytes at 0, 100, 200, 300, then back to 200, 100, 0 and forward to 300.
    const Case cases[] = {{1000, 4, "every page kept: paging back reads nothing"},
                          {200, 6, "two pages kept besides the one drawn"},
                          {0, 8, "none kept"},
                          {150, 7, "room for one and a half"}};
    // Without a cache, all eight pages are read; with the whole file kept, only the first four
    // visits read.
    const std::int64_t starts[] = {0, 100, 200, 300, 200, 100, 0, 300};
    // The real read is saved here so it can be restored after each case.
    const ReadAtFn systemRead = ReadAtSeam;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PatternSource source(c.cacheBytes);
        ASSERT_EQ(source.Load(path), LoadStatus::Ok);
        Reads = 0;
        ReadAtSeam = CountingReads;
        for (const std::int64_t start : starts) {
            ASSERT_EQ(source.ReadPage(start, 100), PageStatus::Ok);
            const auto page = source.Page();
            ASSERT_EQ(page.size(), 100u);
            for (std::size_t i = 0; i < page.size(); ++i) ASSERT_EQ(page[i], static_cast<std::uint8_t>(start + i));
            // Kept pages must never exceed the cache size, whatever the order of visits.
            EXPECT_LE(source.KeptBytes(), c.cacheBytes);
        }
        ReadAtSeam = systemRead;
        EXPECT_EQ(Reads, c.reads);
    }
}

TEST_F(PatternSourceTest, FailuresLeaveNothingLoaded) {
    PatternSource source;
    // A missing path, a folder and an empty path are all CantOpen, with nothing loaded.
    EXPECT_EQ(source.Load(dir.filePath(QStringLiteral("missing")).toStdString()), LoadStatus::CantOpen);
    EXPECT_FALSE(source.Loaded());
    EXPECT_EQ(source.Load(QFile::encodeName(dir.path()).toStdString()), LoadStatus::CantOpen) << "a folder";
    EXPECT_EQ(source.Load(""), LoadStatus::CantOpen);

    const std::string path = Write("five", Counting(5));
    // Making every allocation fail shows that Load allocates nothing. The page read reports
    // NoMemory and shows nothing, and the same page reads normally once allocation works again.
    AllocationFailsSeam = [](std::size_t) { return true; };
    ASSERT_EQ(source.Load(path), LoadStatus::Ok) << "opening needs no memory";
    EXPECT_EQ(source.ReadPage(0, 5), PageStatus::NoMemory);
    EXPECT_TRUE(source.Page().empty());
    AllocationFailsSeam = nullptr;
    ASSERT_EQ(source.ReadPage(0, 5), PageStatus::Ok);
    EXPECT_EQ(Values(source.Page()), (std::vector<int>{0, 1, 2, 3, 4}));
}

// Short of memory, the kept pages are given up for the page to draw.
TEST_F(PatternSourceTest, KeptPagesMakeRoomForThePageToDraw) {
    PatternSource source(1000);
    ASSERT_EQ(source.Load(Write("hundred", Counting(100))), LoadStatus::Ok);
    // After three 10-byte pages, the two earlier ones are kept: 20 bytes, with the drawn page not
    // counted.
    for (const std::int64_t start : {0, 10, 20}) ASSERT_EQ(source.ReadPage(start, 10), PageStatus::Ok);
    EXPECT_EQ(source.KeptBytes(), 20);
    static int failures = 0;
    failures = 0;
    // The counter is static so the lambda can use it without a capture. Only the first allocation
    // fails, and the source recovers by giving up its kept pages, so KeptBytes drops to 0.
    AllocationFailsSeam = [](std::size_t) { return failures++ == 0; };  // only the first try fails
    ASSERT_EQ(source.ReadPage(30, 10), PageStatus::Ok);
    AllocationFailsSeam = nullptr;
    EXPECT_EQ(Values(source.Page()), (std::vector<int>{30, 31, 32, 33, 34, 35, 36, 37, 38, 39}));
    EXPECT_EQ(source.KeptBytes(), 0);
}

TEST_F(PatternSourceTest, EmptyFileLoads) {
    PatternSource source;
    ASSERT_EQ(source.Load(Write("empty", QByteArray())), LoadStatus::Ok);
    EXPECT_EQ(source.Size(), 0);
    EXPECT_EQ(source.ReadPage(0, 10), PageStatus::Ok);
    EXPECT_TRUE(source.Page().empty());
    EXPECT_EQ(source.ByteAt(0), std::nullopt);
}

// A file that shrank is as long as what could be read; a page that now starts past its
// end is not the file.
TEST_F(PatternSourceTest, ShrunkFileIsAsLongAsWhatCouldBeRead) {
    const std::string path = Write("shrinks", Counting(10));
    PatternSource source(100);
    ASSERT_EQ(source.Load(path), LoadStatus::Ok);
    // The file is cut from 10 bytes to 6 after the page at 6..9 was kept. The next read delivers
    // only 0..5, and both Size and ByteAt follow what was delivered, not the kept page.
    ASSERT_EQ(source.ReadPage(6, 4), PageStatus::Ok);  // kept: it must not outlive the shrink
    QFile::resize(QString::fromStdString(path), 6);
    ASSERT_EQ(source.ReadPage(0, 8), PageStatus::Ok);
    EXPECT_EQ(Values(source.Page()), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(source.Size(), 6);
    EXPECT_EQ(source.ByteAt(5), std::optional<std::uint8_t>(5));
    EXPECT_EQ(source.ByteAt(7), std::nullopt) << "past the bytes delivered, though a kept page held it";
    // A page that starts exactly at the known end is an empty success.
    EXPECT_EQ(source.ReadPage(6, 4), PageStatus::Ok) << "the new end";
    EXPECT_TRUE(source.Page().empty());

    QFile::resize(QString::fromStdString(path), 2);
    // The file is now 2 bytes, and a page at 4 lies inside the size last known (6) but finds
    // nothing there, so it is Unreadable.
    EXPECT_EQ(source.ReadPage(4, 2), PageStatus::Unreadable) << "starts past the end it has now";
    EXPECT_TRUE(source.Page().empty());
}

// A read that stops short of what the file measured: only the bytes delivered count.
long long ShortRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    // Reads behave as if the file ended at byte 3: at or past it they return 0, and before it they
    // are cut at 3.
    if (offset >= 3) return 0;
    return ::pread(fd, buffer, std::min<std::size_t>(count, 3 - static_cast<std::size_t>(offset)), offset);
}

TEST_F(PatternSourceTest, ReadThatStopsShortKeepsOnlyWhatArrived) {
    const std::string path = Write("short", Counting(10));
    PatternSource source;
    ASSERT_EQ(source.Load(path), LoadStatus::Ok);
    const ReadAtFn systemRead = ReadAtSeam;
    ReadAtSeam = ShortRead;
    const PageStatus status = source.ReadPage(0, 10);
    ReadAtSeam = systemRead;
    ASSERT_EQ(status, PageStatus::Ok);
    EXPECT_EQ(source.Size(), 3);
    EXPECT_EQ(Values(source.Page()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(source.ByteAt(3), std::nullopt);
}

// A disk, partition or loop device pages like a file of the device's size.
TEST_F(PatternSourceTest, BlockDevicePagesLikeItsBytes) {
    // 4096 bytes makes eight 512-byte sectors.
    const std::string backing = Write("disk.img", Counting(4096));  // eight sectors
    const LoopDevice loop(backing);
    // The test is skipped where no loop device can be attached, with the reason LoopDevice gives.
    if (loop.Path().empty()) GTEST_SKIP() << loop.Why();
    PatternSource source;
    ASSERT_EQ(source.Load(loop.Path()), LoadStatus::Ok);
    EXPECT_EQ(source.Size(), 4096);
    // A page at 4090 of a 4096-byte device gets six bytes, and 4090..4095 mod 256 are 250..255.
    ASSERT_EQ(source.ReadPage(4090, 100), PageStatus::Ok);
    EXPECT_EQ(Values(source.Page()), (std::vector<int>{250, 251, 252, 253, 254, 255}));
}

}  // namespace
