/*
 * Checks the go-to and export texts. ParseOffset reads a typed offset, CheckOffsetEntry judges it
 * against the file size, and OffsetEntryError words a rejection. OffsetClipText writes an offset
 * that ParseOffset reads back. PagePictureName and SavePageError name a saved page picture and its
 * failure. Parsing saturates at the int64 maximum, so an over-long number ends up beyond the end
 * of the file rather than negative.
 */
#include "pattern/page_jump.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

// Failures show texts, not bytes.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max();

TEST(ParseOffset, DecimalAndHexadecimalInTheReadOutsFormsToo) {
    struct Case { const char16_t* text; std::optional<std::int64_t> expected; const char* why; };
    // Accepted: decimal, optionally grouped in threes by commas and ending in d, and hexadecimal
    // with 0x or an h suffix but not both, with blanks around. Rejected: signs, exponents, inner
    // blanks, commas in hex, other digit scripts, and bare hex digits.
    const Case cases[] = {
        {u"0", 0, "offset 0"},
        {u"756", 756, "decimal"},
        {u"  756\t", 756, "blanks around are ignored"},
        {u"756d", 756, "decimal as the read-out writes it"},
        {u"0x2F4", 756, "hexadecimal"},
        {u"0X2f4", 756, "prefix and digits in either case"},
        {u"2F4h", 756, "hexadecimal as the read-out writes it"},
        {u"12cb18H", 1'231'640, "suffix in either case"},
        {u"0x0012CB18", 1'231'640, "leading zeros"},
        {u"5000000000", 5'000'000'000, "beyond 32 bits"},
        {u"9223372036854775807", Largest, "the largest 64-bit number"},
        {u"9223372036854775808", Largest, "one more saturates instead of wrapping to negative"},
        {u"0xFFFFFFFFFFFFFFFFFF", Largest, "far beyond 64 bits saturates too"},
        {u"", std::nullopt, "nothing typed"},
        {u"   ", std::nullopt, "only blanks"},
        {u"-1", std::nullopt, "no signs"},
        {u"+1", std::nullopt, "no signs"},
        {u"0x", std::nullopt, "prefix without digits"},
        {u"h", std::nullopt, "suffix without digits"},
        {u"2F4", std::nullopt, "hexadecimal digits need a prefix or suffix"},
        {u"0x12h", std::nullopt, "prefix and suffix together"},
        {u"12 34", std::nullopt, "a blank inside"},
        {u"1,000", 1'000, "thousands as the program prints them"},
        {u"1,000,000", 1'000'000, "groups of three"},
        {u" 12,345d ", 12'345, "grouped with the decimal suffix"},
        {u"0x3E8", 1'000, "the clipboard's hexadecimal"},
        {u"3E8h", 1'000, "the read-out's hexadecimal"},
        {u"1,00", std::nullopt, "a short group"},
        {u"1,0000", std::nullopt, "a long group"},
        {u"1000,000", std::nullopt, "a first group of four"},
        {u",000", std::nullopt, "an empty first group"},
        {u"1,000,", std::nullopt, "a comma at the end"},
        {u"1,,000", std::nullopt, "two commas"},
        {u"0x1,000", std::nullopt, "no commas in hexadecimal"},
        {u"1.000", std::nullopt, "a point is no separator"},
        {u"1e3", std::nullopt, "no exponents"},
        {u"\u0663\u0664", std::nullopt, "Arabic-Indic digits are no offset"},
        {u"\uFF11\uFF12", std::nullopt, "full-width digits are no offset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ParseOffset(QString::fromUtf16(c.text)), c.expected);
    }
}

TEST(CheckOffsetEntry, AcceptsOnlyOffsetsOfTheFilesBytes) {
    struct Case { const char* text; std::int64_t fileSize; OffsetCheck check; std::int64_t offset; const char* why; };
    // An offset is accepted only below the file size, so 400 bytes run from 0 to 399. Saturated
    // numbers are beyond the end, and any result other than Ok reports offset 0.
    const Case cases[] = {
        {"399", 400, OffsetCheck::Ok, 399, "the last byte"},
        {"0x18F", 400, OffsetCheck::Ok, 399, "the last byte in hexadecimal"},
        {"400", 400, OffsetCheck::BeyondEnd, 0, "one past the last byte"},
        {"99999999999999999999", 400, OffsetCheck::BeyondEnd, 0, "too large for 64 bits"},
        {"0", 0, OffsetCheck::BeyondEnd, 0, "an empty file has no offsets"},
        {"abc", 400, OffsetCheck::NotANumber, 0, "no number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const OffsetEntry entry = CheckOffsetEntry(QString::fromLatin1(c.text), c.fileSize);
        EXPECT_EQ(entry.check, c.check);
        EXPECT_EQ(entry.offset, c.offset);
    }
}

TEST(OffsetEntryError, SaysWhatWasReadAndWhatIsAllowed) {
    struct Case { OffsetCheck check; QString text; std::int64_t fileSize; QString expected; };
    // The typed text is trimmed before quoting and cut to 40 characters plus "..." when longer.
    // Size and last offset are grouped with the separator passed in, and Ok gives an empty
    // message.
    const Case cases[] = {
        {OffsetCheck::Ok, QStringLiteral("5"), 400, QString()},
        {OffsetCheck::NotANumber, QStringLiteral(" 12 34 "), 400,
         QStringLiteral("\"12 34\" is not an offset.\r\n"
                        "Type a decimal number such as 756, or a hexadecimal one such as 0x2F4 or 2F4h.")},
        {OffsetCheck::BeyondEnd, QStringLiteral("0x1000000"), 4'194'304,
         QStringLiteral("Offset \"0x1000000\" lies beyond the end of the file.\r\n"
                        "The file has 4,194,304 bytes, at offsets 0 to 4,194,303.")},
        {OffsetCheck::BeyondEnd, QStringLiteral("0"), 0,
         QStringLiteral("Offset \"0\" lies beyond the end of the file.\r\nThe file is empty.")},
        {OffsetCheck::NotANumber, QString(50, QLatin1Char('x')), 1,
         QLatin1Char('"') + QString(40, QLatin1Char('x')) +
             QStringLiteral("...\" is not an offset.\r\n"
                            "Type a decimal number such as 756, or a hexadecimal one such as 0x2F4 or 2F4h.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(OffsetEntryError(c.check, c.text, c.fileSize, QStringLiteral(",")), c.expected);
    }
}

TEST(OffsetClipText, HexadecimalThatTheGoToQuestionReadsBack) {
    struct Case { std::int64_t offset; const char* expected; };
    // At least two uppercase hex digits follow 0x, so 0 is 0x00 and 15 is 0x0F.
    const Case cases[] = {{0, "0x00"}, {15, "0x0F"}, {756, "0x2F4"}, {1'231'640, "0x12CB18"},
                          {5'000'000'000, "0x12A05F200"}, {Largest - 1, "0x7FFFFFFFFFFFFFFE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const QString text = OffsetClipText(c.offset);
        EXPECT_EQ(text, QLatin1String(c.expected));
        // Round trip: the clipboard text parses back to the same offset.
        EXPECT_EQ(ParseOffset(text), c.offset);
    }
}

TEST(PagePictureName, NamesTheFileAndThePageStart) {
    // 288 is 0x120; the name is the file name, an underscore, the clip text and ".png".
    EXPECT_EQ(PagePictureName(QStringLiteral("data.bin"), 288), QStringLiteral("data.bin_0x120.png"));
    // With no file name, "page" stands in front of the offset.
    EXPECT_EQ(PagePictureName(QString(), 0), QStringLiteral("page_0x00.png"));
}

TEST(SavePageError, NamesTheFileAndTheReason) {
    EXPECT_EQ(SavePageError(QStringLiteral("/tmp/a/out.png"), QStringLiteral("Not a directory")),
              QStringLiteral("The page could not be saved as\r\n/tmp/a/out.png\r\nNot a directory"));
    // An empty reason drops its line, and the path keeps its own line.
    EXPECT_EQ(SavePageError(QStringLiteral("/tmp/out.png"), QString()),
              QStringLiteral("The page could not be saved as\r\n/tmp/out.png"));
}

}  // namespace
