// Byte pairs counted exactly: against a plain count, across pieces and the chunks of a file
// that two threads read, and at the ends.

#include "engine/pair_count.h"

#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Builds the reference count: each neighbouring pair goes to index (earlier byte << 8) | later
// byte, so 4Dh then 5Ah lands at 0x4D5A. The loop starts at 1, so empty or one-byte input yields
// no pair, and n bytes yield n - 1.
PairHistogram Plain(const std::vector<std::uint8_t>& bytes) {
    PairHistogram counts(PairValues, 0);
    for (std::size_t i = 1; i < bytes.size(); ++i) ++counts[static_cast<std::size_t>(bytes[i - 1]) << 8 | bytes[i]];
    return counts;
}

TEST(PairCounter, AgreesWithAPlainCountWhateverThePieces) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(10'007);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random() % 7 * 40);  // few values, many repeats
    const PairHistogram expected = Plain(bytes);
    // 10007 is no multiple of 2, 3 or 4096, so those splits end on a short piece. With pieces of
    // one byte, every pair spans two Add calls, so the counter must carry the last byte of one
    // call into the next.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4096}, bytes.size()}) {
        SCOPED_TRACE(piece);
        PairCounter counter;
        // The last piece is cut to what is left; with 4096 it is 10007 - 8192 = 1815 bytes.
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            counter.Add(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
        PairHistogram counts;
        counter.MoveTo(counts);
        EXPECT_EQ(counts, expected);
    }
}

TEST(PairCounter, ShortRunsAndStartingAgain) {
    PairCounter counter;
    PairHistogram counts;
    // A counter given no bytes still fills a full PairValues histogram of zeros, not an empty
    // vector.
    counter.MoveTo(counts);
    EXPECT_EQ(counts, PairHistogram(PairValues, 0));  // no bytes: no pairs
    const std::vector<std::uint8_t> one = {0x4D};
    counter.Add(one);
    counter.MoveTo(counts);
    EXPECT_EQ(counts, PairHistogram(PairValues, 0));  // one byte: no pair
    const std::vector<std::uint8_t> mz = {0x4D, 0x5A};
    counter.Add(one);
    counter.MoveTo(counts);  // starts again: the 4Dh above is no first byte of a pair
    counter.Add(std::span(mz).subspan(1));
    PairHistogram after;
    counter.MoveTo(after);
    EXPECT_EQ(after[0x4D5A], 0);
    // After the reset, the whole pair in one Add is counted once.
    counter.Add(mz);
    counter.MoveTo(after);
    EXPECT_EQ(after[0x4D5A], 1);
}


// ---- the pairs of a file, on the streaming pass ----

QByteArray FewValues(std::int64_t size, unsigned seed) {
    // Each byte is one of the four characters of the literal, picked by random() % 4. The seed
    // fixes the content, so a given seed always gives the same bytes.
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    std::mt19937 random(seed);
    for (char& b : bytes) b = "\x00\x4D\x5A\xFF"[random() % 4];
    return bytes;
}

PairHistogram Plain(const QByteArray& bytes, ByteRange range) {
    // The range is cut to the file first, so the expected count covers only bytes inside it, and
    // pairs across the range's ends are left out.
    const ByteRange within = range.ClampedTo(bytes.size());
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    return Plain(std::vector<std::uint8_t>(data + within.start, data + within.end));
}

// Sizes and ranges around the chunk borders, one thread and two: a pair across two chunks
// that different threads read is counted once, and none across the range's ends.
TEST(CountPairsFile, EveryNeighbouringPairOnceAcrossChunksAndThreads) {
    constexpr std::int64_t Chunk = StreamChunkBytes;
    struct Case {
        std::int64_t size;
        ByteRange range;
        const char* why;
    };
    // Sizes sit on or just past chunk borders. Chunk + 1 leaves a final chunk of one byte whose
    // only pair begins in the chunk before.
    const Case cases[] = {
        {0, WholeFile, "an empty file has no pair"},
        {1, WholeFile, "one byte has no pair"},
        {2, WholeFile, "two bytes, one pair"},
        {Chunk + 1, WholeFile, "the last pair crosses into a one-byte chunk"},
        {3 * Chunk, WholeFile, "whole chunks, one thread"},
        {TwoThreadStreamBytes + 7 * Chunk + 3, WholeFile, "two threads share the chunks"},
        {TwoThreadStreamBytes + 5 * Chunk, {Chunk - 1, TwoThreadStreamBytes + 3 * Chunk + 1}, "a range off the borders"},
        {TwoThreadStreamBytes, {5, 3 * Chunk}, "a range in one thread"},
        {3 * Chunk, {Chunk, 5 * Chunk}, "a range past the end is cut to the file"},
    };
    FixtureDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Seeding with the size gives each case its own bytes.
        const QByteArray bytes = FewValues(c.size, static_cast<unsigned>(c.size));
        const std::string path = dir.Write(QStringLiteral("f%1").arg(c.size), bytes);
        CountControl control;
        const PairCountResult result = CountPairsFile(path, c.range, control);
        ASSERT_EQ(result.status, ReadStatus::Ok);
        const PairHistogram expected = Plain(bytes, c.range);
        EXPECT_EQ(result.counts, expected);
        // A range of n bytes holds n - 1 pairs, or none when empty. For {5, 3 * Chunk} on a 3 *
        // Chunk file, that is 3 * Chunk - 5 bytes and 3 * Chunk - 6 pairs.
        const std::int64_t length = c.range.ClampedTo(c.size).Length();
        EXPECT_EQ(result.pairs, std::max<std::int64_t>(length - 1, 0));
        EXPECT_EQ(result.bytesCounted, length);
    }
}

// A fixture whose pairs are counted here by hand.
TEST(CountPairsFile, ASmallFileAgainstACountWrittenOut) {
    FixtureDir dir;
    // The explicit length of 8 keeps the bytes after the embedded zero bytes; eight bytes give
    // seven pairs.
    const std::string path = dir.Write(QStringLiteral("mz"), QByteArray("MZMZ\x00\x00\x00Z", 8));
    CountControl control;
    const PairCountResult result = CountPairsFile(path, WholeFile, control);
    ASSERT_EQ(result.status, ReadStatus::Ok);
    PairHistogram expected(PairValues, 0);
    expected[0x4D5A] = 2;  // M Z, twice
    expected[0x5A4D] = 1;  // Z M
    expected[0x5A00] = 1;  // Z 00
    expected[0x0000] = 2;  // 00 00, twice in a run of three
    expected[0x005A] = 1;  // 00 Z
    EXPECT_EQ(result.counts, expected);
    EXPECT_EQ(result.pairs, 7);
}

TEST(CountPairsFile, RefusesWhatCannotBeReadAndStopsWhenCancelled) {
    FixtureDir dir;
    CountControl control;
    EXPECT_EQ(CountPairsFile(dir.PathOf(QStringLiteral("absent")), WholeFile, control).status, ReadStatus::CantOpen);
    // A folder opens as a path but cannot be read as a file, and it counts as CantOpen like a
    // missing one.
    EXPECT_EQ(CountPairsFile(QFile::encodeName(dir.Folder()).toStdString(), WholeFile, control).status,
              ReadStatus::CantOpen);
    const std::string path = dir.Write(QStringLiteral("f"), FewValues(TwoThreadStreamBytes, 1));
    // Cancel is set before the call, and the file is big enough for two threads; the result then
    // holds no partial counts.
    control.cancel = true;
    const PairCountResult cancelled = CountPairsFile(path, WholeFile, control);
    EXPECT_EQ(cancelled.status, ReadStatus::Cancelled);
    EXPECT_TRUE(cancelled.counts.empty());
}

TEST(CountPairsStream, APipeAcrossItsChunks) {
    const QByteArray bytes = FewValues(3 * StreamChunkBytes + 5, 3);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Writing happens on its own thread because a pipe holds only a bounded buffer, so writing it
    // all before reading could block. Closing the write end gives the reader its end of input.
    std::thread writer([&] {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fds[1], bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
            if (n <= 0) break;
            done += n;
        }
        ::close(fds[1]);
    });
    const PairCountResult result = CountPairsStream(fds[0]);
    // Joined before the read end is closed, so the writer never writes to a closed pipe.
    writer.join();
    ::close(fds[0]);
    ASSERT_EQ(result.status, ReadStatus::Ok);
    EXPECT_EQ(result.counts, Plain(bytes, WholeFile));
}

}  // namespace
