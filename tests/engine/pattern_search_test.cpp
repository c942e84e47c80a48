// Finding a byte pattern in a file: next and previous with wrapping, hits across read
// pieces and at the file's ends, every hit of a range or of a stream, and files that cannot
// be read.

#include "engine/pattern_search.h"

#include "core/file_access.h"
#include "engine/stream_pass.h"

#include "support/odd_files.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

BytePattern Hex(const char* text) { return ParseHexPattern(text).pattern; }

PatternHit Find(const std::string& path, const BytePattern& pattern, std::int64_t from, bool backward,
                bool inclusive = false) {
    SearchControl control;
    return FindPattern(path, pattern, from, backward, inclusive, control);
}

std::vector<std::int64_t> All(const std::string& path, const BytePattern& pattern, ByteRange range = {}) {
    std::vector<std::int64_t> hits;
    SearchControl control;
    const HitCount count = FindAllPattern(path, pattern, range, [&](std::int64_t at) { hits.push_back(at); }, control);
    EXPECT_EQ(count.status, SearchStatus::Ok);
    EXPECT_EQ(count.hits, static_cast<std::int64_t>(hits.size()));
    return hits;
}

// The hits of `bytes` written down a pipe and searched as a stream.
std::vector<std::int64_t> StreamAll(const QByteArray& bytes, const BytePattern& pattern) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fds[1], bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
            if (n <= 0) break;
            done += n;
        }
        ::close(fds[1]);
    });
    std::vector<std::int64_t> hits;
    SearchControl control;
    const HitCount count = FindAllPatternStream(fds[0], pattern, [&](std::int64_t at) { hits.push_back(at); }, control);
    writer.join();
    ::close(fds[0]);
    EXPECT_EQ(count.status, SearchStatus::Ok);
    EXPECT_EQ(count.hits, static_cast<std::int64_t>(hits.size()));
    EXPECT_EQ(control.bytesDone.load(), bytes.size());
    return hits;
}

TEST(FindPattern, NextAndPreviousWrapAtTheEnds) {
    FixtureDir dir;
    //                                                 0123456789
    const std::string file = dir.Write(QStringLiteral("ab"), "xxABxxABxx");
    const BytePattern ab = TextPattern("AB", true).pattern;
    struct Case {
        std::int64_t from;
        bool backward;
        bool inclusive;
        std::int64_t found;
        bool wrapped;
    };
    const Case cases[] = {
        {0, false, true, 2, false}, {2, false, true, 2, false}, {2, false, false, 6, false},
        {6, false, false, 2, true},  {9, false, false, 2, true},  {9, true, false, 6, false},
        {6, true, false, 2, false},  {2, true, false, 6, true},   {0, true, false, 6, true},
        {6, true, true, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << (c.backward ? " back" : " on"));
        const PatternHit hit = Find(file, ab, c.from, c.backward, c.inclusive);
        EXPECT_EQ(hit.status, SearchStatus::Ok);
        EXPECT_EQ(hit.offset, c.found);
        EXPECT_EQ(hit.wrapped, c.wrapped);
    }
    const PatternHit none = Find(file, TextPattern("BA", true).pattern, 0, false);
    EXPECT_EQ(none.status, SearchStatus::Ok);
    EXPECT_FALSE(none.offset);
}

TEST(FindPattern, HitsAtTheFilesStartAndEndAndWithWildcards) {
    FixtureDir dir;
    const std::string file = dir.Write(QStringLiteral("elf"), QByteArray("\x7F" "ELF\x02\x01 ... \x1F\x8B\x08\x00", 15));
    EXPECT_EQ(Find(file, Hex("7F 45 4C 46"), 0, false, true).offset, 0);
    EXPECT_EQ(Find(file, Hex("1F 8B ?? 00"), 0, false).offset, 11);
    EXPECT_EQ(Find(file, Hex("?? ?? ?? 00"), 0, false).offset, 11);  // no anchor: every position is tried
    EXPECT_EQ(Find(file, Hex("8B 08 00 ??"), 0, false).offset, std::nullopt);  // would run past the end
    EXPECT_EQ(Find(file, Hex("7F 45"), 0, true).offset, 0);
}

TEST(FindPattern, AHitAcrossTwoReadsIsFoundOnce) {
    OddFiles files;
    const std::int64_t piece = std::int64_t{1} << 20;
    for (const std::int64_t at : {piece - 3, piece - 2, piece - 1, piece, 2 * piece - 1}) {
        SCOPED_TRACE(at);
        const std::string file = files.Sparse("seam", 3 * piece, {{at, 0xDE}, {at + 1, 0xAD}, {at + 2, 0xBE}, {at + 3, 0xEF}});
        EXPECT_EQ(All(file, Hex("DE AD BE EF")), std::vector<std::int64_t>{at});
        EXPECT_EQ(Find(file, Hex("DE AD BE EF"), 0, false).offset, at);
        EXPECT_EQ(Find(file, Hex("DE AD BE EF"), 3 * piece - 1, true).offset, at);
        EXPECT_EQ(Find(file, Hex("DE ?? BE ??"), at + 1, false).offset, at);  // found again after wrapping
    }
}

// Every way of scanning (a long anchor, two bytes tested sixteen starts at a time, one byte,
// none) against checking each start, over scrambled bytes with hits planted at the ends of
// the vectors, of the pieces read and of the file.
TEST(FindAllPattern, EachWayOfScanningFindsWhatCheckingEveryStartFinds) {
    const int piece = 1 << 20;
    const char* const patterns[] = {
        "DE ?? BE EF",                    // two bytes apart, a wildcard between
        "?? 00 ?? ?? 00",                 // two bytes of one value, wildcards first
        "41 41 41",                       // one value only: the pair is that value twice
        "?? 7F ??",                       // one byte: memchr
        "?? ??",                          // none: every start
        "4C 6F 6E 67 20 61 6E 63 68 6F",  // a long anchor: memmem
    };
    // At least 11 apart, so no plant overwrites another.
    // Across the file's pieces and the stream's chunks too.
    const std::int64_t plants[] = {0,         15,         32,        47,         79, 4095, StreamChunkBytes - 2,
                                   piece - 20, piece - 1, piece + 16, 2 * piece + 7};
    for (const char* text : patterns) {
        SCOPED_TRACE(text);
        const BytePattern pattern = Hex(text);
        QByteArray bytes = Scrambled(2 * piece + 40, 7);
        const auto size = static_cast<std::int64_t>(bytes.size());
        for (const std::int64_t at : plants)
            for (std::size_t i = 0; i < pattern.Size(); ++i)
                if (!pattern.IsWild(i)) bytes[static_cast<int>(at + static_cast<std::int64_t>(i))] = static_cast<char>(pattern.Bytes()[i]);
        for (std::size_t i = 0; i < pattern.Size(); ++i)  // and at the very end
            if (!pattern.IsWild(i)) bytes[static_cast<int>(size - static_cast<std::int64_t>(pattern.Size() - i))] = static_cast<char>(pattern.Bytes()[i]);
        std::vector<std::int64_t> expected;
        const auto* const data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        for (std::int64_t at = 0; at + static_cast<std::int64_t>(pattern.Size()) <= size; ++at)
            if (pattern.MatchesAt(data + at)) expected.push_back(at);
        ASSERT_GE(expected.size(), std::size(plants) + 1);
        FixtureDir dir;
        EXPECT_EQ(All(dir.Write(QStringLiteral("scrambled"), bytes), pattern), expected);
        EXPECT_EQ(StreamAll(bytes, pattern), expected);
    }
    // Letters in either case: the text planted in mixed case at a vector's end, and one byte off.
    QByteArray bytes = Scrambled(4096, 3);
    bytes.replace(14, 5, "hElLO");
    bytes.replace(200, 5, "HELLO");
    bytes.replace(300, 5, "HELL0");
    FixtureDir dir;
    EXPECT_EQ(All(dir.Write(QStringLiteral("text"), bytes), TextPattern("hello", false).pattern),
              (std::vector<std::int64_t>{14, 200}));
}

TEST(FindAllPattern, OverlappingHitsAndRanges) {
    FixtureDir dir;
    const std::string file = dir.Write(QStringLiteral("aaaa"), "AAAA-AAAA");
    const BytePattern aa = TextPattern("AA", true).pattern;
    EXPECT_EQ(All(file, aa), (std::vector<std::int64_t>{0, 1, 2, 5, 6, 7}));
    // A hit must lie wholly inside the range.
    EXPECT_EQ(All(file, aa, {1, 4}), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(All(file, aa, {2, 100}), (std::vector<std::int64_t>{2, 5, 6, 7}));
    EXPECT_EQ(All(file, TextPattern("aa", false).pattern, {4, 9}), (std::vector<std::int64_t>{5, 6, 7}));
}

TEST(FindAllPattern, ASparseFileWithNoHitEndsAndSaysSo) {
    OddFiles files;
    const std::string file = files.Sparse("empty", std::int64_t{64} << 20);
    SearchControl control;
    const HitCount count = FindAllPattern(file, Hex("7F 45 4C 46"), {}, {}, control);
    EXPECT_EQ(count.status, SearchStatus::Ok);
    EXPECT_EQ(count.hits, 0);
    EXPECT_EQ(control.bytesDone.load(), (std::int64_t{64} << 20) - 3);
}

TEST(FindPattern, FilesThatCannotBeReadAndCancels) {
    FixtureDir dir;
    EXPECT_EQ(Find(dir.PathOf(QStringLiteral("gone")), Hex("00"), 0, false).status, SearchStatus::CantOpen);
    EXPECT_EQ(Find(dir.Folder().toStdString(), Hex("00"), 0, false).status, SearchStatus::CantOpen);
    const std::string file = dir.Write(QStringLiteral("x"), "xyz");
    SearchControl control;
    control.cancel = true;
    const PatternHit hit = FindPattern(file, TextPattern("y", true).pattern, 0, false, true, control);
    EXPECT_EQ(hit.status, SearchStatus::Cancelled);
    EXPECT_FALSE(hit.offset);
    const HitCount count = FindAllPattern(file, TextPattern("y", true).pattern, {}, {}, control);
    EXPECT_EQ(count.status, SearchStatus::Cancelled);
}

TEST(FindPattern, AReadErrorIsReportedNotTakenForNoHit) {
    FixtureDir dir;
    const std::string file = dir.Write(QStringLiteral("x"), QByteArray(4096, 'x'));
    const ReadAtFn saved = ReadAtSeam;
    ReadAtSeam = [](int, void*, std::size_t, std::int64_t) -> long long {
        errno = EIO;
        return -1;
    };
    SearchControl control;
    const HitCount count = FindAllPattern(file, TextPattern("y", true).pattern, {}, {}, control);
    const PatternHit hit = Find(file, TextPattern("x", true).pattern, 0, false);
    ReadAtSeam = saved;
    EXPECT_EQ(count.status, SearchStatus::ReadFailed);
    EXPECT_EQ(hit.status, SearchStatus::ReadFailed);
    EXPECT_FALSE(hit.offset);
}

}  // namespace
