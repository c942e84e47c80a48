// The Strings view's logic: the filter (a substring in either case, or a regular expression),
// one page of the matching runs and the count of all, and the note under the list.

#include "strings/string_page.h"
#include "strings/strings_model.h"

#include "support/temp_files.h"

#include <gtest/gtest.h>

namespace {

// A plain filter matches a substring in either case. An empty filter matches everything in both
// modes. A tab in the filter is matched literally.
TEST(StringFilter, SubstringInEitherCaseOrARegularExpression) {
    struct Case {
        const char* filter;
        bool regex;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"", false, "anything", true},       {"LIB", false, "/usr/lib/x", true},
        {"libc", false, "libz.so", false},   {"^_Z", true, "_ZN3foo", true},
        {"^_Z", true, "a_ZN", false},        {"\\.so\\.[0-9]+$", true, "libc.so.6", true},
        {"", true, "anything", true},        {"a\tb", false, "xA\tBy", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        // The filters are ASCII, so fromLatin1 keeps their bytes as they are.
        const StringFilter filter(QString::fromLatin1(c.filter), c.regex);
        EXPECT_TRUE(filter.Valid());
        EXPECT_EQ(filter.Matches(c.text), c.matches);
    }
    const StringFilter broken(QStringLiteral("(unclosed"), true);
    EXPECT_FALSE(broken.Valid());
    EXPECT_FALSE(broken.Problem().isEmpty());
    // An invalid expression matches nothing, not even its own text.
    EXPECT_FALSE(broken.Matches("(unclosed"));
}

// Runs "r0000001" ... one after another, each ended by a 00h 01h pair.
QByteArray ManyRuns(int count) {
    QByteArray bytes;
    // Each run is "r" plus seven digits (8 bytes) and then two bytes that end it, 10 bytes in all,
    // so run i starts at offset 10 * i.
    for (int i = 0; i < count; ++i) bytes += "r" + QByteArray::number(i).rightJustified(7, '0') + QByteArray("\x00\x01", 2);
    return bytes;
}

TEST(FindStringPage, APageOfTheMatchesAndTheCountOfAll) {
    FixtureDir dir;
    // Two full pages plus five runs, so a third page holds only five.
    const int count = static_cast<int>(StringPageRows) * 2 + 5;
    const std::string path = dir.Write(QStringLiteral("runs.bin"), ManyRuns(count));
    StringQuery query;
    WorkControl control;
    StringPage first = FindStringPage(path, query, control);
    EXPECT_EQ(first.status, StreamStatus::Ok);
    EXPECT_EQ(first.matches, count);
    // The first page is full even though the count covers all the matches.
    ASSERT_EQ(static_cast<std::int64_t>(first.runs.size()), StringPageRows);
    EXPECT_EQ(first.runs.front().text, "r0000000");
    // The note shows a page as 100,000 runs, and 1-based positions with grouped digits.
    EXPECT_EQ(StringPageNote(first, QStringLiteral(",")), QStringLiteral("Runs 1 to 100,000 of 200,005 (page 1 of 3)"));
    // Pages are numbered from zero here: page 2 is the third page in the note.
    query.page = 2;
    const StringPage last = FindStringPage(path, query, control);
    ASSERT_EQ(last.runs.size(), 5u);
    // The third page starts at run 2 * StringPageRows, 10 bytes each.
    EXPECT_EQ(last.runs.front().offset, 2 * StringPageRows * 10);
    EXPECT_EQ(StringPageNote(last, QStringLiteral(",")), QStringLiteral("Runs 200,001 to 200,005 of 200,005 (page 3 of 3)"));
    query = {};
    // Matches r0000100 through r0000199, exactly 100 runs.
    query.filter = QStringLiteral("^r00001[0-9]{2}$");
    query.regularExpression = true;
    const StringPage filtered = FindStringPage(path, query, control);
    EXPECT_EQ(filtered.matches, 100);
    // When everything fits on one page, the note gives only the count.
    EXPECT_EQ(StringPageNote(filtered, QStringLiteral(",")), QStringLiteral("100 runs"));
    EXPECT_EQ(StringBytes(filtered.runs[0]), (ByteRange{1000, 1008}));  // "r0000100", ten bytes a run
}

TEST(StringsModel, CellsOfARunAndOneResetAPage) {
    StringsModel model;
    int resets = 0, inserts = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    // Each run is given as offset, length, encoding and text. The second run's length of 3000 is
    // longer than its text.
    model.SetRuns({{0x1A2B, 5, StringEncoding::Ascii, "hello"}, {7, 3000, StringEncoding::Utf16Le, "wide"}});
    // SetRuns replaces the rows with one model reset and no row inserts.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(inserts, 0);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 4);
    const auto cell = [&](int row, int column) { return model.data(model.index(row, column)).toString(); };
    EXPECT_EQ(cell(0, StringsModel::OffsetColumn), QStringLiteral("00001A2Bh"));
    EXPECT_EQ(cell(0, StringsModel::EncodingColumn), QStringLiteral("ASCII"));
    EXPECT_EQ(cell(1, StringsModel::EncodingColumn), QStringLiteral("UTF-16LE"));
    EXPECT_EQ(cell(1, StringsModel::LengthColumn), QStringLiteral("3000"));
    EXPECT_EQ(cell(0, StringsModel::TextColumn), QStringLiteral("hello"));
    // The tooltip appears when the length exceeds the characters held.
    EXPECT_EQ(model.data(model.index(1, StringsModel::TextColumn), Qt::ToolTipRole).toString(),
              QStringLiteral("3000 characters; the first 4 are shown"));
    // UTF-16LE takes two bytes a character: 3000 characters from offset 7 end at 6007.
    EXPECT_EQ(StringBytes(model.Runs()[1]), (ByteRange{7, 6007}));
}

}  // namespace
