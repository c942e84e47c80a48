/*
 * Checks ParseOffsetText against several OffsetGrammar switch sets, and HexOffsetText by reading
 * its output back. One table gives each text's expected value under six grammars, and the two
 * grammars used by real fields also read the same texts as QString, so the byte and window
 * overloads must agree. Further tests cover non-ASCII window input and the K, M and G size
 * suffixes. An expectation of None means the text must be refused, not read as zero.
 */
#include "core/offset_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

// Failures show texts, not bytes.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Largest is 2^63 − 1, the value the saturating grammars clamp to, as the "9223372036854775808"
// row shows under Typed and SaturateOnly.
constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max();
using Offset = std::optional<std::int64_t>;
// EXPECT_EQ compares the optionals, so a refused text must give nullopt; a result of 0 would fail
// against None.
constexpr Offset None = std::nullopt;

// The grammars of the fields that read offsets today: the command line's numbers (--block,
// --page, --offset) and the pattern window's go-to question.
constexpr OffsetGrammar CommandLine{.hexPrefix = true};
// Typed sets every switch except sizeSuffix; in each table row where CommandLine reads a value,
// Typed reads the same value.
constexpr OffsetGrammar Typed{
    .hexPrefix = true, .hexSuffix = true, .decimalSuffix = true, .blanksAround = true, .saturate = true};
// Each form alone, so every switch is seen to do its part and nothing more.
constexpr OffsetGrammar DecimalOnly{};
// Suffixes without the prefix: "0x2F4" is refused here while "2F4h" reads 756.
constexpr OffsetGrammar SuffixesOnly{.hexSuffix = true, .decimalSuffix = true};
constexpr OffsetGrammar BlanksOnly{.blanksAround = true};
// Saturate alone clamps only plain decimal; "0x8000000000000000" is still refused because the
// prefix is off.
constexpr OffsetGrammar SaturateOnly{.saturate = true};

// The one grammar table: each text as every grammar reads it.
struct Row {
    const char* text;
    // One expectation per grammar, in the same order as the calls at the top of the loop; add a
    // column and a call together.
    Offset commandLine, typed, decimalOnly, suffixesOnly, blanksOnly, saturateOnly;
    const char* why;
};
// Each row is read by every grammar. Take "1dh" under SuffixesOnly: the h suffix is tried first,
// so "1d" is hexadecimal 0x1D = 16 + 13 = 29, not decimal 1 with a d suffix.
const Row Rows[] = {
    {"0", 0, 0, 0, 0, 0, 0, "zero"},
    {"756", 756, 756, 756, 756, 756, 756, "decimal: every field"},
    {"000756", 756, 756, 756, 756, 756, 756, "leading zeros"},
    {"0x2F4", 756, 756, None, None, None, None, "hexadecimal with the prefix"},
    {"0X2f4", 756, 756, None, None, None, None, "prefix and digits in either case"},
    {"2F4h", None, 756, None, 756, None, None, "the read-out's hexadecimal"},
    {"2f4H", None, 756, None, 756, None, None, "its suffix in either case"},
    {"756d", None, 756, None, 756, None, None, "the read-out's decimal"},
    {"756D", None, 756, None, 756, None, None, "its suffix in either case"},
    {"1dh", None, 29, None, 29, None, None, "the h suffix is tried before the d suffix"},
    {"0x1d", 29, 29, None, None, None, None, "a d among hexadecimal digits is a digit"},
    {"0x12h", None, None, None, None, None, None, "prefix and suffix together"},
    {"2F4", None, None, None, None, None, None, "hexadecimal digits need a prefix or suffix"},
    {" 756\t", None, 756, None, None, 756, None, "blanks around"},
    {"\v\f\r\n756 ", None, 756, None, None, 756, None, "every ASCII blank"},
    {"12 34", None, None, None, None, None, None, "a blank inside"},
    {"", None, None, None, None, None, None, "nothing"},
    {"  ", None, None, None, None, None, None, "only blanks"},
    {"0x", None, None, None, None, None, None, "a prefix without digits"},
    {"h", None, None, None, None, None, None, "a suffix without digits"},
    {"d", None, None, None, None, None, None, "a suffix without digits"},
    {"-1", None, None, None, None, None, None, "no sign"},
    {"+1", None, None, None, None, None, None, "no sign"},
    {"0x-1", None, None, None, None, None, None, "no sign after the prefix"},
    {"1,000", None, None, None, None, None, None, "no separators"},
    {"1e3", None, None, None, None, None, None, "no exponent"},
    {"9223372036854775807", Largest, Largest, Largest, Largest, Largest, Largest, "the largest 63-bit number"},
    {"0x7FFFFFFFFFFFFFFF", Largest, Largest, None, None, None, None, "the same in hexadecimal"},
    {"9223372036854775808", None, Largest, None, None, None, Largest, "one more: refused, or the largest"},
    {"0x8000000000000000", None, Largest, None, None, None, None, "one more in hexadecimal"},
    {"99999999999999999999999", None, Largest, None, None, None, Largest, "far beyond 64 bits"},
    {"99999999999999999999x", None, None, None, None, None, None, "too large and no number either"},
};

TEST(OffsetGrammar, OneTableForEveryField) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.why);
        // The string_view overload is tested first; the QString calls below must then agree with
        // it.
        const std::string_view text = row.text;
        EXPECT_EQ(ParseOffsetText(text, CommandLine), row.commandLine) << row.text;
        EXPECT_EQ(ParseOffsetText(text, Typed), row.typed) << row.text;
        EXPECT_EQ(ParseOffsetText(text, DecimalOnly), row.decimalOnly) << row.text;
        EXPECT_EQ(ParseOffsetText(text, SuffixesOnly), row.suffixesOnly) << row.text;
        EXPECT_EQ(ParseOffsetText(text, BlanksOnly), row.blanksOnly) << row.text;
        EXPECT_EQ(ParseOffsetText(text, SaturateOnly), row.saturateOnly) << row.text;
        // Typed into a window the ASCII texts read the same.
        EXPECT_EQ(ParseOffsetText(QString::fromLatin1(row.text), CommandLine), row.commandLine) << row.text;
        EXPECT_EQ(ParseOffsetText(QString::fromLatin1(row.text), Typed), row.typed) << row.text;
    }
}

TEST(OffsetGrammar, TextTypedIntoAWindow) {
    // Note the column order: typed comes before commandLine here, unlike in Row.
    struct Case { QString text; Offset typed, commandLine; const char* why; };
    const Case cases[] = {
        {QString::fromUtf16(u"\u00A0756\u2003"), 756, None, "Unicode blanks around"},
        {QString::fromUtf16(u"\u0663\u0664"), None, None, "Arabic-Indic digits are no offset"},
        {QString::fromUtf16(u"\uFF11\uFF12"), None, None, "full-width digits are no offset"},
        {QString::fromUtf16(u"75\u00E96"), None, None, "a letter beyond ASCII"},
        {QStringLiteral("0x2F4") + QChar(0), None, None, "a NUL after the digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Typed strips Unicode blanks such as U+00A0 and U+2003, which CommandLine refuses.
        // Neither grammar takes non-ASCII digits, and a trailing NUL counts as a stray character,
        // not as the end of the text.
        EXPECT_EQ(ParseOffsetText(c.text, Typed), c.typed);
        EXPECT_EQ(ParseOffsetText(c.text, CommandLine), c.commandLine);
    }
}

TEST(OffsetGrammar, SizeSuffixes) {
    // sizeSuffix multiplies the digits after any prefix: "0x10K" is 16 × 1024 = 16384.
    constexpr OffsetGrammar Range{.hexPrefix = true, .sizeSuffix = true};
    // 8589934591 is 2^33 − 1, so times 2^30 it gives 2^63 − 2^30 = 9223372035781033984, the
    // largest count of gibibytes that fits.
    constexpr OffsetGrammar RangeSaturating{.hexPrefix = true, .sizeSuffix = true, .saturate = true};
    struct Case { const char* text; Offset range, commandLine; const char* why; };
    const Case cases[] = {
        {"4K", 4096, None, "kibibytes"},
        {"4k", 4096, None, "either case"},
        {"3M", 3 << 20, None, "mebibytes"},
        {"2G", std::int64_t{2} << 30, None, "gibibytes"},
        {"0x10K", 16 << 10, None, "after hexadecimal digits too"},
        {"0", 0, 0, "no suffix"},
        {"K", None, None, "a suffix without digits"},
        {"1KB", None, None, "no unit after the letter"},
        {"1T", None, None, "no larger unit"},
        {"1 K", None, None, "no blank before the letter"},
        {"8589934591G", 9223372035781033984, None, "the largest count of gibibytes"},
        {"8589934592G", None, None, "one more is beyond 63 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ParseOffsetText(std::string_view(c.text), Range), c.range) << c.text;
        EXPECT_EQ(ParseOffsetText(std::string_view(c.text), CommandLine), c.commandLine) << c.text;
    }
    // 8589934592G is 2^33 × 2^30 = 2^63, one past Largest: Range refuses it, and with saturate on
    // it clamps to Largest.
    EXPECT_EQ(ParseOffsetText(std::string_view("8589934592G"), RangeSaturating), Largest);
}

TEST(HexOffsetText, PrefixUpperCaseAndAtLeastTheDigitsAskedFor) {
    // With no width given, at least one digit is still written, so zero becomes "0x0".
    EXPECT_EQ(HexOffsetText(0), QStringLiteral("0x0"));
    EXPECT_EQ(HexOffsetText(0, 2), QStringLiteral("0x00"));
    // The second argument is a minimum digit count, padded with zeros: 10 is A, padded to "0A".
    EXPECT_EQ(HexOffsetText(10, 2), QStringLiteral("0x0A"));
    EXPECT_EQ(HexOffsetText(756), QStringLiteral("0x2F4"));
    // The width is only a minimum: 5 << 32 is 0x500000000, nine digits despite the 2.
    EXPECT_EQ(HexOffsetText(std::int64_t{5} << 32, 2), QStringLiteral("0x500000000"));
    EXPECT_EQ(HexOffsetText(Largest), QStringLiteral("0x7FFFFFFFFFFFFFFF"));
    // What it writes, the grammars with the prefix read back.
    for (const std::int64_t offset : {std::int64_t{0}, std::int64_t{255}, std::int64_t{123456789}, Largest}) {
        // Padded QString output must read back under Typed, and unpadded std::string output under
        // CommandLine, so both overloads round-trip.
        EXPECT_EQ(ParseOffsetText(HexOffsetText(offset, 2), Typed), offset);
        EXPECT_EQ(ParseOffsetText(HexOffsetText(offset).toStdString(), CommandLine), offset);
    }
}

}  // namespace
