// Finding the next occurrence of a byte value: wrapping, piece boundaries, files beyond
// 4 GiB, files that are gone.

#include "engine/byte_search.h"

#include "support/odd_files.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteSearch, FindsTheNextOccurrenceAndWrapsAtTheEnd) {
    FixtureDir dir;
    const std::string file = dir.Write(QStringLiteral("abc"), "abcabc");
    struct Case {
        char value;
        std::int64_t from;
        std::optional<std::int64_t> found;
    };
    const Case cases[] = {
        {'b', 0, 1}, {'b', 1, 1}, {'b', 2, 4}, {'b', 5, 1}, {'b', 6, 1},  // from the end: the start again
        {'a', 1, 3}, {'c', 99, 2},                                        // past the end counts as the end
        {'z', 0, std::nullopt}, {'z', 4, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.value) + " from " + std::to_string(c.from));
        const ByteSearchResult result = FindByteFrom(file, static_cast<std::uint8_t>(c.value), c.from);
        EXPECT_FALSE(result.failed);
        EXPECT_EQ(result.offset, c.found);
    }
    const std::string empty = dir.Write(QStringLiteral("empty"), "");
    EXPECT_EQ(FindByteFrom(empty, 0, 0).offset, std::nullopt);
}

TEST(ByteSearch, PiecesJoinWithoutAGap) {
    OddFiles files;
    const std::int64_t piece = std::int64_t{1} << 20;
    for (const std::int64_t at : {piece - 1, piece, piece + 1, 3 * piece - 1}) {
        SCOPED_TRACE(at);
        const std::string file = files.Sparse("pieces", 3 * piece, {{at, 0x42}});
        EXPECT_EQ(FindByteFrom(file, 0x42, 0).offset, at);
        EXPECT_EQ(FindByteFrom(file, 0x42, at + 1).offset, at);  // found again after wrapping
    }
}

TEST(ByteSearch, SparseFilesBeyondFourGiB) {
    OddFiles files;
    const std::int64_t at = (std::int64_t{4} << 30) + 3;
    const std::string file = files.Sparse("big", at + 65536, {{at, 0x42}});
    EXPECT_EQ(FindByteFrom(file, 0x42, 0).offset, at);
    EXPECT_EQ(FindByteFrom(file, 0x43, 0).offset, std::nullopt);
    EXPECT_EQ(FindByteFrom(file, 0x00, at).offset, at + 1);
}

TEST(ByteSearch, AFileThatIsGoneOrACancelledSearchFindsNothing) {
    FixtureDir dir;
    const ByteSearchResult gone = FindByteFrom(dir.PathOf(QStringLiteral("gone")), 0, 0);
    EXPECT_TRUE(gone.failed);
    EXPECT_FALSE(gone.offset);
    const std::string file = dir.Write(QStringLiteral("f"), "xyz");
    const std::atomic<bool> cancel{true};
    EXPECT_FALSE(FindByteFrom(file, 'y', 0, &cancel).offset);
}

// The progress a bar shows: the file's size, and the bytes looked at, a MiB piece at a time,
// over both parts of a search that wraps, never more than the size.
TEST(ByteSearch, TellsHowFarItHasGot) {
    FixtureDir dir;
    constexpr qsizetype Piece = 1 << 20;
    QByteArray bytes(3 * Piece + 10, 'a');
    bytes[2 * Piece + 5] = 'b';
    const std::string file = dir.Write(QStringLiteral("f"), bytes);
    struct Case { std::int64_t from; char value; std::optional<std::int64_t> found; std::int64_t looked; const char* why; };
    const Case cases[] = {{0, 'b', 2 * Piece + 5, 3 * Piece, "found in the third piece"},
                          {0, 'z', std::nullopt, 3 * Piece + 10, "not found: the whole file"},
                          {Piece, 'z', std::nullopt, 3 * Piece + 10, "wrapping: still the whole file, once"},
                          {2 * Piece + 6, 'b', 2 * Piece + 5, 3 * Piece + 10, "found after wrapping"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SearchProgress progress;
        EXPECT_EQ(FindByteFrom(file, static_cast<std::uint8_t>(c.value), c.from, nullptr, &progress).offset, c.found);
        EXPECT_EQ(progress.size.load(), 3 * Piece + 10);
        EXPECT_EQ(progress.looked.load(), c.looked);
    }
}

}  // namespace
