/*
 * Checks the histogram graph: BarHeight scales a count against the maximum into a bar height in
 * pixels. DrawGraphPixels paints the bars into a pixel buffer described by pointer, width, height
 * and row stride. ComposePaintBoxPixels places that graph onto a panel-coloured buffer. Plain
 * uint32 vectors stand in for images, so each pixel can be checked by index.
 */
#include "main/bar_graph.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(BarHeight, RoundsInExtendedPrecision) {
    struct Case { std::int64_t count, maxCount; int height, expected; const char* why; };
    const Case cases[] = {
        {4, 4, 269, 254, "full bar: height minus 15"},
        {1, 4, 269, 64, "63.5 goes to the even 64"},
        {3, 4, 269, 190, "190.5 goes to the even 190"},
        {2, 4, 269, 127, "an exact half of the bar"},
        {0, 4, 269, 0, "value absent"},
        {1, 3, 269, 85, "the percentage keeps its fraction: 84.67 gives 85"},
        {3, 508, 269, 1, "1.5 in real numbers lands just below in extended precision (doubles give 2)"},
        {31, 508, 269, 16, "15.5 in real numbers lands just above in extended precision (doubles give 15)"},
        {5, 5, 115, 100, "the bar follows the bitmap's height"},
        {7, 0, 269, 0, "no maximum: no bar"},
        {2'147'483'647, 2'147'483'647, 269, 254, "the largest 32-bit count"},
        {2'147'483'648, 4'294'967'296, 269, 127, "counts at 2^31 and 2^32 do not wrap"},
        {1, 4'294'967'297, 269, 0, "one byte in more than 2^32 rounds to nothing"},
        {3'000'000'000, 4'000'000'000, 269, 190, "counts beyond 32 bits keep the even-half rule"},
        {6'000'000'000'000, 8'000'000'000'000, 269, 190, "count x 100 beyond 2^63 would overflow integers"},
    };
    // SCOPED_TRACE attaches the case's reason to any failure inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(BarHeight(c.count, c.maxCount, c.height), c.expected);
    }
}

class GraphPixels : public testing::Test {
protected:
    // Three spare pixels per row make the stride differ from the width, so drawing code that used
    // the width as the stride would land in the wrong rows.
    static constexpr int Stride = GraphWidth + 3;  // rows padded, as QImage may do
    // Every pixel starts as 0xDEADBEEF, so any pixel the drawing code never touches keeps that
    // value and can be told apart.
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t{Stride} * GraphHeight, 0xDEADBEEF);

    void Draw(const ByteHistogram& counts, std::int64_t maxCount) {
        DrawGraphPixels(counts, maxCount, {pixels.data(), GraphWidth, GraphHeight, Stride});
    }
    // Rows are stepped by Stride, not by GraphWidth, matching the view passed to DrawGraphPixels.
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * Stride + std::size_t(x)]; }
    // The first red row of a column from the top, or GraphHeight when the column has none.
    int FirstRedRow(int x) const {
        for (int y = 0; y < GraphHeight; ++y)
            if (At(x, y) == BarColor) return y;
        return GraphHeight;
    }
};

// A bar of height h fills h + 1 rows ending at the bottom row (GraphHeight - 1 = 268). Worked
// example: count 1 of 4 gives 64, so 65 pixels, and the first red row is 268 - 64 = 204. A zero
// count still colours the bottom row.
TEST_F(GraphPixels, BarsStandOnTheBottomRowInOddColumns) {
    ByteHistogram counts{};
    counts[0] = 4;
    counts[0x41] = 1;
    counts[0x80] = 3;
    counts[255] = 2;
    Draw(counts, 4);
    struct Case { int value, firstRed; const char* why; };
    const Case cases[] = {{0, 14, "count 4 of 4: rows 14 to 268"},      {0x41, 204, "63.5 -> 64: 65 pixels"},
                          {0x80, 78, "190.5 -> 190: 191 pixels"},        {255, 141, "127: column 511, the last bar"},
                          {1, 268, "count 0 still colours the bottom row"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const int x = BarColumn(c.value);
        EXPECT_EQ(FirstRedRow(x), c.firstRed);
        for (int y = c.firstRed; y < GraphHeight; ++y) ASSERT_EQ(At(x, y), BarColor) << "row " << y;
        if (c.firstRed > 0) {
            EXPECT_EQ(At(x, c.firstRed - 1), GraphBackground);
        }
    }
    // Even columns and the three columns after the last bar at 511 must stay background all the
    // way down.
    for (const int x : {0, 2, 130, 512, 513, 514}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(FirstRedRow(x), GraphHeight) << "only the 256 bar columns are red";
        EXPECT_EQ(At(x, 0), GraphBackground);
    }
    // The first pixel past GraphWidth in a row is padding and must keep its fill.
    EXPECT_EQ(At(GraphWidth, 0), 0xDEADBEEF) << "the row padding is left alone";
}

TEST_F(GraphPixels, ShortBitmapClipsTheBarTop) {
    ByteHistogram counts{};
    counts[3] = 10;
    // Width and height of 20 make a full bar 20 - 15 = 5, covering rows 14 to 19.
    DrawGraphPixels(counts, 10, {pixels.data(), 20, 20, Stride});  // bar of 5 in a 20-row bitmap
    EXPECT_EQ(At(BarColumn(3), 14), BarColor);
    EXPECT_EQ(At(BarColumn(3), 13), GraphBackground);
    EXPECT_EQ(At(20, 19), 0xDEADBEEF) << "nothing beyond the given width";
    EXPECT_EQ(At(BarColumn(3), 20), 0xDEADBEEF) << "nothing below the given height";
}

// Each graph pixel holds its own index plus one, with full alpha, so every output pixel shows
// which source pixel it came from. The graph lands shifted two right and two down, and whatever
// falls past the far edges is dropped.
TEST(ComposePaintBox, GraphLandsTwoPixelsInAndIsCutAtTheFarEdges) {
    constexpr int W = 6, H = 5;
    std::vector<std::uint32_t> graph(W * H);
    for (int i = 0; i < W * H; ++i) graph[std::size_t(i)] = 0xFF000000u | std::uint32_t(i + 1);
    std::vector<std::uint32_t> out(W * H, 0);
    ComposePaintBoxPixels({graph.data(), W, H, W}, {out.data(), W, H, W});
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            SCOPED_TRACE(testing::Message() << "x " << x << " y " << y);
            const std::uint32_t expected = (x < 2 || y < 2) ? PanelColor : graph[std::size_t((y - 2) * W + (x - 2))];
            EXPECT_EQ(out[std::size_t(y * W + x)], expected);
        }

    std::vector<std::uint32_t> none(W * H, 0);
    // An empty source view leaves only the panel colour.
    ComposePaintBoxPixels({}, {none.data(), W, H, W});
    for (const std::uint32_t pixel : none) EXPECT_EQ(pixel, PanelColor) << "no graph: the panel alone";
}

}  // namespace
