// The find grammar: hex bytes with wildcards, text in either case, UTF-16LE, and every
// way a pattern is refused.

#include "engine/byte_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies a string's characters into bytes so text can be handed to MatchesAt; the vector is a
// temporary that lives until the end of the full expression, which is long enough for that call.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Each row gives the input, the problem it must produce and, for accepted patterns only, the
// expected bytes with a parallel wildcard mask.
TEST(ParseHexPattern, BytesWildcardsAndProblems) {
    struct Case {
        const char* text;
        PatternProblem problem;
        std::vector<std::uint8_t> bytes;
        std::vector<bool> wild;
    };
    // Whitespace (spaces, tabs, newlines) around or between bytes is skipped and digit pairs may
    // run together, so "7f454c46" gives the same four bytes as the spaced form; a "?" alone or
    // paired with a hex digit is LoneWildcard, while "?" with a non-hex character, as in "?Z", is
    // NotHex.
    const Case cases[] = {
        {"7F 45 4C 46", PatternProblem::None, {0x7F, 0x45, 0x4C, 0x46}, {false, false, false, false}},
        {"7f454c46", PatternProblem::None, {0x7F, 0x45, 0x4C, 0x46}, {false, false, false, false}},
        {"1F 8B 08 ??", PatternProblem::None, {0x1F, 0x8B, 0x08, 0x00}, {false, false, false, true}},
        {"??", PatternProblem::None, {0x00}, {true}},
        {"  00\tFF\n", PatternProblem::None, {0x00, 0xFF}, {false, false}},
        {"", PatternProblem::Empty, {}, {}},
        {"   ", PatternProblem::Empty, {}, {}},
        {"7F 4", PatternProblem::OddHexDigits, {}, {}},
        {"7F4", PatternProblem::OddHexDigits, {}, {}},
        {"7 F", PatternProblem::OddHexDigits, {}, {}},
        {"?", PatternProblem::LoneWildcard, {}, {}},
        {"1F ? 08", PatternProblem::LoneWildcard, {}, {}},
        {"4?", PatternProblem::LoneWildcard, {}, {}},
        {"?4", PatternProblem::LoneWildcard, {}, {}},
        {"GG", PatternProblem::NotHex, {}, {}},
        {"0x1F", PatternProblem::NotHex, {}, {}},
        {"?Z", PatternProblem::NotHex, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PatternParse parse = ParseHexPattern(c.text);
        EXPECT_EQ(parse.problem, c.problem);
        // A refused pattern has only its problem checked; its bytes and mask are not compared.
        if (c.problem != PatternProblem::None) continue;
        ASSERT_EQ(parse.pattern.Size(), c.bytes.size());
        for (std::size_t i = 0; i < c.bytes.size(); ++i) {
            EXPECT_EQ(parse.pattern.IsWild(i), c.wild[i]) << i;
            // A wildcard position is defined by its mask entry alone, so its stored byte is not
            // compared.
            if (!c.wild[i]) {
                EXPECT_EQ(parse.pattern.Bytes()[i], c.bytes[i]) << i;
            }
        }
    }
}

// MaxPatternBytes digit pairs is exactly the limit and is accepted; one pair more is TooLong, and
// text patterns are held to the same byte limit.
TEST(ParseHexPattern, LongerThanOneKiBIsRefused) {
    std::string exact;
    for (std::size_t i = 0; i < MaxPatternBytes; ++i) exact += "AB";
    EXPECT_TRUE(ParseHexPattern(exact).Ok());
    EXPECT_EQ(ParseHexPattern(exact + "CD").problem, PatternProblem::TooLong);
    EXPECT_EQ(TextPattern(std::string(MaxPatternBytes + 1, 'a'), true).problem, PatternProblem::TooLong);
}

// MatchesAt takes only a pointer, so each buffer here holds at least as many bytes as the pattern
// it is tested against.
TEST(BytePattern, MatchesWithWildcardsAndFoldedCase) {
    const BytePattern gzip = ParseHexPattern("1F 8B ?? 00").pattern;
    const std::vector<std::uint8_t> hit = {0x1F, 0x8B, 0x42, 0x00};
    const std::vector<std::uint8_t> miss = {0x1F, 0x8C, 0x42, 0x00};
    EXPECT_TRUE(gzip.MatchesAt(hit.data()));
    EXPECT_FALSE(gzip.MatchesAt(miss.data()));

    const BytePattern anyCase = TextPattern("Elf-1", false).pattern;
    // With case ignored, each ASCII letter matches in either case, while a non-letter such as "-"
    // still has to match exactly, so "elf_1" is a miss.
    for (const char* text : {"ELF-1", "elf-1", "eLf-1"}) EXPECT_TRUE(anyCase.MatchesAt(Bytes(text).data())) << text;
    EXPECT_FALSE(anyCase.MatchesAt(Bytes("elf_1").data()));
    const BytePattern exactCase = TextPattern("Elf", true).pattern;
    EXPECT_TRUE(exactCase.MatchesAt(Bytes("Elf").data()));
    EXPECT_FALSE(exactCase.MatchesAt(Bytes("ELF").data()));
    // Only ASCII letters fold: '@' (40h) and '`' (60h) stay apart.
    EXPECT_FALSE(TextPattern("@", false).pattern.MatchesAt(Bytes("`").data()));
}

TEST(BytePattern, TheAnchorIsTheLongestExactRun) {
    struct Case {
        const char* hex;
        std::size_t start;
        std::size_t length;
    };
    const Case cases[] = {{"7F 45 4C 46", 0, 4}, {"?? 01 ?? 02 03", 3, 2}, {"?? ??", 0, 0}, {"01 ?? 02", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        const BytePattern pattern = ParseHexPattern(c.hex).pattern;
        EXPECT_EQ(pattern.AnchorStart(), c.start);
        EXPECT_EQ(pattern.AnchorLength(), c.length);
    }
    // Letters that fold cannot anchor; the digits between them can.
    const BytePattern text = TextPattern("ab12c", false).pattern;
    // In "ab12c" the letters a, b and c fold, so only "12" at index 2, two bytes long, is exact.
    EXPECT_EQ(text.AnchorStart(), 2u);
    EXPECT_EQ(text.AnchorLength(), 2u);
}

// UTF-8 input becomes UTF-16 code units written low byte first: U+00E4 gives E4 00, and U+1F600,
// above the basic plane, becomes the surrogate pair D83D DE00 written as 3D D8 00 DE.
TEST(Utf16Pattern, CodeUnitsLittleEndianWithSurrogates) {
    const PatternParse ascii = Utf16Pattern("Hi", true);
    ASSERT_TRUE(ascii.Ok());
    EXPECT_EQ(ascii.pattern.Bytes(), (std::vector<std::uint8_t>{'H', 0, 'i', 0}));
    const PatternParse umlaut = Utf16Pattern("\xC3\xA4", true);  // U+00E4
    EXPECT_EQ(umlaut.pattern.Bytes(), (std::vector<std::uint8_t>{0xE4, 0x00}));
    const PatternParse emoji = Utf16Pattern("\xF0\x9F\x98\x80", true);  // U+1F600
    EXPECT_EQ(emoji.pattern.Bytes(), (std::vector<std::uint8_t>{0x3D, 0xD8, 0x00, 0xDE}));
    // Each of these byte sequences is refused as BadText rather than encoded.
    for (const char* bad : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xFF"}) EXPECT_EQ(Utf16Pattern(bad, true).problem, PatternProblem::BadText);
    EXPECT_EQ(Utf16Pattern("", true).problem, PatternProblem::Empty);
    // With case ignored, the lowercase "hi" matches the units of "HI".
    EXPECT_TRUE(Utf16Pattern("hi", false).pattern.MatchesAt(std::vector<std::uint8_t>{'H', 0, 'I', 0}.data()));
}

// Ignoring case folds only the units of ASCII letters, and only their low byte: the bytes of
// any other character match exactly ('\u0141' is 41 01 and '\u0161' 61 01, so folding each
// byte made one find the other).
TEST(Utf16Pattern, IgnoringCaseFoldsOnlyAsciiLetters) {
    using Units = std::vector<std::uint8_t>;
    // Each row encodes UTF-8 text with case ignored and checks one match against raw UTF-16LE
    // units; a high byte of 01 keeps U+0141 apart from 'A' although their low bytes agree.
    const struct {
        const char* text;  // UTF-8
        Units data;
        bool matches;
    } cases[] = {
        {"\xC5\xA1", {0x41, 0x01}, false},            // U+0161 does not find U+0141
        {"\xC5\x81", {0x61, 0x01}, false},            // nor U+0141 U+0161
        {"\xC5\x81", {0x41, 0x01}, true},
        {"\xC3\xA4", {0xC4, 0x00}, false},            // U+00E4 is no ASCII letter: U+00C4 is another
        {"a", {'A', 0x00}, true},
        {"a", {'A', 0x01}, false},                    // U+0141 is not "a"
        {"xA", {'X', 0x00, 'a', 0x00}, true},
        {"\xF0\x9F\x99\x81", {0x3D, 0xD8, 0x61, 0xDE}, false},  // U+1F641 does not find U+1F661
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        const PatternParse parse = Utf16Pattern(test.text, false);
        ASSERT_TRUE(parse.Ok());
        ASSERT_EQ(parse.pattern.Size(), test.data.size());
        EXPECT_EQ(parse.pattern.MatchesAt(test.data.data()), test.matches);
    }
    // "a" and then U+0141 give four bytes: only the low byte of the "a" unit folds, while its zero
    // high byte and both bytes of U+0141 are exact, so the anchor is the three bytes from index 1.
    const BytePattern mixed = Utf16Pattern("a\xC5\x81", false).pattern;
    EXPECT_TRUE(mixed.Folds(0));
    for (std::size_t i = 1; i < mixed.Size(); ++i) EXPECT_FALSE(mixed.Folds(i)) << i;
    EXPECT_EQ(mixed.AnchorStart(), 1u);
    EXPECT_EQ(mixed.AnchorLength(), 3u);
}

// Every refusal has a non-empty message to show, and None has no message.
TEST(PatternProblemText, EveryProblemSaysSomething) {
    for (const PatternProblem problem : {PatternProblem::Empty, PatternProblem::OddHexDigits, PatternProblem::LoneWildcard,
                                         PatternProblem::NotHex, PatternProblem::TooLong, PatternProblem::BadText})
        EXPECT_FALSE(PatternProblemText(problem).empty());
    EXPECT_TRUE(PatternProblemText(PatternProblem::None).empty());
}

}  // namespace
