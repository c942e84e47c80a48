/*
 * Checks that EntropyPlot draws block entropies where EntropyPlotGeometry says they belong: each
 * test renders a picture, asks the geometry for the plot area and for the column of an offset, and
 * probes pixels there. The helpers build uniform block lists, map a bit value to a row, and count
 * profile-coloured pixels or columns. The cases cover the high band following the block size, one
 * high block among thousands, an empty file, clamped picture sizes, offset and column round trips,
 * and a block wider than a column.
 */
#include "profile/entropy_plot.h"

#include <gtest/gtest.h>

#include <QColor>

#include <vector>

namespace {

// Pixels are compared to this colour exactly, so blended or smoothed edge pixels of the envelope
// never count as envelope.
const QRgb EnvelopeColour = qRgb(0x8F, 0xA8, 0xD6);

// Builds count contiguous blocks, block i at offset i * blockSize, all with the same size and
// entropy; callers shrink the last one's size to model a partial tail.
std::vector<BlockEntropy> Blocks(std::int64_t count, std::int64_t blockSize, double entropy) {
    std::vector<BlockEntropy> blocks;
    for (std::int64_t i = 0; i < count; ++i) blocks.push_back({i * blockSize, blockSize, entropy});
    return blocks;
}

// Maps 8 bits to area.top() and 0 bits to the bottom row, truncating toward the top; with height
// 201, 7.9 bits gives 0.1 / 8 * 200 = 2.5, so row top + 2.
int YOfBits(const QRect& area, double bits) { return area.top() + static_cast<int>((8.0 - bits) / 8.0 * (area.height() - 1)); }

// The profile's blues: the envelope and the mean line, also where the line is blended
// into the background; no band, grid or text colour is this blue.
bool IsProfileInk(QRgb pixel) { return qBlue(pixel) - qRed(pixel) > 40; }

// Columns of `rect` in which some pixel shows the profile.
int InkedColumns(const QImage& picture, const QRect& rect) {
    int inked = 0;
    for (int x = rect.left(); x <= rect.right(); ++x) {
        bool found = false;
        // The scan stops at the first inked pixel, so a column counts once however many profile
        // pixels it holds.
        for (int y = rect.top(); y <= rect.bottom() && !found; ++y) found = IsProfileInk(picture.pixel(x, y));
        inked += found;
    }
    return inked;
}

int EnvelopePixelsIn(const QImage& picture, const QRect& rect) {
    int found = 0;
    // Counts only exact EnvelopeColour matches, row by row over the whole rectangle.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) found += picture.pixel(x, y) == EnvelopeColour;
    return found;
}

// The "compressed or encrypted" band starts where the edges rise for that block size, so
// random blocks of 256 bytes (7.17 bits on average) lie inside it, as 64 KiB ones do.
TEST(EntropyPlot, HighBandFollowsTheBlockSize) {
    const QRgb highBand = qRgb(0xFB, 0xEC, 0xCC);
    for (const std::int64_t blockSize : {256, 2048, 65536}) {
        SCOPED_TRACE(blockSize);
        const QImage picture = EntropyPlot(QStringLiteral("x"), 100 * blockSize, blockSize, {}, DefaultPlotWidth,
                                           DefaultPlotHeight);
        const QRect area = EntropyPlotGeometry(picture.width(), picture.height(), 100 * blockSize).area;
        // The rise comes from the block size, so each size gets its own band edge, probed five
        // columns inside the left edge.
        const double rise = EdgeThresholdsFor(blockSize).rise;
        const int x = area.left() + 5;
        EXPECT_EQ(picture.pixel(x, YOfBits(area, rise + 0.05)), highBand);
        // Between the grid line at 8 bits and the rise, where random data lies.
        EXPECT_EQ(picture.pixel(x, YOfBits(area, (rise + RandomBlockEntropy(blockSize)) / 2)), highBand);
        // Since 0.05 bits above the rise is banded and 0.1 below is not, the band's lower edge
        // sits within that span of the rise.
        EXPECT_NE(picture.pixel(x, YOfBits(area, rise - 0.1)), highBand);
    }
}

TEST(EntropyPlot, OneHighBlockAmongThousandsReachesTheTopBand) {
    // There are far more blocks than columns, so the column holding block 3001 also shows zero
    // blocks; it must still reach the top, not an average.
    constexpr std::int64_t BlockSize = 1024, Count = 5000, High = 3001;
    std::vector<BlockEntropy> blocks = Blocks(Count, BlockSize, 0.0);
    blocks[High].entropy = 7.95;
    const std::int64_t fileSize = Count * BlockSize;
    const QImage picture = EntropyPlot(QStringLiteral("firmware.bin"), fileSize, BlockSize, blocks, DefaultPlotWidth,
                                       DefaultPlotHeight);
    ASSERT_EQ(picture.size(), QSize(DefaultPlotWidth, DefaultPlotHeight));
    const PlotGeometry geometry = EntropyPlotGeometry(picture.width(), picture.height(), fileSize);
    const QRect& area = geometry.area;
    const int column = geometry.XOfOffset(High * BlockSize);
    const int top = YOfBits(area, 7.9);
    EXPECT_EQ(picture.pixel(column, top), EnvelopeColour) << "the high block's column reaches 7.9 bits";
    EXPECT_EQ(picture.pixel(column, YOfBits(area, 7.6)), EnvelopeColour);
    // Nowhere else does the envelope rise above the lowest pixel rows.
    const QRect upper(area.left(), area.top(), area.width(), area.height() - 4);
    // Shrinking the right edge by column - area.right() - 1 ends the rectangle just left of the
    // high block's column; the next check starts just right of it.
    EXPECT_EQ(EnvelopePixelsIn(picture, upper.adjusted(0, 0, column - area.right() - 1, 0)), 0);
    EXPECT_EQ(EnvelopePixelsIn(picture, upper.adjusted(column - area.left() + 1, 0, 0, 0)), 0);
    // The bottom three rows must be inked in every column, so zero-entropy blocks are drawn, not
    // skipped.
    EXPECT_EQ(InkedColumns(picture, QRect(area.left(), area.bottom() - 2, area.width(), 3)), area.width())
        << "the zero blocks lie along the bottom";
}

TEST(EntropyPlot, EmptyFileGivesAxesAndNoEnvelope) {
    const QImage picture = EntropyPlot(QStringLiteral("empty"), 0, 1024, {}, DefaultPlotWidth, DefaultPlotHeight);
    const PlotGeometry geometry = EntropyPlotGeometry(picture.width(), picture.height(), 0);
    EXPECT_EQ(EnvelopePixelsIn(picture, geometry.area), 0);
    // Labels in the left margin and under the area: dark text pixels.
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < geometry.area.left(); ++x) dark += qGray(picture.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);
    // With a size of 0, every column maps to offset 0, the middle one included.
    EXPECT_EQ(geometry.OffsetAtX(geometry.area.center().x()), 0);
}

TEST(EntropyPlot, SmallestAndWidestPictures) {
    struct Case { int width, height; QSize expected; };
    // The first two sizes come back unchanged, while 50 x 100 is raised to 200 x 200 and 9000 x
    // 8000 is cut to 7680 x 7680.
    const Case cases[] = {{200, 200, {200, 200}}, {7680, 300, {7680, 300}}, {50, 100, {200, 200}}, {9000, 8000, {7680, 7680}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const std::int64_t fileSize = 3'000'000'000;
        // 3,000,000,000 bytes is more than 32 bits hold; in 2 MiB blocks it gives 1430 full blocks
        // plus one of 1,072,640 bytes.
        std::vector<BlockEntropy> blocks = Blocks(fileSize / (2 << 20) + 1, 2 << 20, 7.99);
        blocks.back().size = fileSize % (2 << 20);
        const QImage picture = EntropyPlot(QStringLiteral("a rather long file name that cannot fit in a small picture.bin"),
                                           fileSize, 2 << 20, blocks, c.width, c.height);
        ASSERT_EQ(picture.size(), c.expected);
        const PlotGeometry geometry = EntropyPlotGeometry(c.width, c.height, fileSize);
        EXPECT_TRUE(QRect(QPoint(0, 0), picture.size()).contains(geometry.area));
        const QRect& area = geometry.area;
        // A three-row strip around 7.99 bits must be inked in every column, even in the smallest
        // picture.
        EXPECT_EQ(InkedColumns(picture, QRect(area.left(), YOfBits(area, 7.99) - 1, area.width(), 3)), area.width())
            << "every column shows its block near the top";
    }
}

TEST(PlotGeometry, ColumnsAndOffsetsRoundTrip) {
    // Sizes run from one byte, fewer than the columns, up to 2^62, where offset arithmetic must
    // not overflow.
    const std::int64_t sizes[] = {1, 100, 955, 956, 957, 1'000'000, (std::int64_t{1} << 40) + 3, std::int64_t{1} << 62};
    for (const std::int64_t size : sizes) {
        SCOPED_TRACE(size);
        const PlotGeometry geometry = EntropyPlotGeometry(DefaultPlotWidth, DefaultPlotHeight, size);
        const QRect& area = geometry.area;
        EXPECT_EQ(geometry.OffsetAtX(area.left()), 0);
        EXPECT_EQ(geometry.XOfOffset(size - 1), area.right()) << "the last byte is in the last column";
        // Offsets past the end clamp to the last column rather than leaving the area.
        EXPECT_EQ(geometry.XOfOffset(size + 100), area.right());
        for (int x = area.left(); x <= area.right(); ++x) {
            const std::int64_t offset = geometry.OffsetAtX(x);
            // At x = area.right() this also asks for the column after the area, which must still
            // not go backwards.
            ASSERT_LE(offset, geometry.OffsetAtX(x + 1));
            // Only with at least one byte per column is each column's first offset shown in that
            // same column; with fewer bytes, several columns share one offset.
            if (size >= area.width()) {
                ASSERT_EQ(geometry.XOfOffset(offset), x) << "column " << x;
            }
            // The column that shows an offset starts at or before it; the next one after it.
            const int shown = geometry.XOfOffset(offset);
            // For every x, the column that shows OffsetAtX(x) starts at or before that offset, and
            // its right neighbour starts after it.
            ASSERT_LE(geometry.OffsetAtX(shown), offset);
            if (shown < area.right()) {
                ASSERT_GT(geometry.OffsetAtX(shown + 1), offset);
            }
        }
    }
}

TEST(EntropyPlot, BlockWiderThanAColumnFillsAllItsColumns) {
    // 300 bytes over about 950 columns: each byte spans three columns or so.
    std::vector<BlockEntropy> blocks = Blocks(300 / 16 + 1, 16, 0.0);
    blocks.back().size = 300 % 16;
    blocks[10].entropy = 8.0;
    const QImage picture = EntropyPlot(QStringLiteral("tiny"), 300, 16, blocks, DefaultPlotWidth, DefaultPlotHeight);
    const PlotGeometry geometry = EntropyPlotGeometry(DefaultPlotWidth, DefaultPlotHeight, 300);
    // first is the column after the one showing byte 159, so no column shared with block 9 is
    // checked; last is the column of byte 175.
    const int first = geometry.XOfOffset(159) + 1, last = geometry.XOfOffset(175);
    const int y = YOfBits(geometry.area, 8.0);
    const QRect top(first, y, last - first + 1, 3);
    EXPECT_EQ(InkedColumns(picture, top), top.width()) << "the high block fills all its columns";
    // Strips shifted two columns past either side must show nothing at 8 bits, so the high block
    // does not spill into its neighbours.
    EXPECT_EQ(InkedColumns(picture, top.translated(top.width() + 2, 0)), 0);
    EXPECT_EQ(InkedColumns(picture, top.translated(-top.width() - 2, 0)), 0);
    EXPECT_GT(last - first, 40);
}

}  // namespace
