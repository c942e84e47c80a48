/*
 * Checks the readout under the graph. ValueAtX turns a mouse x into a byte value. ReadoutText
 * builds three lines joined by CRLF: the coordinates, the value in decimal, hex and as a
 * character, and its count grouped with the given separator.
 */
#include "main/readout_text.h"

#include "main/qstring_print.h"

#include <gtest/gtest.h>

#include <climits>
#include <string_view>

using namespace std::string_view_literals;

namespace {

TEST(ValueAtX, TwoColumnsPerValueHeldToTheByteRange) {
    struct Case { int x, value; };
    // Columns 4 and 5 are value 1, and x 133 is 65. Anything below 4, down to INT_MIN, gives 0,
    // and anything from 512, up to INT_MAX, gives 255, so the value never leaves 0 to 255.
    const Case cases[] = {{0, 0},   {1, 0},   {2, 0},   {3, 0},    {4, 1},      {5, 1},      {21, 9},
                          {133, 65}, {511, 254}, {512, 255}, {513, 255}, {514, 255}, {1000, 255}, {-1, 0},
                          {-5, 0},  {-4, 0},  {INT_MIN, 0}, {INT_MAX, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(ValueAtX(c.x), c.value);
    }
}

TEST(ReadoutText, ThreeLinesJoinedByCrLf) {
    ByteHistogram counts{};
    counts[0x41] = 1234;
    counts[0xE4] = 5'000'000'000;
    counts[0x20] = 7;
    struct Case { int x, y; std::u16string_view expected; const char* why; };
    // The character is shown as Windows-1252 text. Tab, line feed, carriage return, 30, 31 and the
    // ampersand show as a blank, while 0, 1, form feed and 81h go in unchanged. Coordinates pad to
    // three digits with the sign before the padding, and wider numbers keep every digit.
    const Case cases[] = {
        {133, 200, u"X:133 / Y:200\r\n065d - 41h - \"A\"\r\nCount: 1,234"sv, "worked example"},
        {1, 0, u"X:001 / Y:000\r\n000d - 00h - \"\0\"\r\nCount: 0"sv, "value 0: its character put in unchanged"},
        {5, 7, u"X:005 / Y:007\r\n001d - 01h - \"\x01\"\r\nCount: 0"sv, "columns 4 and 5 are value 1"},
        {21, 3, u"X:021 / Y:003\r\n009d - 09h - \" \"\r\nCount: 0"sv, "tab shows a blank"},
        {23, 3, u"X:023 / Y:003\r\n010d - 0Ah - \" \"\r\nCount: 0"sv, "line feed shows a blank"},
        {29, 3, u"X:029 / Y:003\r\n013d - 0Dh - \" \"\r\nCount: 0"sv, "carriage return shows a blank"},
        {62, 3, u"X:062 / Y:003\r\n030d - 1Eh - \" \"\r\nCount: 0"sv, "30 shows a blank"},
        {64, 3, u"X:064 / Y:003\r\n031d - 1Fh - \" \"\r\nCount: 0"sv, "31 shows a blank"},
        {78, 3, u"X:078 / Y:003\r\n038d - 26h - \" \"\r\nCount: 0"sv, "the ampersand shows a blank"},
        {27, 3, u"X:027 / Y:003\r\n012d - 0Ch - \"\f\"\r\nCount: 0"sv, "form feed is not replaced"},
        {66, 3, u"X:066 / Y:003\r\n032d - 20h - \" \"\r\nCount: 7"sv, "the blank is its own character"},
        {80, 3, u"X:080 / Y:003\r\n039d - 27h - \"'\"\r\nCount: 0"sv, "the value after the ampersand"},
        {458, 268, u"X:458 / Y:268\r\n228d - E4h - \"\u00E4\"\r\nCount: 5,000,000,000"sv,
         "E4h in Windows-1252, a 64-bit count"},
        {258, 3, u"X:258 / Y:003\r\n128d - 80h - \"\u20AC\"\r\nCount: 0"sv, "80h is the euro sign"},
        {260, 3, u"X:260 / Y:003\r\n129d - 81h - \"\x81\"\r\nCount: 0"sv, "81h, undefined in the code page, stays itself"},
        {511, 9, u"X:511 / Y:009\r\n254d - FEh - \"\u00FE\"\r\nCount: 0"sv, "last column of value 254"},
        {512, 9, u"X:512 / Y:009\r\n255d - FFh - \"\u00FF\"\r\nCount: 0"sv, "first column of value 255"},
        {514, 12, u"X:514 / Y:012\r\n255d - FFh - \"\u00FF\"\r\nCount: 0"sv, "right edge"},
        {-5, -1, u"X:-005 / Y:-001\r\n000d - 00h - \"\0\"\r\nCount: 0"sv, "left of the box: sign before the padding"},
        {1000, 12345, u"X:1000 / Y:12345\r\n255d - FFh - \"\u00FF\"\r\nCount: 0"sv, "wide numbers keep all digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The separator is passed in, so the expected text does not depend on the machine's
        // locale.
        EXPECT_EQ(ReadoutText(c.x, c.y, counts, QStringLiteral(",")),
                  QString::fromUtf16(c.expected.data(), static_cast<qsizetype>(c.expected.size())));
    }
}

TEST(ReadoutText, CountUsesTheSeparatorGiven) {
    ByteHistogram counts{};
    counts[0x41] = 1'234'567;
    // A no-break space separator groups by thousands, and an empty separator leaves the digits
    // ungrouped.
    EXPECT_EQ(ReadoutText(133, 200, counts, QString(QChar(0x00A0))),
              QStringLiteral("X:133 / Y:200\r\n065d - 41h - \"A\"\r\nCount: 1\u00A0234\u00A0567"));
    EXPECT_EQ(ReadoutText(133, 200, counts, QString()), QStringLiteral("X:133 / Y:200\r\n065d - 41h - \"A\"\r\nCount: 1234567"));
}

}  // namespace
