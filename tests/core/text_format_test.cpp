/*
 * Table-driven tests of three text helpers, each case pairing an input with the exact string
 * expected. GroupThousands runs as a parameterized suite, one generated test per row. Pad3 pads to
 * three digits with the minus sign ahead of the zeros. FolderPart and FileNamePart split a path at
 * its last slash.
 */
#include "core/text_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// One row: the value, the separator as UTF-8, the expected text as UTF-16, and the suffix gtest
// gives the generated test, which must be a valid identifier and unique across rows.
struct GroupCase { std::int64_t value; const char* separator; const char16_t* expected; const char* name; };
const GroupCase GroupCases[] = {
    {0, ",", u"0", "Zero"},
    {999, ",", u"999", "NoSeparatorBelowAThousand"},
    {1000, ",", u"1,000", "FirstSeparator"},
    {1234567, ",", u"1,234,567", "TwoSeparators"},
    {100000, ",", u"100,000", "FullLeadingGroup"},
    {-1234, ",", u"-1,234", "MinusBeforeTheDigits"},
    {-999, ",", u"-999", "NegativeWithoutSeparator"},
    {5'368'709'120, ",", u"5,368,709,120", "Beyond32Bits"},
    {std::numeric_limits<std::int64_t>::max(), ",", u"9,223,372,036,854,775,807", "LargestInt64"},
    {std::numeric_limits<std::int64_t>::min(), ",", u"-9,223,372,036,854,775,808", "SmallestInt64"},
    {1234567, ".", u"1.234.567", "DotSeparator"},
    {1234567, "\u00A0", u"1\u00A0234\u00A0567", "NoBreakSpaceSeparator"},
    {1234567, "", u"1234567", "EmptySeparator"},
};

class GroupThousandsTest : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupThousandsTest, InsertsSeparator) {
    const GroupCase& c = GetParam();
    // The separator is decoded from UTF-8, so the two-byte no-break space arrives as a single
    // character and matches the UTF-16 expectation.
    EXPECT_EQ(GroupThousands(c.value, QString::fromUtf8(c.separator)), QString::fromUtf16(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, GroupThousandsTest, testing::ValuesIn(GroupCases),
                         [](const testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

TEST(Pad3, ZeroPadsToThreeDigitsSignInFront) {
    struct Case { std::int64_t value; const char* expected; };
    // Padding counts digits only. -5 becomes -005, not -05. Values of four or more digits, such as
    // -1000 and the smallest int64, keep their full length.
    const Case cases[] = {{0, "000"},       {7, "007"},     {65, "065"},   {255, "255"},
                          {1000, "1000"},   {-5, "-005"},   {-1, "-001"},  {-123, "-123"},
                          {-1000, "-1000"}, {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Pad3(c.value), QString::fromLatin1(c.expected));
    }
}

}  // namespace

namespace {

// Only '/' separates folders: ':' and '\' are ordinary characters of a Linux file name.
TEST(PathParts, FolderEndsAtTheLastSlashOnly) {
    // Each path is checked both ways. A path ending in '/' has an empty name, and the empty path
    // gives two empty parts.
    struct Case { const char* path; const char* folder; const char* name; };
    const Case cases[] = {
        {"/data/scan 12:30.bin", "/data/", "scan 12:30.bin"},
        {"/data/back\\slash.bin", "/data/", "back\\slash.bin"},
        {"C:name", "", "C:name"},
        {"plain", "", "plain"},
        {"/", "/", ""},
        {"/top", "/", "top"},
        {"dir/sub/", "dir/sub/", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderPart(c.path), c.folder);
        EXPECT_EQ(FileNamePart(c.path), c.name);
    }
}

}  // namespace
