/*
 * Checks the pattern renderer pixel by pixel: each case fills a buffer with a marker colour,
 * renders bytes through a PageLayout into a view narrower than the buffer's stride, and compares
 * every pixel with what Expected predicts, the spare ones included. Two further tests check that
 * the palette passed in picks the colours and that RenderRow paints a single row of cells.
 */
#include "pattern/page_render.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fill colour for pixels the renderer must leave alone; a pixel still holding it was not painted.
constexpr std::uint32_t Unpainted = 0x11223344u;

// A picture of width × height pixels with a few spare pixels at the end of each line, so
// that writing past a line or past the grid shows up.
struct Picture {
    int width, height, stride;
    std::vector<std::uint32_t> pixels;
    // The stride is two pixels wider than the width, so each line ends in two spare pixels that a
    // renderer writing past its width would overwrite.
    Picture(int w, int h) : width(w), height(h), stride(w + 2), pixels(static_cast<std::size_t>(stride) * h, Unpainted) {}
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * stride + x]; }
    PixelView View() { return {pixels.data(), width, height, stride}; }
};

std::uint32_t GrayPixel(std::uint8_t v) { return ToRgb32(PaletteForItem(4)[v]); }

// The colour every pixel should have: the cell's byte for covered pixels, untouched elsewhere.
std::uint32_t Expected(const std::vector<std::uint8_t>& bytes, const PageLayout& layout, int x, int y) {
    // Maps a pixel to its cell, then to a byte index in row-major order. With cell size 10, 6
    // columns and 14 bytes, pixel (35, 25) is column 3, row 2, byte 15, which is past the bytes,
    // so it must stay unpainted.
    const int col = x / layout.cellSize;
    const std::int64_t row = y / layout.cellSize;
    if (col >= layout.gridCols || row >= layout.gridRows) return Unpainted;
    const std::int64_t k = row * layout.gridCols + col;
    if (k >= static_cast<std::int64_t>(bytes.size())) return Unpainted;
    return GrayPixel(bytes[static_cast<std::size_t>(k)]);
}

TEST(RenderPage, CellsExactNoGapsNothingPastTheLastByte) {
    struct Case { int width, height, cellSize, gridCols; std::int64_t gridRows; int byteCount; const char* why; };
    const Case cases[] = {
        {12, 6, 1, 12, 6, 72, "size 1: every pixel of a full page is one byte"},
        {12, 6, 1, 12, 6, 17, "size 1: last row cut after the file's last byte"},
        {60, 30, 10, 6, 3, 14, "size 10: two full rows, two cells of the third"},
        {65, 30, 10, 6, 3, 100, "more bytes than the page: only gridCols x gridRows used; strip right stays"},
        {60, 60, 60, 1, 1, 1, "one 60 px cell"},
        {60, 60, 3, 20, 20, 0, "no bytes: nothing painted"},
        {45, 45, 15, 3, 3, 5, "size 15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(c.byteCount));
        // Stepping by 37 makes neighbouring cells differ (11, 48, 85, ...), so a cell painted with
        // a neighbour's byte is caught.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
        const PageLayout layout{c.cellSize, c.gridCols, c.gridRows, 0, false};
        Picture picture(c.width, c.height);
        RenderPage(bytes, layout, PaletteForItem(4), picture.View());
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < picture.stride; ++x) {
                // Columns from the width up to the stride are the spare pixels and must never
                // change.
                const std::uint32_t expected = x < c.width ? Expected(bytes, layout, x, y) : Unpainted;
                if (picture.At(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << std::hex << picture.At(x, y) << " expected "
                                  << expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(RenderPage, ColoursComeFromTheGivenPalette) {
    const std::vector<std::uint8_t> bytes = {0, 127, 255};
    // Cell size 2 with three columns in one row over a 6 by 2 picture: pixels (1,1), (2,0) and
    // (5,1) fall in cells 0, 1 and 2.
    const PageLayout layout{2, 3, 1, 3, true};
    Picture picture(6, 2);
    RenderPage(bytes, layout, PaletteForItem(1), picture.View());  // RYG
    EXPECT_EQ(picture.At(1, 1), 0xFFFF0000u);  // 0: red
    EXPECT_EQ(picture.At(2, 0), 0xFFFFFE00u);  // 127: (255, 254, 0)
    EXPECT_EQ(picture.At(5, 1), 0xFF00FF00u);  // 255: green
}

TEST(RenderRow, PaintsOnlyItsRow) {
    const std::vector<std::uint8_t> bytes = {10, 20};
    Picture picture(8, 8);
    RenderRow(bytes, 1, 4, ToPixelTable(PaletteForItem(4)), picture.View());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const std::uint32_t expected = y < 4 ? Unpainted : x < 4 ? GrayPixel(10) : GrayPixel(20);
            EXPECT_EQ(picture.At(x, y), expected);
        }
}

}  // namespace
