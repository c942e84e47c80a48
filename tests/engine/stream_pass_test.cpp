// The one streaming pass the count and the profile run on: every chunk of a byte range read
// exactly once, by one thread or two; in order on the calling thread when asked; a file that
// shrinks, a read that fails, a cancel and memory that cannot be had, each handled the one
// way the count and the profile rely on.

#include "engine/stream_pass.h"

#include "core/file_access.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <random>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// One chunk of the pass, used to work out chunk counts, offsets and wanted sizes below.
constexpr std::int64_t Chunk = StreamChunkBytes;
// The whole file is at least TwoThreadStreamBytes, so a whole-file pass may use two threads (see
// StreamThreadsFor below), and it runs three chunks and 17 bytes past that.
constexpr std::int64_t Size = TwoThreadStreamBytes + 3 * Chunk + 17;

// The same seed always gives the same bytes, one mt19937 draw cut to 8 bits per byte. Each test
// uses its own seed, so a chunk read from the wrong offset cannot match the file by chance.
QByteArray RandomBytes(std::int64_t size, unsigned seed) {
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    std::mt19937 random(seed);
    for (char& b : bytes) b = static_cast<char>(random());
    return bytes;
}

// The expected thread count of a large pass depends on this, since StreamThreadsFor gives 2 only
// when more than one processor is usable.
bool TwoProcessorsFree() { return UsableProcessors() > 1; }

// Puts a seam in place for one test and the system's call back afterwards.
template <typename Fn>
class SeamGuard {
public:
    // Saves the seam's current function before replacing it, and the destructor puts it back.
    // Copying is deleted so the restore happens exactly once.
    SeamGuard(Fn& seam, Fn replacement) : seam(seam), saved(seam) { seam = replacement; }
    ~SeamGuard() { seam = saved; }
    SeamGuard(const SeamGuard&) = delete;
    SeamGuard& operator=(const SeamGuard&) = delete;

private:
    Fn& seam;
    Fn saved;
};

// Keeps this thread (and so the helper a pass would start) on one processor while it lives.
class OneProcessor {
public:
    // Reads the calling thread's affinity mask, then narrows it to the lowest-numbered processor
    // in it. Threads started afterwards inherit that mask, so a pass sees one usable processor.
    // The destructor restores the saved mask.
    OneProcessor() {
        ::sched_getaffinity(0, sizeof given, &given);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &given)) {
                CPU_SET(cpu, &one);
                break;
            }
        ::sched_setaffinity(0, sizeof one, &one);
    }
    ~OneProcessor() { ::sched_setaffinity(0, sizeof given, &given); }

private:
    cpu_set_t given;
};

// Every read is counted; the file seems to end after DeliverableBytes, and a read that
// reaches BadOffset fails there (after delivering the bytes before it).
std::atomic<int> Reads{0};
std::atomic<std::int64_t> DeliverableBytes{INT64_MAX};
std::atomic<std::int64_t> BadOffset{-1};
// Every call is counted, including a failing one. When BadOffset falls inside [offset, offset +
// count), a read starting before it returns only the bytes up to it, and a read starting at it
// fails with EIO. For example, with BadOffset = Chunk + 17, a read of chunk 1 gets 17 bytes, and a
// read from Chunk + 17 gets -1.
long long WatchedRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    Reads.fetch_add(1);
    const std::int64_t bad = BadOffset.load();
    if (bad >= 0 && offset <= bad && bad < offset + static_cast<std::int64_t>(count)) {
        if (offset < bad) return ::pread(fd, buffer, static_cast<std::size_t>(bad - offset), offset);
        errno = EIO;
        return -1;
    }
    // Bytes are cut at DeliverableBytes. At or past it a read returns 0, as at the end of the
    // file, which is how a shrinking file is simulated.
    const std::int64_t left = DeliverableBytes.load() - offset;
    if (left <= 0) return 0;
    return ::pread(fd, buffer, std::min<std::int64_t>(static_cast<std::int64_t>(count), left), offset);
}

// Resets the watched reads for each case and puts the seam in place.
class Watched {
public:
    // The guard is built first, as the only member, and then the shared globals are reset, because
    // they outlive each case. The destructor lifts the limits, and the guard's own destructor then
    // restores the system's read.
    Watched() : guard(ReadAtSeam, &WatchedRead) {
        Reads = 0;
        DeliverableBytes = INT64_MAX;
        BadOffset = -1;
    }
    ~Watched() {
        DeliverableBytes = INT64_MAX;
        BadOffset = -1;
    }

private:
    SeamGuard<ReadAtFn> guard;
};

// A copy of one taken chunk: its index, its offset, the bytes it wanted and the bytes actually
// read, which may be fewer.
struct Piece {
    std::int64_t index = 0;
    std::int64_t offset = 0;
    std::int64_t wanted = 0;
    QByteArray bytes;
};

// A work that keeps a copy of every chunk: per lane as taken, per slot for the delivery,
// and the deliveries in the order they came.
class Recorder final : public StreamWork {
public:
    // `kept` is the slot count reported through Slots(). `ordered` makes Take keep each chunk by
    // slot so that Deliver can check it.
    explicit Recorder(bool ordered = false, int kept = 1) : ordered(ordered), slotCount(kept) {}

    // Returning false (with `refuse`) is the work failing for want of its own memory. The NoMemory
    // test expects the pass to end then without reading.
    bool Start(const StreamStart& start) override {
        told = start;
        ++starts;
        if (refuse) return false;
        results.assign(static_cast<std::size_t>(slotCount), {});
        return true;
    }
    [[nodiscard]] int Slots() const override { return slotCount; }
    // The bytes are copied so the record does not rest on the pass's buffer. onTake runs before
    // the piece is stored. Take may run on the helper thread, so pieces go into one vector per
    // lane.
    void Take(const StreamChunk& chunk) override {
        Piece piece{chunk.index, chunk.offset, chunk.wanted,
                    QByteArray(reinterpret_cast<const char*>(chunk.bytes.data()),
                               static_cast<qsizetype>(chunk.bytes.size()))};
        if (onTake) onTake(chunk);
        if (ordered) results[static_cast<std::size_t>(chunk.slot)] = piece;
        taken[chunk.lane].push_back(std::move(piece));
    }
    // `caller` is the thread that built the Recorder, which is the test's thread. If the slot now
    // holds a different chunk, Take reused it before this delivery, and wrongSlot records that.
    void Deliver(const StreamChunk& chunk) override {
        if (std::this_thread::get_id() != caller) deliveredElsewhere = true;
        const Piece& piece = results[static_cast<std::size_t>(chunk.slot)];
        if (piece.index != chunk.index || piece.offset != chunk.offset) wrongSlot = true;
        delivered.push_back(piece);
        if (onDeliver) onDeliver(chunk);
    }

    // Both lanes' chunks, in file order.
    [[nodiscard]] std::vector<Piece> AllTaken() const {
        // Merges both lanes and sorts by chunk index, giving file order whichever thread took each
        // chunk.
        std::vector<Piece> all = taken[0];
        all.insert(all.end(), taken[1].begin(), taken[1].end());
        std::sort(all.begin(), all.end(), [](const Piece& a, const Piece& b) { return a.index < b.index; });
        return all;
    }

    const bool ordered;  // results are kept per slot for the delivery
    const int slotCount;
    bool refuse = false;
    std::function<void(const StreamChunk&)> onTake;
    std::function<void(const StreamChunk&)> onDeliver;
    StreamStart told;
    int starts = 0;
    // One vector per lane, indexed by StreamChunk::lane. Only lanes 0 and 1 exist.
    std::vector<Piece> taken[2];
    std::vector<Piece> results;
    std::vector<Piece> delivered;
    const std::thread::id caller = std::this_thread::get_id();
    bool deliveredElsewhere = false;
    bool wrongSlot = false;
};

// The pieces are the chunks of `range` in file order, each StreamChunkBytes from its start
// (the last one shorter), holding the file's bytes: `expectBytes` of them delivered in all.
void ExpectChunksOf(const std::vector<Piece>& pieces, const QByteArray& file, ByteRange range, std::int64_t chunks) {
    ASSERT_EQ(static_cast<std::int64_t>(pieces.size()), chunks);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "chunk " << i);
        const Piece& piece = pieces[i];
        EXPECT_EQ(piece.index, static_cast<std::int64_t>(i));
        EXPECT_EQ(piece.offset, range.start + static_cast<std::int64_t>(i) * Chunk);
        EXPECT_EQ(piece.wanted, std::min(Chunk, range.end - piece.offset));
        ASSERT_LE(piece.bytes.size(), piece.wanted);
        EXPECT_TRUE(piece.bytes == file.mid(static_cast<qsizetype>(piece.offset), piece.bytes.size()));
    }
}

// `asked` is the range given to the pass; `read` is what it must report after clamping to the
// file's size.
struct RangeCase {
    ByteRange asked;
    ByteRange read;
    const char* why;
};
// Past the end the range is cut at Size. Wholly beyond it, the range collapses to the empty {Size,
// Size}, which gives zero chunks and zero reads.
const RangeCase RangeCases[] = {
    {WholeFile, {0, Size}, "the whole file, by default"},
    {{0, Size}, {0, Size}, "the whole file, named"},
    {{1000, Size - 5000}, {1000, Size - 5000}, "inside, not on chunk edges: two threads"},
    {{5, 5 + Chunk + 1}, {5, 5 + Chunk + 1}, "a little over one chunk: one thread"},
    {{3 * Chunk, 3 * Chunk}, {3 * Chunk, 3 * Chunk}, "empty"},
    {{Size - 10, Size + 1000}, {Size - 10, Size}, "past the end: cut at the end"},
    {{Size + 10, Size + 20}, {Size, Size}, "beyond the file: nothing"},
};

TEST(StreamFile, EveryChunkOfARangeOnceWhicheverThreadReadIt) {
    FixtureDir dir;
    const QByteArray bytes = RandomBytes(Size, 1);
    const std::string path = dir.Write("f.bin", bytes);
    for (const RangeCase& c : RangeCases) {
        SCOPED_TRACE(c.why);
        const Watched watched;
        Recorder work;
        std::atomic<std::int64_t> sizeFound{-1}, bytesDone{0};
        StreamOptions options;
        options.range = c.asked;
        options.sizeFound = &sizeFound;
        options.bytesDone = &bytesDone;
        const StreamResult result = StreamFile(path, work, options);
        ASSERT_EQ(result.status, StreamStatus::Ok);
        EXPECT_EQ(result.fileSize, Size);
        EXPECT_EQ(result.range, c.read);
        EXPECT_EQ(result.bytesRead, c.read.Length());
        EXPECT_EQ(sizeFound.load(), Size);
        EXPECT_EQ(bytesDone.load(), c.read.Length());
        EXPECT_EQ(work.starts, 1);
        EXPECT_EQ(work.told.fileSize, Size);
        EXPECT_EQ(work.told.range, c.read);
        // Rounds up, so a partial last chunk counts. An empty range gives 0.
        const std::int64_t chunks = (c.read.Length() + Chunk - 1) / Chunk;
        EXPECT_EQ(work.told.chunks, chunks);
        EXPECT_EQ(work.told.threads, StreamThreadsFor(c.read.Length()));
        // Nothing limits the reads here, so each chunk is got in one call. Any re-read or read
        // beyond the range would push the count past `chunks`.
        EXPECT_EQ(Reads.load(), chunks) << "every chunk read once";
        if (work.told.threads == 1) {
            EXPECT_TRUE(work.taken[1].empty());
        }
        ExpectChunksOf(work.AllTaken(), bytes, c.read, chunks);
        EXPECT_TRUE(work.delivered.empty()) << "an unordered pass delivers nothing";
    }
}

// One slot forces each chunk to be delivered before another can be taken into it; three and 64
// give more room ahead.
TEST(StreamFile, OrderedDeliversEveryChunkInFileOrderOnTheCallingThread) {
    FixtureDir dir;
    const QByteArray bytes = RandomBytes(Size, 2);
    const std::string path = dir.Write("f.bin", bytes);
    for (const int kept : {1, 3, 64}) {
        for (const RangeCase& c : RangeCases) {
            SCOPED_TRACE(testing::Message() << c.why << ", " << kept << " slots");
            const Watched watched;
            Recorder work(true, kept);
            StreamOptions options;
            options.range = c.asked;
            options.ordered = true;
            const StreamResult result = StreamFile(path, work, options);
            ASSERT_EQ(result.status, StreamStatus::Ok);
            EXPECT_EQ(result.range, c.read);
            EXPECT_EQ(result.bytesRead, c.read.Length());
            const std::int64_t chunks = (c.read.Length() + Chunk - 1) / Chunk;
            EXPECT_EQ(Reads.load(), chunks);
            // Deliver must run on the thread that called StreamFile, even when the helper took the
            // chunk.
            EXPECT_FALSE(work.deliveredElsewhere);
            EXPECT_FALSE(work.wrongSlot) << "a slot was taken again before its chunk was delivered";
            ExpectChunksOf(work.delivered, bytes, c.read, chunks);
            ExpectChunksOf(work.AllTaken(), bytes, c.read, chunks);
        }
    }
}

// The lane-0 thread waits in its first chunk until the other lane has taken one, so a
// helper that exists is seen to work; without one the wait ends after a while.
TEST(StreamFile, TwoThreadsShareALargeRangeOneTakesASmallOneOrAllOnOneProcessor) {
    FixtureDir dir;
    const QByteArray bytes = RandomBytes(Size, 3);
    const std::string path = dir.Write("f.bin", bytes);
    struct Case { ByteRange range; bool pinned; int threads; const char* why; };
    const Case cases[] = {
        {WholeFile, false, TwoProcessorsFree() ? 2 : 1, "large, two processors free"},
        {{0, TwoThreadStreamBytes - 1}, false, 1, "just below two threads' size"},
        {{1, 1 + TwoThreadStreamBytes}, false, TwoProcessorsFree() ? 2 : 1, "a range of two threads' size"},
        {WholeFile, true, 1, "large, one processor"},
    };
    for (const bool ordered : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.why << (ordered ? ", ordered" : ", unordered"));
            std::optional<OneProcessor> pinned;
            // The optional builds OneProcessor only for the pinned case and destroys it at the end
            // of the iteration, restoring the mask.
            if (c.pinned) pinned.emplace();
            Recorder work(ordered, 4);
            std::atomic<bool> helperTook{false};
            work.onTake = [&](const StreamChunk& chunk) {
                if (chunk.lane == 1) helperTook = true;
                // Only lane 0's first chunk waits, and only when two threads were announced. It
                // yields for up to ten seconds until lane 1 has taken something, so a helper that
                // never works shows up as an empty lane 1.
                if (chunk.lane != 0 || chunk.index != 0 || work.told.threads < 2) return;
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!helperTook && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            };
            StreamOptions options;
            options.range = c.range;
            options.ordered = ordered;
            const StreamResult result = StreamFile(path, work, options);
            ASSERT_EQ(result.status, StreamStatus::Ok);
            EXPECT_EQ(work.told.threads, c.threads);
            // The helper took chunks exactly when two threads were expected.
            EXPECT_EQ(!work.taken[1].empty(), c.threads == 2) << "the helper took chunks";
            const std::int64_t chunks = (result.range.Length() + Chunk - 1) / Chunk;
            ExpectChunksOf(work.AllTaken(), bytes, result.range, chunks);
            if (ordered) {
                ExpectChunksOf(work.delivered, bytes, result.range, chunks);
            }
        }
    }
}

TEST(StreamFile, FileThatShrinksGivesTheBytesDelivered) {
    FixtureDir dir;
    const QByteArray bytes = RandomBytes(Size, 4);
    const std::string path = dir.Write("f.bin", bytes);
    constexpr ByteRange Range{1000, Size - 1000};
    struct Case { std::int64_t deliverable; const char* why; };
    const Case cases[] = {{0, "emptied"},
                          {1500, "inside the first chunk of the range"},
                          {1000 + Chunk, "on a chunk edge"},
                          {Size / 2 + 12345, "in the middle, where the other thread reads"},
                          {Size - 1001, "all but the range's last byte"}};
    for (const bool ordered : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.why << (ordered ? ", ordered" : ", unordered"));
            const Watched watched;
            // The file seems to end at this absolute offset, inside or before the range that
            // starts at 1000.
            DeliverableBytes = c.deliverable;
            Recorder work(ordered, 4);
            StreamOptions options;
            options.range = Range;
            options.ordered = ordered;
            const StreamResult result = StreamFile(path, work, options);
            ASSERT_EQ(result.status, StreamStatus::Ok);
            // The bytes of the range before the apparent end. Deliverable 1500 gives 500, and
            // deliverable 0 gives 0 (not negative).
            const std::int64_t left = std::max<std::int64_t>(c.deliverable - Range.start, 0);
            EXPECT_EQ(result.bytesRead, left);
            const std::vector<Piece> all = work.AllTaken();
            for (const Piece& piece : all)
                ASSERT_TRUE(piece.bytes == bytes.mid(static_cast<qsizetype>(piece.offset), piece.bytes.size()));
            if (!ordered) {
                // Every chunk is still read: the count is of exactly the bytes delivered.
                EXPECT_EQ(static_cast<std::int64_t>(all.size()), work.told.chunks);
                continue;
            }
            // Delivered up to and with the first chunk that came back short, and no further.
            const std::int64_t shortChunk = left / Chunk;
            ASSERT_EQ(static_cast<std::int64_t>(work.delivered.size()), shortChunk + 1);
            for (std::size_t i = 0; i < work.delivered.size(); ++i) EXPECT_EQ(work.delivered[i].index, static_cast<std::int64_t>(i));
            EXPECT_LT(work.delivered.back().bytes.size(), work.delivered.back().wanted);
        }
    }
}

TEST(StreamFile, FailedReadEndsThePassReadFailed) {
    FixtureDir dir;
    const QByteArray bytes = RandomBytes(Size, 5);
    const std::string path = dir.Write("f.bin", bytes);
    struct Case { std::int64_t bad; const char* why; };
    const Case cases[] = {{0, "the first byte"},
                          {Chunk + 17, "after some chunks"},
                          {Size / 2 + 12345, "in the middle, where the other thread reads"},
                          {Size - 1, "the last byte"}};
    for (const bool ordered : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.why << (ordered ? ", ordered" : ", unordered"));
            const Watched watched;
            BadOffset = c.bad;
            Recorder work(ordered, 4);
            StreamOptions options;
            options.ordered = ordered;
            const StreamResult result = StreamFile(path, work, options);
            EXPECT_EQ(result.status, StreamStatus::ReadFailed);
            // For bad = Chunk + 17, this is chunk 1. Its 17 bytes read before the bad offset must
            // not reach Take.
            const std::int64_t badChunk = c.bad / Chunk;
            for (const Piece& piece : work.AllTaken()) {
                EXPECT_NE(piece.index, badChunk) << "the failed chunk is not handed on";
                // Every chunk that is handed on is whole, so a partial read is never passed to the
                // work.
                EXPECT_EQ(piece.bytes.size(), piece.wanted);
            }
            // Unordered, the other lane may already have taken chunks past the failed one, so only
            // the ordered pass has a fixed count.
            if (!ordered) continue;
            // The chunks before it stand, each in its turn.
            ASSERT_EQ(static_cast<std::int64_t>(work.delivered.size()), badChunk);
            for (std::size_t i = 0; i < work.delivered.size(); ++i) EXPECT_EQ(work.delivered[i].index, static_cast<std::int64_t>(i));
            // For bad = 0 nothing is delivered and bytesRead is 0. Otherwise it is the full chunks
            // before the failed one.
            EXPECT_EQ(result.bytesRead, badChunk * Chunk);
        }
    }
}

TEST(StreamFile, CancelStopsBeforeTheNextChunk) {
    FixtureDir dir;
    const QByteArray bytes = RandomBytes(Size, 6);
    const std::string path = dir.Write("f.bin", bytes);
    // Rounds up: the file's last chunk holds the 17 bytes past a chunk edge.
    const std::int64_t chunks = (Size + Chunk - 1) / Chunk;
    for (const bool ordered : {false, true}) {
        SCOPED_TRACE(ordered ? "ordered" : "unordered");
        {
            SCOPED_TRACE("set before the pass: nothing is read");
            const Watched watched;
            const std::atomic<bool> cancel{true};
            Recorder work(ordered, 4);
            StreamOptions options;
            options.ordered = ordered;
            options.cancel = &cancel;
            const StreamResult result = StreamFile(path, work, options);
            EXPECT_EQ(result.status, StreamStatus::Cancelled);
            EXPECT_EQ(Reads.load(), 0);
            EXPECT_EQ(result.bytesRead, 0);
        }
        for (const std::int64_t at : {std::int64_t{0}, chunks / 2, chunks - 1}) {
            SCOPED_TRACE(testing::Message() << "set while chunk " << at << " is taken");
            const Watched watched;
            std::atomic<bool> cancel{false};
            Recorder work(ordered, 4);
            std::atomic<int> readsBefore{0};
            work.onTake = [&](const StreamChunk& chunk) {
                if (chunk.index != at) return;
                // The snapshot already includes the read of chunk `at`, so any later read is one
                // started after the cancel.
                readsBefore = Reads.load();
                cancel = true;
            };
            StreamOptions options;
            options.ordered = ordered;
            options.cancel = &cancel;
            const StreamResult result = StreamFile(path, work, options);
            EXPECT_EQ(result.status, StreamStatus::Cancelled) << "even after the last chunk";
            // The thread that saw it starts no read; the other may have been about to.
            EXPECT_LE(Reads.load(), readsBefore.load() + work.told.threads - 1);
            if (ordered) {
                // Chunk `at` was cancelled inside its own Take, so neither it nor any later chunk
                // is delivered.
                EXPECT_LE(static_cast<std::int64_t>(work.delivered.size()), at);
            }
        }
    }
    {
        SCOPED_TRACE("ordered, set in a delivery: no chunk is delivered after it");
        const Watched watched;
        std::atomic<bool> cancel{false};
        Recorder work(true, 4);
        work.onDeliver = [&](const StreamChunk& chunk) {
            if (chunk.index == 2) cancel = true;
        };
        StreamOptions options;
        options.ordered = true;
        options.cancel = &cancel;
        const StreamResult result = StreamFile(path, work, options);
        EXPECT_EQ(result.status, StreamStatus::Cancelled);
        // Chunks 0, 1 and 2 are delivered, the last being the one whose delivery set the cancel.
        EXPECT_EQ(work.delivered.size(), 3u);
        EXPECT_EQ(result.bytesRead, 3 * Chunk);
        // Reads may run ahead of deliveries only as far as the four slots allow, beyond the three
        // delivered.
        EXPECT_LE(Reads.load(), 3 + 4) << "at most the slots ahead of the deliveries";
    }
}

// Makes every allocation checked through the seam fail, whatever its size.
bool AllocationFails(std::size_t) { return true; }

TEST(StreamFile, NothingIsReadWithoutTheMemoryForIt) {
    FixtureDir dir;
    const std::string path = dir.Write("f.bin", RandomBytes(Size, 7));
    for (const bool ordered : {false, true}) {
        SCOPED_TRACE(ordered ? "ordered" : "unordered");
        {
            SCOPED_TRACE("a buffer cannot be had");
            const Watched watched;
            const SeamGuard<AllocationFailsFn> noMemory(AllocationFailsSeam, &AllocationFails);
            Recorder work(ordered, 4);
            std::atomic<std::int64_t> sizeFound{-1};
            StreamOptions options;
            options.ordered = ordered;
            options.sizeFound = &sizeFound;
            const StreamResult result = StreamFile(path, work, options);
            EXPECT_EQ(result.status, StreamStatus::NoMemory);
            // The size is known because the file opened, even though no buffer could be had, in
            // contrast to the CantOpen test where sizeFound stays -1.
            EXPECT_EQ(result.fileSize, Size);
            EXPECT_EQ(sizeFound.load(), Size) << "told as soon as the file is open";
            EXPECT_EQ(work.starts, 0) << "the work starts only once the buffers are had";
            EXPECT_EQ(Reads.load(), 0);
        }
        {
            SCOPED_TRACE("the work's own memory cannot be had");
            const Watched watched;
            Recorder work(ordered, 4);
            work.refuse = true;
            StreamOptions options;
            options.ordered = ordered;
            const StreamResult result = StreamFile(path, work, options);
            EXPECT_EQ(result.status, StreamStatus::NoMemory);
            // Start ran once and refused, and the pass ended then without a single read.
            EXPECT_EQ(work.starts, 1);
            EXPECT_EQ(Reads.load(), 0);
            EXPECT_EQ(result.bytesRead, 0);
        }
    }
}

TEST(StreamFile, WhatCannotBeOpenedIsRefusedAtOnce) {
    FixtureDir dir;
    const std::string fifo = dir.PathOf(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A missing file, an empty name and a FIFO with no writer. The test returning at all shows the
    // FIFO is refused rather than waited on.
    for (const std::string& path : {dir.PathOf(QStringLiteral("missing")), dir.PathOf(QString()), fifo}) {
        SCOPED_TRACE(path);
        Recorder work;
        std::atomic<std::int64_t> sizeFound{-1};
        StreamOptions options;
        options.sizeFound = &sizeFound;
        const StreamResult result = StreamFile(path, work, options);
        EXPECT_EQ(result.status, StreamStatus::CantOpen);
        EXPECT_EQ(result.fileSize, 0);
        // Left at its initial -1: no size is reported for what could not be opened.
        EXPECT_EQ(sizeFound.load(), -1);
        EXPECT_EQ(work.starts, 0);
    }
}

TEST(StreamThreadsFor, TwoFromTwoThreadStreamBytesWhenTwoProcessorsAreFree) {
    EXPECT_GE(UsableProcessors(), 1);
    // Zero bytes still run on one thread. The switch to two comes at exactly TwoThreadStreamBytes,
    // and only with a second usable processor.
    EXPECT_EQ(StreamThreadsFor(0), 1);
    EXPECT_EQ(StreamThreadsFor(TwoThreadStreamBytes - 1), 1);
    EXPECT_EQ(StreamThreadsFor(TwoThreadStreamBytes), TwoProcessorsFree() ? 2 : 1);
    const OneProcessor pinned;
    // Usable processors follow the thread's affinity mask, so pinning to one makes the large range
    // fall back to one thread.
    EXPECT_EQ(UsableProcessors(), 1);
    EXPECT_EQ(StreamThreadsFor(TwoThreadStreamBytes), 1);
}

}  // namespace

namespace {

// Keeps every chunk's bytes and where they were said to start.
class StreamRecorder final : public StreamWork {
public:
    // A plainer recorder for descriptor passes: it appends every chunk's bytes in the order taken,
    // notes each offset and counts deliveries.
    bool Start(const StreamStart& start) override {
        started = start;
        return true;
    }
    void Take(const StreamChunk& chunk) override {
        offsets.push_back(chunk.offset);
        bytes.append(reinterpret_cast<const char*>(chunk.bytes.data()), static_cast<qsizetype>(chunk.bytes.size()));
    }
    void Deliver(const StreamChunk&) override { ++delivered; }
    StreamStart started;
    std::vector<std::int64_t> offsets;
    QByteArray bytes;
    int delivered = 0;
};

}  // namespace

// A pipe written in small pieces: every chunk full but the last, in order, the size unknown.
TEST(StreamDescriptor, APipeInFullChunksUntilItsEnd) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Two full chunks and 1000 bytes more, so the last chunk is short.
    const QByteArray sent = Scrambled(static_cast<int>(2 * StreamChunkBytes + 1000), 5);
    // Writing in 999-byte pieces makes single reads return less than a chunk, so the pass must
    // gather reads into full chunks. Closing the write end gives the reader its end of input.
    std::thread writer([&] {
        for (qsizetype at = 0; at < sent.size(); at += 999)
            (void)!::write(fds[1], sent.constData() + at, static_cast<std::size_t>(std::min<qsizetype>(999, sent.size() - at)));
        ::close(fds[1]);
    });
    StreamRecorder work;
    StreamOptions options;
    options.ordered = true;
    const StreamResult result = StreamDescriptor(fds[0], work, options);
    // Joined only after the pass returns, because the writer can block on a full pipe until the
    // pass reads.
    writer.join();
    ::close(fds[0]);
    EXPECT_EQ(result.status, StreamStatus::Ok);
    EXPECT_EQ(result.bytesRead, sent.size());
    // A pipe has no size, reported as -1.
    EXPECT_EQ(work.started.fileSize, -1);
    EXPECT_EQ(work.bytes, sent);
    // Chunks start on chunk edges, the first two full and the third holding the last 1000 bytes.
    EXPECT_EQ(work.offsets, (std::vector<std::int64_t>{0, StreamChunkBytes, 2 * StreamChunkBytes}));
    EXPECT_EQ(work.delivered, 3);
}

// A descriptor whose read fails (a folder) ends ReadFailed, having taken nothing.
TEST(StreamDescriptor, AReadThatFailsEndsReadFailed) {
    // Reading from a directory descriptor fails, which gives a read error without any seam.
    const int folder = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    StreamRecorder work;
    const StreamResult result = StreamDescriptor(folder, work);
    ::close(folder);
    EXPECT_EQ(result.status, StreamStatus::ReadFailed);
    // The failure came on the first read, so Take never ran.
    EXPECT_TRUE(work.offsets.empty());
}
