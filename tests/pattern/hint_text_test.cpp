/*
 * Checks the text of the hover read-out. HintText turns an offset, a byte value, a 1-based column
 * and row, and a list separator into five lines joined by CRLF. QuotedByteChar renders one byte
 * between double quotes. WithClassLine and WithEntropyLine append a sixth line after another CRLF.
 * The expected strings fix the formats: hex with an h suffix and at least two digits, decimal with
 * a d suffix, the byte number grouped in threes by the separator, and the value as hex,
 * three-digit decimal and quoted character.
 */
#include "pattern/hint_text.h"

#include <gtest/gtest.h>

namespace {

// The separator every HintText call here groups the byte number with; "1,231,641" shows it between
// groups of three digits.
const QString ListComma = QStringLiteral(",");

TEST(HintText, WorkedExamples) {
    // 756 is 2F4h; the byte number is the offset plus one, 757, because offsets count from 0 and
    // byte numbers from 1.
    EXPECT_EQ(HintText(756, 0x41, 13, 5, ListComma), QStringLiteral("Offset (hex): 2F4h\r\n"
                                                                "Offset (dec): 756d\r\n"
                                                                "Byte No.    : 757\r\n"
                                                                "Value: 41h - 065d - \"A\"\r\n"
                                                                "Col: 13 - Row: 5"));
    // 1,231,640 is 12CB18h, and its byte number 1,231,641 is grouped with the separator; the
    // carriage return 0Dh shows as a blank between the quotes.
    EXPECT_EQ(HintText(1'231'640, 0x0D, 1001, 125, ListComma), QStringLiteral("Offset (hex): 12CB18h\r\n"
                                                                        "Offset (dec): 1231640d\r\n"
                                                                        "Byte No.    : 1,231,641\r\n"
                                                                        "Value: 0Dh - 013d - \" \"\r\n"
                                                                        "Col: 1001 - Row: 125"));
}

TEST(HintText, FirstByteAndOffsetsBeyond32Bits) {
    // Offset 0 still gets two hex digits, 00h, and value 0 gets three decimal ones, 000d.
    EXPECT_EQ(HintText(0, 0, 1, 1, ListComma), QStringLiteral("Offset (hex): 00h\r\n"
                                                          "Offset (dec): 0d\r\n"
                                                          "Byte No.    : 1\r\n"
                                                          "Value: 00h - 000d - \" \"\r\n"
                                                          "Col: 1 - Row: 1"));
    // 5,000,000,000 is 12A05F200h, past 32 bits. The check stops at the opening quote, so the
    // character shown for FFh is left out of it.
    EXPECT_TRUE(HintText(5'000'000'000, 0xFF, 1, 1, ListComma)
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
    // SCOPED_TRACE labels any failure with the case's reason, so a table row that breaks names
    // itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(QuotedByteChar(c.value), c.expected);
    }
}

}  // namespace

namespace {

// The sixth line of the class and entropy colourings; the five lines above stay as they are.
TEST(HintText, SixthLineNamesTheClassOrWhatTheEntropyMeans) {
    // Any five-line read-out serves as the base; both helpers must leave it untouched and add CRLF
    // plus exactly one line.
    const QString five = HintText(16, 0x41, 1, 1, QStringLiteral(","));
    struct Case { QString line; const char* expected; };
    // One byte per class is used: 0Ah counts as text, 7Fh as control. Entropy values print with
    // two decimals and a word for their band.
    const Case cases[] = {
        {WithClassLine(five, 0x00), "Class: zero (00h)"},     {WithClassLine(five, 0x0A), "Class: text"},
        {WithClassLine(five, 0x7F), "Class: control"},        {WithClassLine(five, 0x80), "Class: high (80h-FEh)"},
        {WithClassLine(five, 0xFF), "Class: ones (FFh)"},     {WithEntropyLine(five, 0.0), "Entropy: 0.00 bits - constant"},
        {WithEntropyLine(five, 2.5), "Entropy: 2.50 bits - low"},
        {WithEntropyLine(five, 4.4), "Entropy: 4.40 bits - medium"},
        {WithEntropyLine(five, 6.2), "Entropy: 6.20 bits - high"},
        {WithEntropyLine(five, 7.22), "Entropy: 7.22 bits - random-like"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Asserted first so that mid() below starts just past the five lines and the CRLF, at
        // their size plus 2.
        ASSERT_TRUE(c.line.startsWith(five + QStringLiteral("\r\n")));
        EXPECT_EQ(c.line.mid(five.size() + 2), QString::fromLatin1(c.expected));
    }
}

}  // namespace
