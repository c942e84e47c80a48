// Hex dump rows: the columns as the inspector shows them, blanks past the end, and lines as
// `hexdump -C -v` prints them.

#include "inspector/hex_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Twenty bytes make one full row of 16 and a short row of four, so both kinds of row are covered.
const std::vector<std::uint8_t> Elf = {0x7F, 'E', 'L', 'F', 0x02, 0x01, 0x01, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x3E, 0x00};

TEST(HexRows, ColumnsOfAFullAndAShortRow) {
    const HexRow first = RowAt(Elf, 0, 0);
    EXPECT_EQ(HexColumn(first), "7F 45 4C 46 02 01 01 00 00 00 00 00 00 00 00 00");
    std::string dots;
    // Each of the twelve bytes after "ELF" is unprintable, so each shows as the same two-byte mark
    // as byte 0.
    for (int i = 0; i < 12; ++i) dots += "\xC2\xB7";
    EXPECT_EQ(CharColumn(first), "\xC2\xB7" "ELF" + dots);
    const HexRow last = RowAt(Elf, 0, 16);
    // The blanks keep a short row as wide as a full one: 11 characters plus 12 empty cells of 3
    // make 47.
    EXPECT_EQ(HexColumn(last), "03 00 3E 00" + std::string(12 * 3, ' '));
    EXPECT_EQ(CharColumn(last), "\xC2\xB7\xC2\xB7>\xC2\xB7" + std::string(12, ' '));
}

TEST(HexRows, BytesOutsideTheSpanAreBlanksNotZeros) {
    // The span holds the file's bytes 4..19; a row at 0 lacks its first four.
    const std::span<const std::uint8_t> tail(Elf.data() + 4, Elf.size() - 4);
    // The span is based at file offset 4, so a row at 0 has no bytes to show for offsets 0 to 3.
    const HexRow row = RowAt(tail, 4, 0);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(row.bytes[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(row.bytes[4], std::uint8_t{0x02});
    // Four empty cells of three characters make the 12 spaces before "02".
    EXPECT_EQ(HexColumn(row).substr(0, 14), "            02");
}

TEST(HexRows, OffsetColumnIsAsWideAsTheFileNeeds) {
    struct Case {
        std::int64_t size;
        int digits;
    };
    // The width follows the last offset, size - 1: size 0x10000 ends at FFFF (four digits),
    // 0x10001 at 10000 (five); sizes 0 and 1 still take four.
    const Case cases[] = {{0, 4}, {1, 4}, {0x10000, 4}, {0x10001, 5}, {std::int64_t{1} << 32, 8},
                          {(std::int64_t{1} << 32) + 1, 9}, {std::int64_t{64} << 30, 9}};
    for (const Case& c : cases) EXPECT_EQ(OffsetDigits(c.size), c.digits) << c.size;
    EXPECT_EQ(OffsetColumn(0x1F400, 8), "0001F400");
    EXPECT_EQ(OffsetColumn(0, 4), "0000");
    EXPECT_EQ(OffsetColumn(std::int64_t{0x123456789}, 9), "123456789");
}

TEST(HexRows, CanonicalLinesAsHexdumpPrintsThem) {
    EXPECT_EQ(CanonicalLine(RowAt(Elf, 0, 0)),
              "00000000  7f 45 4c 46 02 01 01 00  00 00 00 00 00 00 00 00  |.ELF............|");
    EXPECT_EQ(CanonicalLine(RowAt(Elf, 0, 16)),
              "00000010  03 00 3e 00                                       |..>.|");
    const std::vector<std::uint8_t> text = {'h', 'i'};
    // An offset past 32 bits gets nine digits instead of being cut to eight.
    EXPECT_EQ(CanonicalLine(RowAt(text, std::int64_t{1} << 32, std::int64_t{1} << 32)),
              "100000000  68 69                                             |hi|");
}

}  // namespace
