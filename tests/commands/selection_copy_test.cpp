// The selection as clipboard text.

#include "commands/selection_copy.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// HexText writes uppercase bytes separated by spaces and breaks the line after 16 bytes, so 17
// bytes give one full line plus one more byte. CArrayText puts 12 bytes on each indented line and
// states the count in brackets, 0 when there are no bytes.
TEST(SelectionText, HexAndCArray) {
    const std::vector<std::uint8_t> elf = {0x7F, 0x45, 0x4C, 0x46};
    EXPECT_EQ(HexText(elf), "7F 45 4C 46");
    EXPECT_EQ(HexText({}), "");
    std::vector<std::uint8_t> seventeen(17, 0xAB);
    EXPECT_EQ(HexText(seventeen), std::string("AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB\nAB"));
    EXPECT_EQ(CArrayText(elf, "data"), "unsigned char data[4] = {\n    0x7F, 0x45, 0x4C, 0x46\n};\n");
    const std::vector<std::uint8_t> thirteen(13, 0x00);
    EXPECT_EQ(CArrayText(thirteen, "z"),
              "unsigned char z[13] = {\n    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,\n"
              "    0x00\n};\n");
    EXPECT_EQ(CArrayText({}, "none"), "unsigned char none[0] = {\n};\n");
}

}  // namespace
