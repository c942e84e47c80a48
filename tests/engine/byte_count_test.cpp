/*
 * Checks the byte counter against a plain per-byte loop. CountBytesWith runs on each available
 * loop at sizes around loop steps and chunk edges. CountFile runs on whole files across one and
 * two threads, with exclusions, a sparse file past 4 GiB, paths it must refuse, and failing reads.
 * Faults are staged by swapping ReadAtSeam or AllocationFailsSeam for a function that shortens,
 * fails, interrupts or watches reads; SeamGuard restores the seam when the test ends. Shared
 * atomics steer those functions, so each test sets them before its count, and CountControl carries
 * the cancel flag and the progress values the watched reads look at.
 */
#include "engine/byte_count.h"

#include "core/file_access.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <random>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Sizes are built from the engine's own constants, so the cases stay on chunk edges and on the
// two-thread threshold whatever those values are.
constexpr std::int64_t Chunk = CountChunkBytes;
constexpr std::int64_t TwoThreads = TwoThreadCountBytes;

// Reference count with one increment per byte and no batching, against which every faster path is
// compared.
ByteHistogram NaiveCount(const std::uint8_t* data, std::int64_t size) {
    ByteHistogram counts{};
    for (std::int64_t i = 0; i < size; ++i) ++counts[data[i]];
    return counts;
}

// Counts only the first size bytes, so a prefix of a larger buffer is checked without copying it.
ByteHistogram NaiveCount(const QByteArray& bytes, std::int64_t size) {
    return NaiveCount(reinterpret_cast<const std::uint8_t*>(bytes.constData()), size);
}

// Seeded, so every run sees the same bytes; each byte keeps the low eight bits of a 32-bit draw.
QByteArray RandomBytes(std::int64_t size, unsigned seed) {
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    std::mt19937 random(seed);
    for (char& b : bytes) b = static_cast<char>(random());
    return bytes;
}

// Random bytes from a few values only, with runs: what text and tables look like.
QByteArray RunsOfFewValues(std::int64_t size, unsigned seed) {
    // Picks one of the five listed byte values (the index stays in 0 to 4, never reaching the
    // literal's terminating zero), then writes a run of 1 to 40 copies, cut short at the buffer's
    // end. Long runs pile onto one counter, unlike random data.
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    std::mt19937 random(seed);
    for (qsizetype i = 0; i < bytes.size();) {
        const char value = "\x00\x01\x41\x80\xFF"[random() % 5];
        for (qsizetype run = 1 + random() % 40; run > 0 && i < bytes.size(); --run) bytes[i++] = value;
    }
    return bytes;
}

// Totals every entry; with nothing excluded this must equal the number of bytes read.
std::int64_t Sum(const ByteHistogram& counts) {
    std::int64_t sum = 0;
    for (const std::int64_t c : counts) sum += c;
    return sum;
}

// Puts a seam in place for one test and the system's call back afterwards.
template <typename Fn>
class SeamGuard {
public:
    // Saves the seam's current function before replacing it, and the destructor puts it back, so
    // the swap is undone even when an ASSERT leaves the test early. Copying is deleted so no two
    // guards restore the same seam.
    SeamGuard(Fn& seam, Fn replacement) : seam(seam), saved(seam) { seam = replacement; }
    ~SeamGuard() { seam = saved; }
    SeamGuard(const SeamGuard&) = delete;
    SeamGuard& operator=(const SeamGuard&) = delete;

private:
    // A reference to the global seam itself, so the guard must not outlive it.
    Fn& seam;
    Fn saved;
};

TEST(CountBytes, EveryLoopMatchesNaiveCountAtAwkwardSizes) {
    // 512-byte blocks for the wide loop, 16-byte steps for the portable one, chunk edges.
    const std::int64_t sizes[] = {0, 1, 3, 15, 16, 17, 31, 511, 512, 513, 4 * 512 + 17, 65537,
                                  Chunk - 1, Chunk, Chunk + 1};
    // Three bytes longer than the largest size (Chunk + 1), so every size still fits after the
    // start is moved up to 3 bytes in.
    const QByteArray random = RandomBytes(Chunk + 1 + 3, 1);
    const QByteArray runs = RunsOfFewValues(Chunk + 1 + 3, 2);
    for (const CountLoop loop : {CountLoop::Portable, CountLoop::Wide}) {
        if (!CountLoopAvailable(loop)) continue;  // the portable loop always is
        for (const QByteArray* source : {&random, &runs}) {
            for (const std::int64_t size : sizes) {
                for (const int misalign : {0, 3}) {  // the loops read words and vectors from any address
                    SCOPED_TRACE(testing::Message()
                                 << (loop == CountLoop::Wide ? "wide" : "portable") << " loop, "
                                 << (source == &random ? "random" : "runs") << ", size " << size
                                 << ", misaligned by " << misalign);
                    // Moving the start 3 bytes in takes the data off whatever word or vector
                    // alignment the buffer had.
                    const auto* data = reinterpret_cast<const std::uint8_t*>(source->constData()) + misalign;
                    ByteHistogram counts{};
                    CountBytesWith(loop, {data, static_cast<std::size_t>(size)}, counts);
                    EXPECT_EQ(counts, NaiveCount(data, size));
                }
            }
        }
    }
    // Through CountBytes, which picks a loop by itself. 4 * 512 + 17 = 2065 bytes gives four full
    // 512-byte blocks and a 17-byte tail.
    const QByteArray sample = random.left(4 * 512 + 17);
    ByteHistogram counts{};
    CountBytes({reinterpret_cast<const std::uint8_t*>(sample.constData()), 4 * 512 + 17}, counts);
    EXPECT_EQ(counts, NaiveCount(sample, sample.size())) << "the loop CountBytes picks";
}

TEST(CountBytes, AddsToCountsAlreadyThere) {
    const std::uint8_t data[] = {0x41, 0x41, 0xFF};
    ByteHistogram counts{};
    // 5,000,000,000 is above 2^32, so the expected 5,000,000,002 shows the two 41h bytes are added
    // in 64 bits to what was there. Entries the data never touches, like 00h, keep their value.
    counts[0x41] = 5'000'000'000;
    counts[0x00] = 7;
    CountBytes(data, counts);
    EXPECT_EQ(counts[0x41], 5'000'000'002);
    EXPECT_EQ(counts[0xFF], 1);
    EXPECT_EQ(counts[0x00], 7);
}

TEST(CountFile, MatchesNaiveCountAcrossChunksAndThreads) {
    struct Case { std::int64_t size; const char* why; };
    const Case cases[] = {
        {0, "empty"}, {1, "one byte"}, {15, "below one loop step"}, {16, "one loop step"}, {17, "step and tail"},
        {Chunk - 1, "just below a chunk"}, {Chunk, "one chunk"}, {Chunk + 1, "a chunk and a byte"},
        {TwoThreads - 1, "largest file counted by one thread"}, {TwoThreads, "smallest file counted by two"},
        {TwoThreads + 3 * Chunk + 7, "two threads, odd last chunk"}};
    FixtureDir dir;
    // One random buffer cut to each size, so every case is a prefix of the same bytes.
    const QByteArray bytes = RandomBytes(TwoThreads + 3 * Chunk + 7, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string path = dir.Write("f.bin", bytes.left(static_cast<qsizetype>(c.size)));
        const CountResult result = CountFile(path, {});
        ASSERT_EQ(result.status, ReadStatus::Ok);
        EXPECT_EQ(result.counts, NaiveCount(bytes, c.size));
        EXPECT_EQ(result.bytesCounted, c.size);
        // The entries must add up to the file size, so no byte was counted twice or missed.
        EXPECT_EQ(Sum(result.counts), c.size);
    }
}

TEST(CountFile, ExclusionsAndMaxCount) {
    struct Case {
        QByteArray bytes;
        Exclusions excluded;
        std::vector<std::pair<int, std::int64_t>> nonZero;  // every other entry must be 0
        std::int64_t maxCount;
        const char* why;
    };
    const QByteArray four("\x00\x01\x80\xFF\x00\x01\x80\xFF\x00\x01\x80\x10", 12);
    // The four exclusion flags stand, in order, for 00h, 01h, 80h and FFh, as the expected counts
    // show. In four, 00h, 01h and 80h occur three times, FFh twice and 10h once. The maximum stays
    // 3 until all three of those are left out, then drops to 2 (FFh), then to 1 (10h).
    const Case cases[] = {
        {QByteArray(), {true, false, false, false}, {}, 0, "empty file"},
        {QByteArray(500, '\x00'), {true, false, false, false}, {}, 0, "only 00h, 00h left out: as if empty"},
        {QByteArray(1000, '\x41'), {true, false, false, false}, {{0x41, 1000}}, 1000, "1000 x 41h"},
        {QByteArray(10, '\xFF') + QByteArray(3, '\x20'), {false, false, false, true}, {{0x20, 3}}, 3,
         "the largest value left out: the next one is the maximum"},
        {four, {}, {{0x00, 3}, {0x01, 3}, {0x80, 3}, {0xFF, 2}, {0x10, 1}}, 3, "nothing left out"},
        {four, {false, true, false, false}, {{0x00, 3}, {0x80, 3}, {0xFF, 2}, {0x10, 1}}, 3, "01h only"},
        {four, {false, false, true, false}, {{0x00, 3}, {0x01, 3}, {0xFF, 2}, {0x10, 1}}, 3, "80h only"},
        {four, {true, true, true, false}, {{0xFF, 2}, {0x10, 1}}, 2, "three left out"},
        {four, {true, true, true, true}, {{0x10, 1}}, 1, "all four left out"},
    };
    FixtureDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Excluded values stay zero in the counts and play no part in maxCount, yet bytesCounted
        // still covers every byte read.
        const CountResult result = CountFile(dir.Write("f.bin", c.bytes), c.excluded);
        ASSERT_EQ(result.status, ReadStatus::Ok);
        ByteHistogram expected{};
        for (const auto& [value, count] : c.nonZero) expected[value] = count;
        EXPECT_EQ(result.counts, expected);
        EXPECT_EQ(result.maxCount, c.maxCount);
        EXPECT_EQ(result.bytesCounted, c.bytes.size()) << "excluded bytes were still read";
    }
}

TEST(CountFile, SparseFileBeyondFourGiBCountsExactly) {
    constexpr std::int64_t Size = std::int64_t{5} << 30;  // 5,368,709,120 zero bytes, no disk used
    // tmpfs reads a hole from the shared zero page; ext4 fills page-cache pages, 20 times slower.
    QTemporaryDir shm(QStringLiteral("/dev/shm/quarvel-count-XXXXXX"));
    QTemporaryDir fallback;
    // Falls back to the default temporary folder when /dev/shm is not usable; the test still holds
    // there, only slower.
    const QString folder = shm.isValid() ? shm.path() : fallback.path();
    const std::string path = QFile::encodeName(folder + QStringLiteral("/sparse.bin")).toStdString();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Extending with ftruncate leaves a hole that reads back as zeros, with no blocks written.
    ASSERT_EQ(::ftruncate(fd, Size), 0);
    ::close(fd);
    const CountResult result = CountFile(path, {});
    ASSERT_EQ(result.status, ReadStatus::Ok);
    // 5,368,709,120 is above 2^32 = 4,294,967,296, so a 32-bit counter or size would wrap here.
    EXPECT_EQ(result.counts[0x00], 5'368'709'120);
    EXPECT_EQ(result.maxCount, 5'368'709'120);
    EXPECT_EQ(result.bytesCounted, 5'368'709'120);
    EXPECT_EQ(Sum(result.counts), 5'368'709'120);
}

TEST(CountFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
    FixtureDir dir;
    const std::string fifo = dir.PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case { std::string path; const char* why; };
    const Case cases[] = {{fifo, "FIFO with no writer"}, {dir.PathOf(""), "directory"},
                          {"/dev/zero", "endless device"}, {dir.PathOf("missing"), "missing file"},
                          {"", "empty path"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each count runs on its own thread under a 20-second limit. A plain read-only open of a
        // FIFO waits for a writer, so a count that opened it that way fails the test instead of
        // hanging it.
        auto counting = std::async(std::launch::async, [&] { return CountFile(c.path, {}); });
        if (counting.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Give a blocked open its writer so the test ends, and fail.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            FAIL() << "the count blocked";
        }
        const CountResult result = counting.get();
        EXPECT_EQ(result.status, ReadStatus::CantOpen);
        EXPECT_EQ(result.counts, ByteHistogram{});
        EXPECT_EQ(result.bytesCounted, 0);
    }
}

// The file seems to end after this many bytes, wherever it is read from.
std::atomic<std::int64_t> DeliverableBytes{0};
// Stands in for pread on a file cut at DeliverableBytes. A read wholly past that point returns 0,
// the end of file, and a read crossing it is trimmed. Example: with 1000 deliverable, a read of
// 4096 at offset 512 asks pread for 488 bytes.
long long ShrunkRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    const std::int64_t left = DeliverableBytes.load() - offset;
    if (left <= 0) return 0;
    return ::pread(fd, buffer, std::min<std::int64_t>(static_cast<std::int64_t>(count), left), offset);
}

TEST(CountFile, FileThatShrinksCountsTheBytesDelivered) {
    constexpr std::int64_t Size = TwoThreads + 4 * Chunk + 5;
    struct Case { std::int64_t delivered; const char* why; };
    const Case cases[] = {{0, "nothing left"},
                          {1, "one byte"},
                          {Chunk - 1, "inside the first chunk"},
                          {Chunk, "on a chunk edge"},
                          {Chunk + 1, "just past a chunk edge"},
                          {Size / 2 + 12345, "in the middle, where the other thread reads"},
                          {Size - 1, "all but the last byte"}};
    FixtureDir dir;
    const QByteArray bytes = RandomBytes(Size, 4);
    const std::string path = dir.Write("f.bin", bytes);
    // One guard serves all cases; only DeliverableBytes changes between them.
    SeamGuard guard(ReadAtSeam, &ShrunkRead);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DeliverableBytes = c.delivered;
        const CountResult result = CountFile(path, {});
        ASSERT_EQ(result.status, ReadStatus::Ok);
        EXPECT_EQ(result.bytesCounted, c.delivered);
        // The expected counts are those of the first c.delivered bytes, even when the cut falls in
        // the second thread's half.
        EXPECT_EQ(result.counts, NaiveCount(bytes, c.delivered));
    }
}

// Reads that deliver less than asked, or are interrupted, before the end of the file.
long long PieceRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    // Caps each read at 4097 bytes, an odd size, so the ends of reads fall off chunk edges.
    return ::pread(fd, buffer, std::min<std::size_t>(count, 4097), offset);
}
// A read error (a bad sector) at one offset of the file.
std::atomic<std::int64_t> BadOffset{0};
long long BadSectorRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    const std::int64_t bad = BadOffset.load();
    // A read whose range covers BadOffset first delivers the bytes before it as a short read, so
    // the next read starts exactly at BadOffset and fails with EIO. Example: bad at 100, a read of
    // 4096 at 0 returns 100 bytes, then the read at 100 fails.
    if (offset <= bad && bad < offset + static_cast<std::int64_t>(count)) {
        if (offset < bad) return ::pread(fd, buffer, static_cast<std::size_t>(bad - offset), offset);
        errno = EIO;
        return -1;
    }
    return ::pread(fd, buffer, count, offset);
}

TEST(CountFile, ReadErrorIsReportedNotCountedAsTheFile) {
    constexpr std::int64_t Size = TwoThreads + 4 * Chunk + 5;
    struct Case { std::int64_t badOffset; const char* why; };
    const Case cases[] = {{0, "first byte"},
                          {Chunk + 17, "early, after some bytes were delivered"},
                          {Size / 2 + 12345, "in the middle, where the other thread reads"},
                          {Size - 1, "last byte"}};
    FixtureDir dir;
    const std::string path = dir.Write("f.bin", RandomBytes(Size, 7));
    SeamGuard guard(ReadAtSeam, &BadSectorRead);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BadOffset = c.badOffset;
        const CountResult result = CountFile(path, {});
        // A failed read, whether at the first byte or after bytes were delivered, and in either
        // thread, yields CantOpen with all counts empty: the bytes read before it are not
        // reported.
        EXPECT_EQ(result.status, ReadStatus::CantOpen);
        EXPECT_EQ(result.counts, ByteHistogram{});
        EXPECT_EQ(result.maxCount, 0);
        EXPECT_EQ(result.bytesCounted, 0);
    }
}

std::atomic<int> InterruptedCalls{0};
long long InterruptedRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    // fetch_add numbers each call across both threads; calls 0, 3, 6 and so on fail with EINTR
    // before reading anything.
    if (InterruptedCalls.fetch_add(1) % 3 == 0) {
        errno = EINTR;
        return -1;
    }
    return ::pread(fd, buffer, count, offset);
}

TEST(CountFile, ShortAndInterruptedReadsStillCountEverything) {
    struct Case { ReadAtFn read; const char* why; };
    const Case cases[] = {{&PieceRead, "reads deliver 4097 bytes at most"},
                          {&InterruptedRead, "every third read interrupted by a signal"}};
    FixtureDir dir;
    const QByteArray bytes = RandomBytes(TwoThreads + Chunk + 3, 5);
    const std::string path = dir.Write("f.bin", bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SeamGuard guard(ReadAtSeam, c.read);
        const CountResult result = CountFile(path, {});
        ASSERT_EQ(result.status, ReadStatus::Ok);
        // bytesCounted must reach the full size, so neither a short read nor EINTR was taken as
        // the end of the file or as an error.
        EXPECT_EQ(result.bytesCounted, bytes.size());
        EXPECT_EQ(result.counts, NaiveCount(bytes, bytes.size()));
    }
}

// True when this process may run on more than one processor according to its affinity mask; the
// result expected for a missing second buffer depends on it.
bool TwoProcessorsFree() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
}

std::atomic<int> AllocationsBeforeFailure{0};
// Grants the first N requests and fails every later one. fetch_sub returns the value before the
// decrement, so with N = 1 the first call sees 1 and passes, and the second sees 0 and fails.
bool FailAfterSomeAllocations(std::size_t) { return AllocationsBeforeFailure.fetch_sub(1) <= 0; }

TEST(CountFile, BufferThatCannotBeHadGivesNoMemoryAndNoCounts) {
    struct Case { std::int64_t size; int allocationsGranted; ReadStatus expected; const char* why; };
    // With one processor the second buffer is never asked for.
    const ReadStatus secondBufferMissing = TwoProcessorsFree() ? ReadStatus::NoMemory : ReadStatus::Ok;
    // allocationsGranted counts the buffers handed out before failures begin: 0 refuses the first,
    // 1 refuses only the second thread's, and 2 lets both through. The empty file shows a buffer
    // is requested even with nothing to read.
    const Case cases[] = {
        {0, 0, ReadStatus::NoMemory, "empty file still needs its buffer"},
        {1000, 0, ReadStatus::NoMemory, "small file"},
        {TwoThreads + Chunk, 0, ReadStatus::NoMemory, "large file, first buffer"},
        {TwoThreads + Chunk, 1, secondBufferMissing, "large file, second thread's buffer"},
        {TwoThreads + Chunk, 2, ReadStatus::Ok, "large file, both buffers granted"},
    };
    FixtureDir dir;
    const QByteArray bytes = RandomBytes(TwoThreads + Chunk, 6);
    SeamGuard guard(AllocationFailsSeam, &FailAfterSomeAllocations);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string path = dir.Write("f.bin", bytes.left(static_cast<qsizetype>(c.size)));
        AllocationsBeforeFailure = c.allocationsGranted;
        const CountResult result = CountFile(path, {});
        EXPECT_EQ(result.status, c.expected);
        if (c.expected == ReadStatus::Ok) {
            EXPECT_EQ(result.counts, NaiveCount(bytes, c.size));
        } else {
            EXPECT_EQ(result.counts, ByteHistogram{});
            EXPECT_EQ(result.maxCount, 0);
            EXPECT_EQ(result.bytesCounted, 0);
        }
    }
    // Every allocation is refused again, so CantOpen can only come from an open attempted ahead of
    // the buffer.
    AllocationsBeforeFailure = 0;
    EXPECT_EQ(CountFile(dir.PathOf("missing"), {}).status, ReadStatus::CantOpen)
        << "a file that cannot be opened is reported as such, before any buffer";
}

// A count watched from inside its reads: the reads are numbered as they start, the one
// numbered CancelAtRead sets the cancel flag, and (with one thread) each read notes the
// progress told so far.
CountControl* Watched = nullptr;
std::atomic<int> ReadsStarted{0};
// ReadsStarted numbers reads across both threads. CancelAtRead -1 means no cancel and turns on the
// progress notes; any other value cancels at that read and turns the notes off, since the vector
// is not guarded against two threads.
std::atomic<int> CancelAtRead{-1};
std::vector<std::int64_t> ProgressAtRead;
long long WatchedRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    const int read = ReadsStarted.fetch_add(1);
    // The flag is set before this read's pread, so the read under way still completes.
    if (read == CancelAtRead.load()) Watched->cancel = true;
    if (CancelAtRead.load() < 0) ProgressAtRead.push_back(Watched->bytesCounted.load());
    return ::pread(fd, buffer, count, offset);
}

TEST(CountFile, CancelAtAnyStageGivesNoCountsAndStopsReading) {
    constexpr std::int64_t Small = 4 * Chunk;               // one thread, reads 0 to 3
    constexpr std::int64_t Large = TwoThreads + 8 * Chunk;  // two threads where two processors are free
    constexpr int LargeReads = static_cast<int>(Large / Chunk);
    struct Case { std::int64_t size; int cancelAt; const char* why; };
    const Case cases[] = {{Small, -1, "before the count starts: the file is not even opened"},
                          {Small, 0, "during the first read"},
                          {Small, 2, "in the middle"},
                          {Small, 3, "during the last read: every byte was there, still no counts"},
                          {Large, LargeReads / 2, "two threads, in the middle"},
                          {Large, LargeReads - 1, "two threads, during the last read"}};
    FixtureDir dir;
    const QByteArray bytes = RandomBytes(Large, 8);
    SeamGuard guard(ReadAtSeam, &WatchedRead);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string path = dir.Write("f.bin", bytes.left(static_cast<qsizetype>(c.size)));
        CountControl control;
        Watched = &control;
        ReadsStarted = 0;
        // A case cancelled before the count gets a read number that is never reached, so
        // WatchedRead neither cancels nor records; the flag is set ahead of the call instead.
        CancelAtRead = c.cancelAt < 0 ? 1'000'000 : c.cancelAt;
        if (c.cancelAt < 0) control.cancel = true;
        const CountResult result = CountFile(path, {}, control);
        EXPECT_EQ(result.status, ReadStatus::Cancelled);
        EXPECT_EQ(result.counts, ByteHistogram{});
        EXPECT_EQ(result.maxCount, 0);
        EXPECT_EQ(result.bytesCounted, 0);
        // The read under way ends, and the other thread may have started one more.
        const int threads = c.size == Large ? 2 : 1;
        // With one thread and cancelAt 2, at most 3 reads start, numbered 0 to 2, so none starts
        // after the cancelling one. A count cancelled in advance starts none.
        EXPECT_LE(ReadsStarted.load(), c.cancelAt < 0 ? 0 : c.cancelAt + threads);
        if (c.cancelAt < 0) {
            // size stays -1, meaning no size was told, because the file was never opened.
            EXPECT_EQ(control.size.load(), -1);
        }
    }
    // Restores the default, so a later count through WatchedRead cancels at no read and records
    // progress.
    CancelAtRead = -1;
}

TEST(CountFile, ProgressTellsTheSizeAndEachChunkOnceCounted) {
    // 3 * Chunk + 5 takes four reads: three full chunks and a 5-byte tail.
    constexpr std::int64_t Small = 3 * Chunk + 5;
    FixtureDir dir;
    const QByteArray bytes = RandomBytes(TwoThreads + 3 * Chunk + 7, 9);
    SeamGuard guard(ReadAtSeam, &WatchedRead);
    {
        SCOPED_TRACE("one thread: the bytes counted before each read");
        CountControl control;
        Watched = &control;
        ProgressAtRead.clear();
        const CountResult result = CountFile(dir.Write("small.bin", bytes.left(Small)), {}, control);
        ASSERT_EQ(result.status, ReadStatus::Ok);
        // Each note is taken as a read starts, so it shows only the chunks already counted: 0
        // before the first read, Chunk before the second, and so on. Progress moves once a chunk
        // is counted, not when it is read.
        EXPECT_EQ(ProgressAtRead, (std::vector<std::int64_t>{0, Chunk, 2 * Chunk, 3 * Chunk}));
        EXPECT_EQ(control.bytesCounted.load(), Small);
        EXPECT_EQ(control.size.load(), Small);
    }
    {
        SCOPED_TRACE("two threads: both threads' chunks add up");
        CountControl control;
        Watched = &control;
        ProgressAtRead.clear();
        CancelAtRead = 1'000'000;  // no notes from two threads at once
        const CountResult result = CountFile(dir.Write("large.bin", bytes), {}, control);
        CancelAtRead = -1;
        ASSERT_EQ(result.status, ReadStatus::Ok);
        EXPECT_EQ(result.counts, NaiveCount(bytes, bytes.size()));
        EXPECT_EQ(control.bytesCounted.load(), bytes.size());
        EXPECT_EQ(control.size.load(), bytes.size());
    }
    // A fresh control for the missing file, so no size can linger from an earlier count.
    CountControl control;
    EXPECT_EQ(CountFile(dir.PathOf("missing"), {}, control).status, ReadStatus::CantOpen);
    EXPECT_EQ(control.size.load(), -1) << "no size told for a file that did not open";
}

}  // namespace
