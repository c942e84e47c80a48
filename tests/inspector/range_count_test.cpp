// The counts of a selection: exact across the pieces the file is read in, none when the
// file ends before the range does.

#include "inspector/dump_colours.h"
#include "inspector/range_count.h"
#include "viewkit/cell_colours.h"
#include "support/temp_files.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(CountRange, ExactAcrossPiecesAndRefusedPastTheEnd) {
    FixtureDir dir;
    const std::int64_t size = RangeCountPiece * 2 + 100;
    QByteArray bytes(static_cast<int>(size), '\0');
    for (std::int64_t i = 0; i < size; ++i) bytes[static_cast<int>(i)] = static_cast<char>(i % 251);
    const std::string file = dir.Write(QStringLiteral("pieces.bin"), bytes);
    struct Case {
        ByteRange range;
    };
    const Case cases[] = {{{0, 1}}, {{RangeCountPiece - 3, RangeCountPiece + 5}}, {{5, size}}, {{size - 1, size}}};
    for (const Case& c : cases) {
        RangeCountControl control;
        const std::optional<ByteHistogram> counts = CountRange(file, c.range, control);
        ASSERT_TRUE(counts) << c.range.start;
        ByteHistogram expected{};
        for (std::int64_t i = c.range.start; i < c.range.end; ++i) ++expected[static_cast<std::size_t>(i % 251)];
        EXPECT_EQ(*counts, expected) << c.range.start;
        EXPECT_EQ(control.done, c.range.Length());
    }
    RangeCountControl control;
    EXPECT_FALSE(CountRange(file, {size - 5, size + 5}, control));  // the file shrank under it
    EXPECT_FALSE(CountRange(dir.PathOf(QStringLiteral("missing")), {0, 1}, control));
    control.cancel = true;
    EXPECT_FALSE(CountRange(file, {0, 10}, control));
}

TEST(DumpCellCodes, TheBytesOrTheirEntropyLevelsAndBlanksPastTheEnd) {
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};  // the file's bytes 100-107
    const std::vector<std::uint8_t> byValue = DumpCellCodes(0, bytes, 100, 108, 104, 6);
    EXPECT_EQ(byValue, (std::vector<std::uint8_t>{5, 6, 7, 8, 0, 0}));
    EXPECT_EQ(DumpCellCodes(1, bytes, 100, 108, 96, 6), (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 2}));
    // Eight distinct bytes: 3 bits of a window that is the whole (short) file.
    const std::vector<std::uint8_t> byEntropy = DumpCellCodes(2, bytes, 0, 8, 0, 10);
    EXPECT_EQ(byEntropy[0], EntropyLevel(3.0, 8));
    EXPECT_EQ(byEntropy[7], EntropyLevel(3.0, 8));
    EXPECT_EQ(byEntropy[9], 0);
    EXPECT_EQ(&DumpPalette(1, 0), &ClassPalette());
    EXPECT_EQ(&DumpPalette(0, 2), &PaletteForItem(2));
}

}  // namespace
