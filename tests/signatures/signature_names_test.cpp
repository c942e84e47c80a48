// The names carved hits get: a type from a rule file never leads out of the folder.

#include "signatures/signature_names.h"

#include <gtest/gtest.h>

namespace {

// The cases show that the slash, backslash, colon, blank, control bytes and each byte beyond ASCII
// each become one underscore, a leading dot does too, empty input becomes "unknown", and output
// stops at 64 characters.
TEST(SafeTypeName, KeepsPlainNamesAndMakesTheRestSafe) {
    struct Case {
        std::string type, expected;
        const char* why;
    };
    const Case cases[] = {
        {"gzip", "gzip", "a built-in type"},
        {"ext4", "ext4", "digits"},
        {"yara:Packed_UPX", "yara_Packed_UPX", "the rule's prefix"},
        {"../../etc/passwd", "_._.._etc_passwd", "no folder above, no slash"},
        {"..", "_.", "the folder above itself"},
        {".hidden", "_hidden", "no hidden file"},
        {"a/b\\c d", "a_b_c_d", "slash, backslash, blank"},
        {std::string("x\0y\n", 4), "x_y_", "NUL and a line break"},
        {"\xC3\xA9t\xC3\xA9", "__t__", "bytes beyond ASCII"},
        {"", "unknown", "never empty"},
        {std::string(300, 'a'), std::string(64, 'a'), "at most 64 characters"},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeTypeName(c.type), c.expected) << c.why;
}

// The offset is written in uppercase hex, padded to eight digits and longer when needed, then a
// dot and the type made safe as SafeTypeName does.
TEST(CarveFileName, HexOffsetOfAtLeastEightDigitsThenTheType) {
    EXPECT_EQ(CarveFileName(0, "mbr"), "00000000.mbr");
    EXPECT_EQ(CarveFileName(0x101000, "gzip"), "00101000.gzip");
    EXPECT_EQ(CarveFileName(0x123456789AB, "yara:../x"), "123456789AB.yara_.._x");
    EXPECT_EQ(CarveFileName(INT64_MAX, "elf"), "7FFFFFFFFFFFFFFF.elf");
}

// A range comes back only for a positive size starting before the file's end; its end is cut at
// the file size, and INT64_MAX must give 1000, not a wrapped sum.
TEST(CarveExtent, KnownSizesCutAtTheFilesEnd) {
    struct Case {
        std::int64_t offset;
        std::optional<std::int64_t> size;
        std::int64_t fileSize;
        ByteRange expected;
        const char* why;
    };
    const Case cases[] = {
        {100, 50, 1000, {100, 150}, "whole"},
        {900, 500, 1000, {900, 1000}, "cut at the end"},
        {100, std::nullopt, 1000, {}, "no size: not carved"},
        {100, 0, 1000, {}, "empty"},
        {2000, 10, 1000, {}, "past the end"},
        {10, INT64_MAX, 1000, {10, 1000}, "a size that would overflow"},
    };
    for (const Case& c : cases) {
        // Only offset and size are set; the rest of the hit keeps its defaults.
        SignatureHit hit;
        hit.offset = c.offset;
        hit.size = c.size;
        EXPECT_EQ(CarveExtent(hit, c.fileSize), c.expected) << c.why;
    }
}

}  // namespace
