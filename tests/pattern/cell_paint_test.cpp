// What a page's cells are painted from, for the pattern window and the export alike.

#include "pattern/cell_paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Seeded with a fixed value, so each run gets the same bytes; each byte keeps only the low eight
// bits of the generator's 32-bit output.
Bytes RandomBytes(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    std::mt19937 random(seed);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// Compared by address, so the colouring must hand back the shared table itself; the loop runs from
// one below the palette range to one past its end.
TEST(CellPaletteFor, TheTableOfEachColouring) {
    for (int item = -1; item <= PaletteCount; ++item) {
        SCOPED_TRACE(item);
        EXPECT_EQ(&CellPaletteFor(CellColouring::Value, item), &PaletteForItem(item)) << "Gray outside 0..4";
        EXPECT_EQ(&CellPaletteFor(CellColouring::Class, item), &ClassPalette());
        EXPECT_EQ(&CellPaletteFor(CellColouring::Entropy, item), &EntropyScale());
    }
}

TEST(CellCodesFor, TheBytesOrTheirLocalEntropyWithItsContext) {
    const Bytes file = RandomBytes(5000, 3);
    constexpr std::int64_t PageStart = 1000, PageSize = 2000;
    const std::span<const std::uint8_t> page(file.data() + PageStart, PageSize);
    int reads = 0;
    // The stub counts its calls and clamps at the file's end, so a read of 100 bytes at offset
    // 4990 copies and returns only 10.
    const ReadBytesFn read = [&](std::int64_t offset, std::uint8_t* buffer, std::int64_t count) {
        ++reads;
        const std::int64_t got = std::clamp<std::int64_t>(static_cast<std::int64_t>(file.size()) - offset, 0, count);
        std::copy_n(file.begin() + offset, got, buffer);
        return got;
    };
    PageEntropy entropy;
    for (const CellColouring colouring : {CellColouring::Value, CellColouring::Class}) {
        reads = 0;
        // Levels left from another page must be cleared by the Value and Class colourings, which
        // paint the page's own bytes and never read the file.
        entropy.levels.assign(3, 7);  // left from another page
        const std::span<const std::uint8_t> codes = CellCodesFor(colouring, page, PageStart, 5000, read, entropy);
        EXPECT_EQ(codes.data(), page.data()) << "the bytes themselves";
        EXPECT_EQ(codes.size(), page.size());
        EXPECT_EQ(reads, 0);
        EXPECT_TRUE(entropy.levels.empty() && entropy.bytes.empty()) << "no levels of another page stay";
    }
    const std::span<const std::uint8_t> levels =
        CellCodesFor(CellColouring::Entropy, page, PageStart, 5000, read, entropy);
    // The reference is built by a direct call on the same page and reader, and every field and a
    // window's entropy must match it.
    const PageEntropy expected = PageEntropyLevels(page, PageStart, 5000, read);
    EXPECT_EQ(levels.data(), entropy.levels.data()) << "the levels kept for the read-out";
    EXPECT_EQ(entropy.levels, expected.levels);
    EXPECT_EQ(entropy.bytes, expected.bytes);
    EXPECT_EQ(entropy.start, expected.start);
    EXPECT_EQ(entropy.fileSize, expected.fileSize);
    EXPECT_EQ(WindowEntropyAt(entropy.Context(), PageStart + 10), WindowEntropyAt(expected.Context(), PageStart + 10));
}

}  // namespace
