/*
 * Checks the entropy profiler against an independent reference: ProfileBytes on a buffer is
 * compared block by block with ComputeByteStats over the same bytes, and ProfileFile, which reads
 * a file in chunks, must deliver those same blocks on the caller's thread, including at the sizes
 * the case names mark as read by two threads. Replacement functions installed through ReadAtSeam
 * and AllocationFailsSeam simulate read errors, a file that shrinks while it is read, and a buffer
 * that cannot be allocated; the globals below steer them, since a seam takes a plain function
 * pointer. Further tests cover the default block size, cancellation, the start callback, the
 * entropy of random blocks, and the hysteresis of EdgeFinder.
 */
#include "engine/entropy_profile.h"

#include "core/byte_stats.h"
#include "core/file_access.h"
#include "engine/byte_count.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Sizes written as multiples of Chunk put block edges on, or across, the seams between the
// profiler's reads.
constexpr std::int64_t Chunk = CountChunkBytes;
constexpr std::int64_t KiB = 1024;

using Bytes = std::vector<std::uint8_t>;

// Pseudo-random bytes from a fixed seed, so the same data and the same expected entropies come
// back on every run; only the low 8 bits of each draw are kept.
Bytes RandomBytes(std::int64_t size, unsigned seed) {
    Bytes bytes(static_cast<std::size_t>(size));
    std::mt19937 random(seed);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// Real English prose, repeated to the length asked for.
Bytes Prose(std::int64_t size) {
    QFile file(QStringLiteral(QUARVEL_FIXTURES "/prose.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    Bytes bytes(static_cast<std::size_t>(size));
    // The text repeats with i modulo its length, so a 10-byte text fills 25 bytes as two whole
    // copies and five bytes more.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(text[static_cast<qsizetype>(i % text.size())]);
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The reference entropy: a full 256-entry histogram handed to ComputeByteStats, independent of the
// profiler's own block code.
double StatsEntropy(std::span<const std::uint8_t> bytes) {
    ByteHistogram counts{};
    for (const std::uint8_t b : bytes) ++counts[b];
    return ComputeByteStats(counts).entropy;
}

std::string WriteFile(FixtureDir& dir, const Bytes& bytes, const char* name = "profiled.bin") {
    return dir.Write(QString::fromLatin1(name),
                     QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

// The result of one ProfileFile call, with otherThread set if any block callback ran on a thread
// other than the caller's.
struct Profiled {
    ProfileResult result;
    std::vector<BlockEntropy> blocks;
    bool otherThread = false;
};

// Records each block in order, notes the thread it arrived on, then passes it to the optional
// extra hook, which tests use to cancel mid-run; out is captured by reference and outlives the
// call because ProfileFile returns before out is returned.
Profiled Profile(const std::string& path, std::int64_t blockSize, const std::atomic<bool>* cancel = nullptr,
                 const std::function<void(const BlockEntropy&)>& also = {}) {
    Profiled out;
    const std::thread::id caller = std::this_thread::get_id();
    out.result = ProfileFile(path, blockSize, [&](const BlockEntropy& block) {
        out.blocks.push_back(block);
        if (std::this_thread::get_id() != caller) out.otherThread = true;
        if (also) also(block);
    }, cancel);
    return out;
}

// Offsets and sizes must match exactly, entropies within 1e-12, since both sides count the same
// bytes.
void ExpectSameBlocks(const std::vector<BlockEntropy>& got, const std::vector<BlockEntropy>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].offset, expected[i].offset);
        EXPECT_EQ(got[i].size, expected[i].size);
        EXPECT_NEAR(got[i].entropy, expected[i].entropy, 1e-12);
    }
}

// Expected values are Shannon entropies in bits: three to one gives -(0.75·log2 0.75 + 0.25·log2
// 0.25) ≈ 0.8113, and 256 equal values give 8; counts up to 5e9 per value check totals beyond 32
// bits.
TEST(EntropyOfCounts, CraftedHistogramsMatchTheStatistics) {
    struct Case { std::vector<std::pair<int, std::int64_t>> counts; double expected; const char* why; };
    std::vector<std::pair<int, std::int64_t>> everyValue, everyValueBeyondTable;
    for (int v = 0; v < 256; ++v) everyValue.push_back({v, 3});
    for (int v = 0; v < 256; ++v) everyValueBeyondTable.push_back({v, 1'000'003});
    const Case cases[] = {
        {{}, 0.0, "no bytes"},
        {{{0x41, 4096}}, 0.0, "one repeated value"},
        {{{0x00, 7}, {0xFF, 7}}, 1.0, "two values equally often"},
        {{{1, 5}, {2, 5}, {3, 5}, {4, 5}}, 2.0, "four values equally often"},
        {everyValue, 8.0, "each of 256 values equally often"},
        {everyValueBeyondTable, 8.0, "counts far beyond the table"},
        {{{0, 3}, {1, 1}}, 0.8112781244591328, "three to one"},
        {{{0, 5'000'000'000}, {1, 5'000'000'000}}, 1.0, "counts beyond 32 bits"},
        {{{0, 4095}, {1, 4097}}, 0.999999957004, "either side of the table's end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ByteHistogram counts{};
        std::int64_t total = 0;
        // The comma operator fills the histogram and sums the total in one statement; the total is
        // passed to EntropyOfCounts separately rather than recomputed from the counts.
        for (const auto& [value, count] : c.counts) counts[value] = count, total += count;
        const double entropy = EntropyOfCounts(counts, total);
        EXPECT_NEAR(entropy, c.expected, 1e-9);
        EXPECT_NEAR(entropy, ComputeByteStats(counts).entropy, 1e-9);
        EXPECT_GE(entropy, 0.0);
    }
}

// The default keeps the block count at or below 2048 with a power-of-two size of at least 1024:
// 2048 KiB gives 1024, one byte more gives 2048; 1 GiB / 2048 is 512 KiB; 5 GiB / 2048 is 2.5 MiB,
// rounded up to 4096 KiB; huge files stop at MaxEntropyBlock.
TEST(DefaultEntropyBlock, PowerOfTwoForAtMost2048Blocks) {
    struct Case { std::int64_t fileSize, expected; };
    const Case cases[] = {{0, 1024}, {1, 1024}, {2048 * KiB, 1024}, {2048 * KiB + 1, 2048},
                          {std::int64_t{1} << 30, 512 * KiB}, {(std::int64_t{1} << 30) + 1, 1024 * KiB},
                          {std::int64_t{5} << 30, 4096 * KiB}, {std::int64_t{1} << 41, std::int64_t{1} << 30},
                          {std::int64_t{1} << 50, MaxEntropyBlock}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileSize);
        EXPECT_EQ(DefaultEntropyBlock(c.fileSize), c.expected);
    }
}

TEST(ProfileBytes, BlocksAndTheirEntropies) {
    // 1000 zeros, 3000 random bytes and 500 copies of one value, so neighbouring blocks differ in
    // entropy.
    const Bytes data = Concat({Bytes(1000, 0x00), RandomBytes(3000, 1), Bytes(500, 0x7A)});
    struct Case { std::int64_t size, blockSize; std::size_t blocks; std::int64_t lastSize; const char* why; };
    // 4500 bytes in blocks of 1000 give four full blocks and a 500-byte fifth; 17 bytes in blocks
    // of 16 leave a 1-byte last block; no bytes give no block.
    const Case cases[] = {{0, 256, 0, 0, "no bytes, no block"},
                          {4500, 1000, 5, 500, "last block shorter"},
                          {4500, 4500, 1, 4500, "one exact block"},
                          {4500, 1 << 20, 1, 4500, "block larger than the data"},
                          {17, 16, 2, 1, "smallest block, one byte over"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::span<const std::uint8_t> bytes(data.data(), static_cast<std::size_t>(c.size));
        const auto blocks = ProfileBytes(bytes, c.blockSize);
        ASSERT_EQ(blocks.size(), c.blocks);
        if (blocks.empty()) continue;
        EXPECT_EQ(blocks.back().size, c.lastSize);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            // Blocks are contiguous from offset 0, each starting a whole block size after the one
            // before.
            EXPECT_EQ(blocks[i].offset, static_cast<std::int64_t>(i) * c.blockSize);
            EXPECT_NEAR(blocks[i].entropy,
                        StatsEntropy(bytes.subspan(static_cast<std::size_t>(blocks[i].offset),
                                                   static_cast<std::size_t>(blocks[i].size))), 1e-9);
        }
    }
    // The values 0 to 255 twice: the second block of 256 holds each value once, which is 8 bits,
    // and 1,2,1,2 in a block larger than the data is one 4-byte block of two equal values, which
    // is 1 bit.
    Bytes everyValue(512);
    for (std::size_t i = 0; i < everyValue.size(); ++i) everyValue[i] = static_cast<std::uint8_t>(i);
    EXPECT_NEAR(ProfileBytes(everyValue, 256)[1].entropy, 8.0, 1e-12);
    EXPECT_NEAR(ProfileBytes(Bytes{1, 2, 1, 2}, 16)[0].entropy, 1.0, 1e-12);
}

// Sizes sit on chunk edges and at or above TwoThreadCountBytes; whatever the reading path, the
// file must give exactly the blocks ProfileBytes gives for the same bytes.
TEST(ProfileFile, MatchesTheBlocksOfTheBytesAcrossChunksAndThreads) {
    struct Case { std::int64_t size, blockSize; const char* why; };
    const Case cases[] = {
        {0, 1024, "empty file: no block"},
        {1000, 4096, "block larger than the file"},
        {3 * Chunk + 17, 1000, "blocks straddle chunk edges"},
        {3 * Chunk + 17, Chunk + 3, "blocks larger than a chunk, not aligned"},
        {2 * Chunk, 16, "smallest block"},
        {TwoThreadCountBytes + 12345, 1000, "two threads, straddling blocks"},
        {TwoThreadCountBytes + 12345, 0, "two threads, default block"},
        {3 * TwoThreadCountBytes + 5, 2 * Chunk + 1000, "two threads, blocks over two chunks"},
    };
    FixtureDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Zeros, random and text, so that neighbouring blocks differ.
        const Bytes data = Concat({Bytes(static_cast<std::size_t>(c.size / 3), 0),
                                   RandomBytes(c.size / 3, 5), Prose(c.size - 2 * (c.size / 3))});
        const Profiled profiled = Profile(WriteFile(dir, data), c.blockSize);
        EXPECT_EQ(profiled.result.status, ProfileStatus::Ok);
        EXPECT_EQ(profiled.result.fileSize, c.size);
        EXPECT_EQ(profiled.result.bytesRead, c.size);
        // Block callbacks must run on the calling thread even when the read is split between
        // threads.
        EXPECT_FALSE(profiled.otherThread);
        // A block size of 0 asks for the default, so the reference profile uses
        // DefaultEntropyBlock of the same size.
        const std::int64_t blockSize = c.blockSize > 0 ? c.blockSize : DefaultEntropyBlock(c.size);
        ExpectSameBlocks(profiled.blocks, ProfileBytes(data, blockSize));
        // A second check against the histogram reference, with a looser tolerance of 1e-6.
        for (const BlockEntropy& block : profiled.blocks)
            ASSERT_NEAR(block.entropy, StatsEntropy(std::span(data).subspan(static_cast<std::size_t>(block.offset),
                                                                            static_cast<std::size_t>(block.size))), 1e-6);
    }
}

// 5 GiB of holes and 1000 written bytes: the default block is 4 MiB, giving 1280 blocks of zeros
// and a 1000-byte last block at 5 GiB, which is 5,368,709,120, an offset beyond 32 bits.
TEST(ProfileFile, SparseFileBeyondFourGiBHasItsLastBlockWhereItBelongs) {
    constexpr std::int64_t Holes = std::int64_t{5} << 30;  // zero bytes that cost no disk
    // tmpfs reads a hole from the shared zero page; ext4 fills page-cache pages, far slower.
    QTemporaryDir shm(QStringLiteral("/dev/shm/quarvel-entropy-XXXXXX"));
    QTemporaryDir fallback;
    // Falls back to the default temporary folder when the one under /dev/shm cannot be made.
    const QString folder = shm.isValid() ? shm.path() : fallback.path();
    const std::string path = QFile::encodeName(folder + QStringLiteral("/sparse.bin")).toStdString();
    const Bytes tail = RandomBytes(1000, 8);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Writing 1000 bytes at offset Holes extends the file and leaves everything before them as a
    // hole.
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), Holes), 1000);
    ::close(fd);
    const Profiled profiled = Profile(path, 0);
    ASSERT_EQ(profiled.result.status, ProfileStatus::Ok);
    EXPECT_EQ(profiled.result.bytesRead, Holes + 1000);
    const std::int64_t block = DefaultEntropyBlock(Holes + 1000);
    EXPECT_EQ(block, 4 << 20);
    ASSERT_EQ(profiled.blocks.size(), static_cast<std::size_t>(Holes / block + 1));
    for (std::size_t i = 0; i + 1 < profiled.blocks.size(); ++i) {
        ASSERT_EQ(profiled.blocks[i].offset, static_cast<std::int64_t>(i) * block);
        ASSERT_EQ(profiled.blocks[i].entropy, 0.0);
    }
    EXPECT_EQ(profiled.blocks.back().offset, 5'368'709'120);
    EXPECT_EQ(profiled.blocks.back().size, 1000);
    EXPECT_NEAR(profiled.blocks.back().entropy, StatsEntropy(tail), 1e-9);
}

// A missing file, an empty name within the folder and a FIFO all give CantOpen and no blocks.
TEST(ProfileFile, RefusesWhatCannotBeCounted) {
    FixtureDir dir;
    const std::string fifo = dir.PathOf(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir.PathOf(QStringLiteral("missing")), dir.PathOf(QString()), fifo}) {
        SCOPED_TRACE(path);
        const Profiled profiled = Profile(path, 0);
        EXPECT_EQ(profiled.result.status, ProfileStatus::CantOpen);
        EXPECT_TRUE(profiled.blocks.empty());
    }
}

// Installs a read function for the lifetime of the object and restores the saved one in the
// destructor, even when an ASSERT leaves the test early.
struct SeamSwap {
    explicit SeamSwap(ReadAtFn read) : saved(ReadAtSeam) { ReadAtSeam = read; }
    ~SeamSwap() { ReadAtSeam = saved; }
    const ReadAtFn saved;
};

// Globals, because the seams take plain function pointers that cannot carry captured state; each
// test sets them before installing its seam.
std::int64_t FailFrom = 0;
std::string ShrinkPath;
std::int64_t ShrinkTo = 0;
std::atomic<bool> Shrunk{false};

// Any read whose range reaches past FailFrom fails with EIO, and reads wholly before it go
// through, so with FailFrom 0 every non-empty read fails.
long long FailingRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    if (offset + static_cast<std::int64_t>(count) > FailFrom) {
        errno = EIO;
        return -1;
    }
    return ::pread(fd, buffer, count, offset);
}

// The first read truncates the file to ShrinkTo before reading, so that read and all later ones
// see the shorter file; exchange makes the truncation happen once even with two reading threads,
// and "(void)!" discards its result.
long long ShrinkingRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    if (!Shrunk.exchange(true)) (void)!::truncate(ShrinkPath.c_str(), ShrinkTo);
    return ::pread(fd, buffer, count, offset);
}

// Reports every allocation as failing.
bool AllocationFails(std::size_t) { return true; }

// Here the seam is restored by hand straight after the call, before any assertion can leave the
// test.
TEST(ProfileFile, BufferThatCannotBeHadGivesNoMemoryAndNoBlocks) {
    FixtureDir dir;
    const std::string path = WriteFile(dir, RandomBytes(TwoThreadCountBytes + 5, 2));
    const AllocationFailsFn saved = AllocationFailsSeam;
    AllocationFailsSeam = &AllocationFails;
    const Profiled profiled = Profile(path, 0);
    AllocationFailsSeam = saved;
    EXPECT_EQ(profiled.result.status, ProfileStatus::NoMemory);
    EXPECT_EQ(profiled.result.bytesRead, 0);
    EXPECT_TRUE(profiled.blocks.empty());
}

// A failed read gives ReadFailed; the blocks delivered before it must be a prefix of the full
// profile and must end at or before the failing offset.
TEST(ProfileFile, ReadErrorKeepsOnlyTheBlocksBeforeIt) {
    struct Case { std::int64_t size, failFrom; const char* why; };
    const Case cases[] = {{3 * Chunk, Chunk + 100, "one thread, second chunk fails"},
                          {TwoThreadCountBytes + Chunk, 5 * Chunk + 7, "two threads"},
                          {5000, 0, "the first read fails"}};
    FixtureDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Bytes data = RandomBytes(c.size, 9);
        const std::string path = WriteFile(dir, data);
        FailFrom = c.failFrom;
        const SeamSwap seam(&FailingRead);
        const Profiled profiled = Profile(path, 4096);
        EXPECT_EQ(profiled.result.status, ProfileStatus::ReadFailed);
        const std::vector<BlockEntropy> all = ProfileBytes(data, 4096);
        ASSERT_LE(profiled.blocks.size(), all.size());
        ExpectSameBlocks(profiled.blocks, std::vector(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(profiled.blocks.size())));
        if (!profiled.blocks.empty()) {
            EXPECT_LE(profiled.blocks.back().offset + profiled.blocks.back().size, c.failFrom);
        }
    }
}

// The file is cut after it has been opened: status stays Ok and fileSize is the size at the start,
// but bytesRead is the new length, and the blocks are those of the first ShrinkTo bytes, with a
// shorter last block where the cut falls inside one.
TEST(ProfileFile, FileThatShrinksGivesTheBlocksOfTheBytesDelivered) {
    struct Case { std::int64_t size, shrinkTo, blockSize; const char* why; };
    const Case cases[] = {{3 * Chunk, Chunk + 1000, 4096, "one thread, the last block shorter"},
                          {TwoThreadCountBytes + Chunk, 3 * Chunk, 4096, "two threads, at a chunk edge"},
                          {TwoThreadCountBytes + Chunk, 2 * Chunk + 5, 1 << 20, "inside a block larger than a chunk"},
                          {5000, 0, 1024, "emptied"}};
    FixtureDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Bytes data = Concat({RandomBytes(c.size / 2, 3), Prose(c.size - c.size / 2)});
        ShrinkPath = WriteFile(dir, data);
        ShrinkTo = c.shrinkTo;
        // Reset for each case so that the new file is truncated too.
        Shrunk = false;
        const SeamSwap seam(&ShrinkingRead);
        const Profiled profiled = Profile(ShrinkPath, c.blockSize);
        EXPECT_EQ(profiled.result.status, ProfileStatus::Ok);
        EXPECT_EQ(profiled.result.fileSize, c.size);
        EXPECT_EQ(profiled.result.bytesRead, c.shrinkTo);
        ExpectSameBlocks(profiled.blocks,
                         ProfileBytes(std::span(data).first(static_cast<std::size_t>(c.shrinkTo)), c.blockSize));
    }
}

TEST(ProfileFile, CancelStopsWithinAChunk) {
    FixtureDir dir;
    const Bytes data = RandomBytes(TwoThreadCountBytes + 3 * Chunk, 4);
    const std::string path = WriteFile(dir, data);
    const std::vector<BlockEntropy> all = ProfileBytes(data, 1024);

    // With cancel already set, the profile stops before delivering any block.
    std::atomic<bool> cancel{true};
    const Profiled before = Profile(path, 1024, &cancel);
    EXPECT_EQ(before.result.status, ProfileStatus::Cancelled);
    EXPECT_TRUE(before.blocks.empty());

    // Set by the caller as the first block arrives: at most what the chunks already read hold.
    cancel = false;
    const Profiled during = Profile(path, 1024, &cancel, [&](const BlockEntropy&) { cancel = true; });
    EXPECT_EQ(during.result.status, ProfileStatus::Cancelled);
    EXPECT_GE(during.blocks.size(), 1u);
    // Chunk / 1024 is the number of 1024-byte blocks in one chunk, the most that may arrive once
    // cancel is set.
    EXPECT_LE(during.blocks.size(), static_cast<std::size_t>(Chunk / 1024));
    ExpectSameBlocks(during.blocks, std::vector(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(during.blocks.size())));

    // From another thread once the first block is out: the blocks of the chunk in hand
    // still come, no chunk after it.
    cancel = false;
    std::atomic<bool> firstSeen{false}, cancelSet{false};
    // The canceller waits for the first block, and the hook spins until cancel is set, so
    // cancellation lands while the profiler is still inside its first block callback.
    std::thread canceller([&] {
        while (!firstSeen) std::this_thread::yield();
        cancel = true;
        cancelSet = true;
    });
    const Profiled racing = Profile(path, 1024, &cancel, [&](const BlockEntropy&) {
        firstSeen = true;
        while (!cancelSet) std::this_thread::yield();
    });
    canceller.join();
    EXPECT_EQ(racing.result.status, ProfileStatus::Cancelled);
    EXPECT_LE(racing.blocks.size(), static_cast<std::size_t>(Chunk / 1024));
}

// The size and the block size come from the profile itself, once, before the first block,
// so a caller that lays out a picture never opens the file a second time to learn them.
TEST(ProfileFile, TellsTheSizeAndTheBlockSizeBeforeTheFirstBlock) {
    // An asked size of 0 means the default; 5 is raised to MinEntropyBlock and 2^40 lowered to
    // MaxEntropyBlock, and an empty file still reports 1024.
    struct Case { std::int64_t size, asked, used; const char* why; };
    const Case cases[] = {
        {0, 0, 1024, "an empty file: the default, and no block"},
        {3 * Chunk + 17, 0, DefaultEntropyBlock(3 * Chunk + 17), "the default for the size"},
        {TwoThreadCountBytes + 12345, 0, DefaultEntropyBlock(TwoThreadCountBytes + 12345), "two threads"},
        {5000, 1000, 1000, "the size asked for"},
        {5000, 5, MinEntropyBlock, "kept to the smallest block"},
        {5000, std::int64_t{1} << 40, MaxEntropyBlock, "kept to the largest block"},
    };
    FixtureDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string path = WriteFile(dir, RandomBytes(c.size, 11));
        int starts = 0;
        std::int64_t toldSize = -1, toldBlock = -1;
        std::vector<BlockEntropy> blocks;
        ProfileCallbacks callbacks;
        // onStart must run exactly once, before any onBlock.
        callbacks.onStart = [&](std::int64_t fileSize, std::int64_t blockSize) {
            EXPECT_TRUE(blocks.empty()) << "told before the first block";
            ++starts;
            toldSize = fileSize;
            toldBlock = blockSize;
        };
        callbacks.onBlock = [&](const BlockEntropy& block) { blocks.push_back(block); };
        const ProfileResult result = ProfileFile(path, c.asked, callbacks);
        ASSERT_EQ(result.status, ProfileStatus::Ok);
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(toldSize, c.size);
        EXPECT_EQ(toldBlock, c.used);
        EXPECT_EQ(result.fileSize, c.size);
        EXPECT_EQ(result.blockSize, c.used);
        // The blocks only, as before: the same blocks.
        const Profiled blocksOnly = Profile(path, c.asked);
        EXPECT_EQ(blocksOnly.result.blockSize, c.used);
        ExpectSameBlocks(blocks, blocksOnly.blocks);
        if (!blocks.empty()) {
            // The first block is a whole block unless the file is shorter than one.
            EXPECT_EQ(blocks.front().size, std::min(c.used, c.size));
        }
    }

    // Failures before reading begins never call onStart: CantOpen reports blockSize 0, and
    // NoMemory knows the file's size but still reports blockSize 0.
    SCOPED_TRACE("no start without a file, or without the memory to profile it");
    int starts = 0;
    ProfileCallbacks counted;
    counted.onStart = [&](std::int64_t, std::int64_t) { ++starts; };
    const ProfileResult missing = ProfileFile(dir.PathOf(QStringLiteral("missing")), 0, counted);
    EXPECT_EQ(missing.status, ProfileStatus::CantOpen);
    EXPECT_EQ(missing.blockSize, 0);
    const std::string path = WriteFile(dir, RandomBytes(5000, 12));
    const AllocationFailsFn saved = AllocationFailsSeam;
    AllocationFailsSeam = &AllocationFails;
    const ProfileResult noMemory = ProfileFile(path, 0, counted);
    AllocationFailsSeam = saved;
    EXPECT_EQ(noMemory.status, ProfileStatus::NoMemory);
    EXPECT_EQ(noMemory.fileSize, 5000);
    EXPECT_EQ(noMemory.blockSize, 0);
    EXPECT_EQ(starts, 0);
}

// RandomBlockEntropy is the entropy expected of a block of random bytes, below 8 for small blocks
// because 256 random bytes cannot hold every value evenly; it is checked against the mean of 8 MiB
// of random data within 0.002 and against the stated figures within 0.01.
TEST(RandomBlockEntropy, MatchesRandomDataAtEachBlockSize) {
    const Bytes random = RandomBytes(std::int64_t{8} << 20, 11);
    struct Case { std::int64_t blockSize; double stated; };
    const Case cases[] = {{256, 7.17}, {1024, 7.81}, {4096, 7.955}, {16384, 7.989}, {65536, 7.997}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockSize);
        double sum = 0.0, lowest = 8.0;
        const auto blocks = ProfileBytes(random, c.blockSize);
        for (const BlockEntropy& block : blocks) sum += block.entropy, lowest = std::min(lowest, block.entropy);
        const double mean = sum / static_cast<double>(blocks.size());
        EXPECT_NEAR(RandomBlockEntropy(c.blockSize), mean, 0.002);
        EXPECT_NEAR(RandomBlockEntropy(c.blockSize), c.stated, 0.01);
        const EdgeThresholds thresholds = EdgeThresholdsFor(c.blockSize);
        EXPECT_GT(thresholds.rise, thresholds.fall);
        // Even the lowest random block must clear the rise threshold by more than 0.3.
        EXPECT_GT(lowest, thresholds.rise + 0.3) << "random data must count as high with room to spare";
    }
}

// Feeds the blocks in order to one EdgeFinder and keeps the edges it returns, which it does only
// when a block crosses a threshold.
std::vector<EntropyEdge> EdgesOf(const std::vector<BlockEntropy>& blocks, std::int64_t blockSize) {
    EdgeFinder finder(EdgeThresholdsFor(blockSize));
    std::vector<EntropyEdge> edges;
    for (const BlockEntropy& block : blocks)
        if (const auto edge = finder.Feed(block)) edges.push_back(*edge);
    return edges;
}

TEST(EdgeFinder, ExactlyTheEdgesOfRandomTextAndZeros) {
    // Each edge must be reported at the first block of the new part; zeros followed by text give
    // no edge, since both count as low.
    constexpr std::int64_t Part = 256 * KiB;  // a whole number of blocks at every size below
    const Bytes random = RandomBytes(Part, 21), text = Prose(Part), zeros(static_cast<std::size_t>(Part), 0);
    struct Edge { std::int64_t offset; bool rising; };
    struct Case { Bytes data; std::vector<Edge> edges; const char* why; };
    const Case cases[] = {
        {Concat({random, random}), {}, "all random"},
        {Concat({text, text}), {}, "all English text"},
        {zeros, {}, "all zeros"},
        {Concat({text, random, zeros}), {{Part, true}, {2 * Part, false}}, "text, random, zeros"},
        {Concat({random, text, random}), {{Part, false}, {2 * Part, true}}, "random, text, random"},
        {Concat({zeros, text, random}), {{2 * Part, true}}, "zeros, text, random"},
    };
    for (const std::int64_t blockSize : {256, 1024, 4096, 16384, 65536}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.why << ", blocks of " << blockSize);
            const auto edges = EdgesOf(ProfileBytes(c.data, blockSize), blockSize);
            ASSERT_EQ(edges.size(), c.edges.size());
            for (std::size_t i = 0; i < edges.size(); ++i) {
                EXPECT_EQ(edges[i].offset, c.edges[i].offset);
                EXPECT_EQ(edges[i].rising, c.edges[i].rising);
            }
        }
    }
}

TEST(EdgeFinder, HysteresisGivesNoChainOfEdges) {
    // A rise needs more than 7.4 and a fall less than 6.6, and values between keep the last state,
    // which starts as low: in the last case 4.0, 7.9, 7.0, 6.0, 7.9, 7.5, 6.59 rise at blocks 1
    // and 4 and fall at 3 and 6.
    const EdgeThresholds t{7.4, 6.6};
    const double between = 7.0;
    struct Case { std::vector<double> entropies; std::vector<std::int64_t> edgeBlocks; const char* why; };
    const Case cases[] = {
        {{7.9, between, 7.9, between, 7.9}, {}, "high, wobbling into the gap"},
        {{4.0, between, 4.0, between}, {}, "low, wobbling into the gap"},
        {{between, 7.9}, {1}, "a first block in the gap counts as low"},
        {{4.0, 7.9, between, 6.0, 7.9, 7.5, 6.59}, {1, 3, 4, 6}, "each crossing once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EdgeFinder finder(t);
        std::vector<std::int64_t> found;
        for (std::size_t i = 0; i < c.entropies.size(); ++i)
            if (const auto edge = finder.Feed({static_cast<std::int64_t>(i) * 100, 100, c.entropies[i]})) {
                found.push_back(edge->offset / 100);
                EXPECT_EQ(edge->entropy, c.entropies[i]);
                // An edge rises exactly when its block is above the rise threshold, and it carries
                // that block's entropy.
                EXPECT_EQ(edge->rising, c.entropies[i] > t.rise);
            }
        EXPECT_EQ(found, c.edgeBlocks);
    }
    EXPECT_NE(EdgeThresholdsText().find("6.57"), std::string::npos) << EdgeThresholdsText();
}

}  // namespace
