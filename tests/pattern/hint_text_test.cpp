#include "pattern/hint_text.h"

#include <gtest/gtest.h>

namespace {

const QString Comma = QStringLiteral(",");

TEST(HintText, WorkedExamples) {
    EXPECT_EQ(HintText(756, 0x41, 13, 5, Comma), QStringLiteral("Offset (hex): 2F4h\r\n"
                                                                "Offset (dec): 756d\r\n"
                                                                "Byte No.    : 757\r\n"
                                                                "Value: 41h - 065d - \"A\"\r\n"
                                                                "Col: 13 - Row: 5"));
    EXPECT_EQ(HintText(1'231'640, 0x0D, 1001, 125, Comma), QStringLiteral("Offset (hex): 12CB18h\r\n"
                                                                        "Offset (dec): 1231640d\r\n"
                                                                        "Byte No.    : 1,231,641\r\n"
                                                                        "Value: 0Dh - 013d - \" \"\r\n"
                                                                        "Col: 1001 - Row: 125"));
}

TEST(HintText, FirstByteAndOffsetsBeyond32Bits) {
    EXPECT_EQ(HintText(0, 0, 1, 1, Comma), QStringLiteral("Offset (hex): 00h\r\n"
                                                          "Offset (dec): 0d\r\n"
                                                          "Byte No.    : 1\r\n"
                                                          "Value: 00h - 000d - \" \"\r\n"
                                                          "Col: 1 - Row: 1"));
    EXPECT_TRUE(HintText(5'000'000'000, 0xFF, 1, 1, Comma)
                    .startsWith(QStringLiteral("Offset (hex): 12A05F200h\r\nOffset (dec): 5000000000d\r\n"
                                               "Byte No.    : 5,000,000,001\r\nValue: FFh - 255d - \"")));
}

TEST(QuotedByteChar, BlanksForControlsThatBreakLinesOthersAsTheCodePageHasThem) {
    struct Case { std::uint8_t value; QString expected; const char* why; };
    const Case cases[] = {
        {0x00, QStringLiteral("\" \""), "NUL"},
        {0x09, QStringLiteral("\" \""), "tab"},
        {0x0A, QStringLiteral("\" \""), "line feed"},
        {0x0D, QStringLiteral("\" \""), "carriage return"},
        {0x20, QStringLiteral("\" \""), "space, by the general rule"},
        {0x41, QStringLiteral("\"A\""), "A"},
        {0x01, QStringLiteral("\"\x01\""), "other controls are not replaced"},
        {0x80, QStringLiteral("\"\u20AC\""), "euro sign of the code page"},
        {0xE9, QStringLiteral("\"\u00E9\""), "e acute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(QuotedByteChar(c.value), c.expected);
    }
}

}  // namespace
