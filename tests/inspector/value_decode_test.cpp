// The values at the inspector's focus: both byte orders of every width, floats, strings
// that stop where they should, and blanks where the file ends first.

#include "inspector/value_decode.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Turns DecodeValues' list into a map by name so each check can look a value up by its label; if
// two entries shared a name, the later one would win.
std::map<std::string, std::string> Values(const std::vector<std::uint8_t>& bytes) {
    std::map<std::string, std::string> byName;
    for (const DecodedValue& v : DecodeValues(bytes)) byName[v.name] = v.value;
    return byName;
}

// Worked example: the first two bytes FE FF read little-endian give FFFEh, which is -2 signed and
// 65534 unsigned. Read big-endian they give FEFFh, which is 65279 unsigned and -257 signed. The
// 32-bit rows use the first four bytes: FE FF 00 01 is 0100FFFEh little-endian (16842750) and
// FEFF0001h big-endian (4278124545, or -16842751 signed).
TEST(DecodeValues, EveryWidthInBothByteOrders) {
    const std::vector<std::uint8_t> bytes = {0xFE, 0xFF, 0x00, 0x01, 0x80, 0x00, 0x00, 0x7F};
    const auto v = Values(bytes);
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"int8", "-2"},
        {"uint8", "254"},
        {"int16 LE", "-2"},
        {"int16 BE", "-257"},
        {"uint16 LE", "65534"},
        {"uint16 BE", "65279"},
        {"int32 LE", "16842750"},
        {"int32 BE", "-16842751"},
        {"uint32 LE", "16842750"},
        {"uint32 BE", "4278124545"},
        {"int64 LE", "9151314992589504510"},
        {"int64 BE", "-72339062572187521"},
        {"uint64 LE", "9151314992589504510"},
        {"uint64 BE", "18374405011137364095"},
    };
    // v.at throws for a name that DecodeValues did not produce, and GoogleTest reports that as a
    // failure instead of comparing against an empty string.
    for (const Case& c : cases) EXPECT_EQ(v.at(c.name), c.value) << c.name;
}

TEST(DecodeValues, Floats) {
    // 1.5f is 3FC00000; 1.5 is 3FF8000000000000.
    const auto le = Values({0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0xF8, 0x3F});
    // Only the first four bytes form float32 LE, so this row checks 3FC00000h read backwards.
    EXPECT_EQ(le.at("float32 LE"), "1.5");
    const auto be = Values({0x3F, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ(be.at("float64 BE"), "1.5");
    // Read little-endian, the bytes give 7FC00000h, a float32 NaN, which the decoder is expected
    // to print as lowercase nan.
    const auto nan = Values({0x00, 0x00, 0xC0, 0x7F});
    EXPECT_EQ(nan.at("float32 LE"), "nan");
}

// Three bytes are enough for widths up to two; every wider field comes back as an empty string.
// The string field still reads all three bytes.
TEST(DecodeValues, ValuesTheFileEndsBeforeAreBlank) {
    const auto v = Values({0x41, 0x42, 0x43});
    EXPECT_EQ(v.at("uint8"), "65");
    // 41 42 read little-endian is 4241h, which is 16961.
    EXPECT_EQ(v.at("uint16 LE"), "16961");
    EXPECT_EQ(v.at("uint32 LE"), "");
    EXPECT_EQ(v.at("float64 BE"), "");
    EXPECT_EQ(v.at("ASCII/UTF-8"), "ABC");
    // Empty input still produces every field, twenty of them, each blank, so the set of names does
    // not depend on how much of the file is left.
    const auto none = Values({});
    for (const auto& [name, value] : none) EXPECT_EQ(value, "") << name;
    EXPECT_EQ(none.size(), 20u);
}

// Utf8StringAt stops before a zero byte or before the first malformed, overlong or truncated
// sequence. It writes control characters and the backslash as C-style escapes.
TEST(StringsAtTheFocus, StopAtZeroInvalidSequencesOrSixtyFourCharacters) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {{'a', 'b', 0, 'c'}, "ab"},
        {{'a', 0xC3, 0xA4, 'b'}, "a\xC3\xA4" "b"},
        {{'a', 0xC3, 'b'}, "a"},            // a lead byte without its continuation
        {{'a', 0xC0, 0x80}, "a"},           // overlong
        {{'a', 0xC3}, "a"},                 // cut at the end of the file
        {{'x', '\n', '\t', 0x01, '\\'}, "x\\n\\t\\x01\\\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8StringAt(c.bytes), c.utf8);
    const std::vector<std::uint8_t> longText(100, 'z');
    // A hundred bytes of text come back cut to MaxDecodedChars characters.
    EXPECT_EQ(Utf8StringAt(longText), std::string(MaxDecodedChars, 'z'));
}

// Input is read as 16-bit little-endian units. 3D D8 00 DE is the pair D83Dh DE00h; it combines
// into one code point, written as the four UTF-8 bytes F0 9F 98 80. An unpaired surrogate or an
// odd final byte ends the string after the last whole character.
TEST(StringsAtTheFocus, Utf16LittleEndianWithSurrogates) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {{'H', 0, 'i', 0, 0, 0, 'x', 0}, "Hi"},
        {{0xE4, 0x00}, "\xC3\xA4"},
        {{0x3D, 0xD8, 0x00, 0xDE, 'a', 0}, "\xF0\x9F\x98\x80" "a"},
        {{'a', 0, 0x3D, 0xD8, 'b', 0}, "a"},  // a high surrogate without its low one
        {{'a', 0, 0x00, 0xDE}, "a"},          // a low surrogate alone
        {{'a', 0, 'b'}, "a"},                 // half a unit at the end
    };
    for (const Case& c : cases) EXPECT_EQ(Utf16StringAt(c.bytes), c.utf8);
}

}  // namespace
