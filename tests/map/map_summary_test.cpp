// The map's summaries: the pass into leaves and tree against the same ranges counted from
// the bytes, the shares of cut leaves adding up, and memory that stays flat.

#include "map/map_summary.h"

#include "support/odd_files.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <chrono>
#include <span>
#include <thread>
#include <unistd.h>

namespace {

std::span<const std::uint8_t> Span(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// 5 MiB and a few bytes (so the pass runs on two threads and the last unit is short):
// runs of zeros and FFh between text and random bytes, so leaves and units differ.
QByteArray MixedFile() {
    QByteArray bytes;
    std::uint32_t seed = 1;
    while (bytes.size() < (5 << 20)) {
        seed = seed * 1664525u + 1013904223u;
        const int length = 100 + static_cast<int>(seed >> 16) % 70000;
        switch ((seed >> 8) % 4) {
        case 0: bytes += QByteArray(length, '\0'); break;
        case 1: bytes += QByteArray(length, '\xFF'); break;
        case 2: bytes += QByteArray("text, some words\tand\r\n").repeated(length / 22 + 1).left(length); break;
        default: bytes += Scrambled(length, seed); break;
        }
    }
    return bytes.left((5 << 20) + 77);
}

TEST(MapSummary, TreeSumsEqualTheBytesCountedDirectly) {
    FixtureDir dir;
    const QByteArray bytes = MixedFile();
    const std::string path = dir.Write(QStringLiteral("mixed"), bytes);
    MapSummary summary;
    WorkControl control;
    ASSERT_EQ(SummariseFile(path, summary, control), StreamStatus::Ok);
    summary.Aggregate();
    ASSERT_EQ(summary.Done(), bytes.size());
    const std::int64_t leaf = summary.LeafBytes();
    const std::int64_t size = bytes.size();
    EXPECT_EQ(summary.UnitBytes(), 256);
    struct Case { std::int64_t start, end; const char* why; };
    const Case cases[] = {{0, size, "the whole file, through every level of the tree"},
                          {0, leaf, "one leaf"},
                          {leaf * 3, leaf * 4100, "across groups of 16 and 256 leaves"},
                          {leaf * 4096, leaf * 8192, "exactly one node two levels up"},
                          {size / leaf * leaf, size, "the short last leaf, its last unit short too"},
                          {leaf * 17, size, "to the end"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const RangeSummary direct = SummariseBytes(Span(bytes), 0, {c.start, c.end}, summary.UnitBytes());
        EXPECT_EQ(direct.Bytes(), c.end - c.start);
        EXPECT_EQ(summary.Sum({c.start, c.end}), direct);
    }
}

// A map of part of a file reads the leaves that hold the part and no more, and sums the part
// as the whole file's summary does: a 64 KiB range of a 64 GiB sparse file reads a few leaves.
TEST(MapSummary, ARangeReadsOnlyItsLeavesAndSumsAsTheWholeFile) {
    FixtureDir dir;
    const QByteArray bytes = MixedFile();
    const std::string path = dir.Write(QStringLiteral("mixed"), bytes);
    MapSummary whole;
    WorkControl wholeControl;
    ASSERT_EQ(SummariseFile(path, whole, wholeControl), StreamStatus::Ok);
    whole.Aggregate();
    const std::int64_t leaf = whole.LeafBytes();
    const ByteRange range{leaf * 3 + 100, leaf * 40 + 5};
    MapSummary part;
    WorkControl control;
    ASSERT_EQ(SummariseFile(path, range, part, control), StreamStatus::Ok);
    part.Aggregate();
    EXPECT_EQ(part.LeafBytes(), leaf);
    EXPECT_EQ(part.UnitBytes(), whole.UnitBytes());
    EXPECT_EQ(control.done.load(), leaf * 38);
    for (const ByteRange inside : {range, ByteRange{range.start, range.start + 1}, ByteRange{leaf * 7 + 5, leaf * 30 + 9}}) {
        SCOPED_TRACE(inside.start);
        EXPECT_EQ(part.Sum(inside), whole.Sum(inside));
    }

    OddFiles odd;
    const std::int64_t huge = std::int64_t{64} << 30;
    const std::string sparse = odd.Sparse("huge", huge, {{huge / 2 + 10, 0x41}});
    MapSummary sparseSummary;
    WorkControl sparseControl;
    ASSERT_EQ(SummariseFile(sparse, {huge / 2, huge / 2 + (64 << 10)}, sparseSummary, sparseControl), StreamStatus::Ok);
    EXPECT_EQ(sparseSummary.FileSize(), huge);
    EXPECT_LE(sparseControl.done.load(), (64 << 10) + 2 * sparseSummary.LeafBytes());
    sparseSummary.Aggregate();
    EXPECT_EQ(sparseSummary.Sum({huge / 2, huge / 2 + (64 << 10)}).Bytes(), 64 << 10);
}

TEST(MapSummary, CutLeavesAddUpAndEveryByteCountsOnce) {
    FixtureDir dir;
    const QByteArray bytes = MixedFile();
    const std::string path = dir.Write(QStringLiteral("mixed"), bytes);
    MapSummary summary;
    WorkControl control;
    ASSERT_EQ(SummariseFile(path, summary, control), StreamStatus::Ok);
    summary.Aggregate();
    const RangeSummary whole = summary.Sum({0, bytes.size()});
    // Pixel edges that fall inside leaves, of several widths.
    for (const std::int64_t step : {std::int64_t{1}, std::int64_t{97}, std::int64_t{300}, std::int64_t{4099}, std::int64_t{70001}}) {
        SCOPED_TRACE(step);
        SummaryCursor cursor(summary, 0);
        RangeSummary total;
        for (std::int64_t at = step; at - step < bytes.size(); at += step) {
            const RangeSummary part = cursor.To(std::min<std::int64_t>(at, bytes.size()));
            // Each of the five classes of a cut leaf is rounded on its own.
            EXPECT_NEAR(part.Bytes(), std::min<std::int64_t>(at, bytes.size()) - (at - step), 5);
            total += part;
        }
        EXPECT_EQ(total, whole);
    }
}

TEST(MapSummary, EntropyOfKnownUnits) {
    UnitCounter counter(256);
    const QByteArray zeros(256, '\0');
    const QByteArray all = [] {
        QByteArray b(256, '\0');
        for (int v = 0; v < 256; ++v) b[v] = static_cast<char>(v);
        return b;
    }();
    std::int64_t classes[ClassCount] = {};
    EXPECT_EQ(counter.Bits(Span(zeros), classes), 0u);
    EXPECT_EQ(classes[static_cast<int>(ByteClass::Zero)], 256);
    // 256 distinct values: 8 bits, the most there is, whatever the scale says of random.
    EXPECT_EQ(counter.Bits(Span(all)), 8u * 65536u);
    // Two values, half each: 1 bit on a unit's own scale; a short unit is put on the scale
    // of a whole one, so it reads more.
    const QByteArray two = QByteArray("AB").repeated(128);
    EXPECT_NEAR(counter.Bits(Span(two)) / 65536.0, 1.0, 1e-4);
    EXPECT_GT(counter.Bits(Span(two).first(16)), counter.Bits(Span(two)));
}

TEST(MapSummary, SizesFollowTheFile) {
    struct Case { std::int64_t size, unit, leaf; };
    const Case cases[] = {{0, 256, 256},
                          {1000, 256, 256},
                          {std::int64_t{256} << 20, 1024, 1024},
                          {std::int64_t{1} << 30, 4096, 4096},
                          {std::int64_t{64} << 30, 4096, 65536},
                          {std::int64_t{64} << 30 | 1, 4096, 131072}};
    for (const Case& c : cases) {
        EXPECT_EQ(EntropyUnitFor(c.size), c.unit) << c.size;
        EXPECT_EQ(LeafBytesFor(c.size), c.leaf) << c.size;
        EXPECT_LE(c.size / c.leaf, MaxMapLeaves) << c.size;
    }
}

std::int64_t ResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLongLong() * 1024;
    return 0;
}

// Seconds: the pass reads holes until 2 GiB are summarised (the rest of the 64 GiB would
// take minutes on a busy machine and show nothing more), then is cancelled.
TEST(MapSummarySlow, SparseFileOf64GiBMapsWithFlatMemory) {
    FixtureDir dir;
    const std::string path = dir.PathOf(QStringLiteral("sparse"));
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    const std::int64_t size = std::int64_t{64} << 30;
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ASSERT_EQ(::pwrite(fd, "end", 3, size - 3), 3);
    ::close(fd);
    const std::int64_t before = ResidentBytes();
    MapSummary summary;
    WorkControl control;
    StreamStatus status = StreamStatus::Ok;
    std::thread pass([&] { status = SummariseFile(path, summary, control); });
    while (control.done.load() < (std::int64_t{2} << 30)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::int64_t during = ResidentBytes();
    control.cancel = true;
    pass.join();
    EXPECT_EQ(status, StreamStatus::Cancelled);
    summary.Aggregate();
    EXPECT_EQ(summary.FileSize(), size);
    EXPECT_LT(summary.MemoryBytes(), std::int64_t{64} << 20);
    EXPECT_LT(during - before, std::int64_t{64} << 20);
    const std::int64_t done = summary.Readable();
    EXPECT_GE(done, std::int64_t{1} << 30);
    const RangeSummary part = summary.Sum({0, size});
    EXPECT_EQ(part.Bytes(), done);
    EXPECT_EQ(part.classes[static_cast<int>(ByteClass::Zero)], done);
}

}  // namespace
