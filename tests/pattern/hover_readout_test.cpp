/*
 * Checks HoverReadout. CellAt maps a pixel on a laid-out page to a cell, its offset, and the byte
 * read through a PageLoader. Point formats the HintText read-out for a cell and keeps its column,
 * row, offset and value. Given page bytes, Point also adds an entropy line. A file must be open on
 * the loader before CellAt finds any byte.
 */
#include "pattern/hover_readout.h"
#include "pattern/hint_text.h"
#include "viewkit/page_loader.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <optional>

namespace {

// Ten 10-pixel cells a row, two rows, from offset 100 of a 115-byte file: the file ends
// halfway along the second row.
PageLayout TwoRows() {
    PageLayout layout;
    layout.cellSize = 10;
    layout.gridCols = 10;
    layout.gridRows = 2;
    // Ten columns by two rows give 20 page bytes, laid from offset 100 in the test below.
    layout.pageBytes = 20;
    layout.fits = false;
    return layout;
}

TEST(HoverReadout, FindsTheCellAndItsByteOnlyWhereThereIsOne) {
    FixtureDir files;
    QByteArray bytes(115, '\0');
    // Each byte holds its offset's low byte, so a found cell's value must equal its offset cast to
    // 8 bits.
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
    PageLoader loader;
    const std::string path = files.Write(QStringLiteral("bytes.bin"), bytes);
    // Before Open the loader has nothing to read, so even a spot inside the grid yields no cell.
    EXPECT_FALSE(HoverReadout::CellAt(5, 5, TwoRows(), 100, 115, loader)) << "nothing loaded";
    ASSERT_EQ(loader.Open(path, 1), LoadStatus::Ok);
    struct Spot { int x, y; std::optional<std::int64_t> offset; const char* why; };
    // Worked: (45, 15) is 0-based column 4, row 1, so the offset is 100 + 10 + 4 = 114. (55, 15)
    // would be 115, equal to the file size, and (105, 5) is column 10, one past the last.
    const Spot spots[] = {
        {5, 5, 100, "the first cell"},
        {95, 5, 109, "the last of the first row"},
        {45, 15, 114, "the file's last byte"},
        {55, 15, std::nullopt, "past the file's end"},
        {105, 5, std::nullopt, "right of the cells"},
        {5, 25, std::nullopt, "below the cells"},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.why);
        const std::optional<ByteCell> under = HoverReadout::CellAt(s.x, s.y, TwoRows(), 100, 115, loader);
        ASSERT_EQ(under.has_value(), s.offset.has_value());
        if (!under) continue;
        EXPECT_EQ(under->cell.offset, *s.offset);
        EXPECT_EQ(under->value, static_cast<std::uint8_t>(*s.offset));
    }
    // A file measured longer than it is (it shrank): no byte past what can be read.
    EXPECT_FALSE(HoverReadout::CellAt(55, 15, TwoRows(), 100, 120, loader));
}

TEST(HoverReadout, TellsOfTheCellPointedAt) {
    HoverReadout hover;
    // Column 3, row 1, offset 1234, value 41h; the getters below must return exactly these after
    // Point.
    const ByteCell under{HoverCell{3, 1, 1234}, 0x41};
    const QString text = hover.Point(under, QStringLiteral(","));
    EXPECT_EQ(text, HintText(1234, 0x41, 3, 1, QStringLiteral(",")));
    EXPECT_EQ(hover.Col(), 3);
    EXPECT_EQ(hover.Row(), 1);
    EXPECT_EQ(hover.Offset(), 1234);
    EXPECT_EQ(hover.Value(), 0x41);

    PageEntropy flat;  // one value throughout: no entropy
    flat.bytes.assign(2000, 0x41);
    flat.fileSize = 2000;
    // Two thousand copies of one byte give 0.00 bits, so Point appends the constant line to the
    // same five lines.
    EXPECT_EQ(hover.Point(under, QStringLiteral(","), &flat), WithEntropyLine(text, 0.0));
    const PageEntropy none;
    EXPECT_EQ(hover.Point(under, QStringLiteral(","), &none), text) << "no bytes around the page: no line";
}

}  // namespace
