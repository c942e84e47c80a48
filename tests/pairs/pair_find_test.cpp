// The pair a double click looks for: across two reads, as the file's last two bytes, from
// the focus on and wrapping at the end.

#include "pairs/pair_find.h"

#include "support/temp_files.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t Read = std::int64_t{1} << 20;  // the search's read size

TEST(FindNextPair, AcrossReadsAtTheEndAndFromTheFocus) {
    QByteArray bytes(static_cast<qsizetype>(2 * Read + 5), 'x');
    const auto put = [&](std::int64_t at) {
        bytes[static_cast<qsizetype>(at)] = 'M';
        bytes[static_cast<qsizetype>(at + 1)] = 'Z';
    };
    put(Read - 1);            // split by the first two reads
    put(2 * Read - 1);        // split by the next two
    put(bytes.size() - 2);    // the file's last two bytes
    bytes[0] = 'Z';           // a 'Z' with no 'M' before it
    FixtureDir dir;
    const std::string path = dir.Write(QStringLiteral("mz"), bytes);
    struct Case {
        std::optional<std::int64_t> focus;
        std::int64_t expected;
        bool wrapped;
        const char* why;
    };
    const Case cases[] = {
        {std::nullopt, Read - 1, false, "no focus: from the start"},
        {Read - 1, 2 * Read - 1, false, "from the focus on, not at it"},
        {2 * Read - 1, bytes.size() - 2, false, "the last two bytes"},
        {bytes.size() - 2, Read - 1, true, "past the end: from the start again"},
        {bytes.size() - 1, Read - 1, true, "from the last byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SearchControl control;
        const PatternHit hit = FindNextPair(path, 'M', 'Z', c.focus, control);
        ASSERT_EQ(hit.status, SearchStatus::Ok);
        EXPECT_EQ(hit.offset, c.expected);
        EXPECT_EQ(hit.wrapped, c.wrapped);
    }
    SearchControl control;
    EXPECT_FALSE(FindNextPair(path, 'Z', 'M', std::nullopt, control).offset) << "Z M does not occur";
    EXPECT_EQ(FindNextPair(dir.PathOf(QStringLiteral("absent")), 'M', 'Z', std::nullopt, control).status,
              SearchStatus::CantOpen);
}

}  // namespace
