/*
 * Checks the five palette tables and how they are used. Palettes holds the tables in the order
 * RGB, RYG, Green, Cyan, Gray, and PaletteForItem, PaletteNames and PaletteItemOf all index into
 * that same order. ToRgb32 turns a packed ColorValue into an opaque pixel, and DrawLegendPixels
 * paints a table as a legend.
 */
#include "viewkit/palettes.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// These values must match the order of Palettes() and PaletteNames; the later tests check both.
enum Item { Rgb = 0, Ryg = 1, Green = 2, Cyan = 3, Gray = 4 };

// A ColorValue is 0xBBGGRR, so 0x0000FA is red 250. The ramps move 5 per step in RGB (index 50
// gives 250), 3 in Green (84 × 3 = 252) and 2 in Cyan (127 × 2 = 254), and the cases sit where one
// ramp hands over to the next.
TEST(Palettes, TellingEntries) {
    struct Case { Item item; int index; ColorValue packed; const char* why; };
    const Case cases[] = {
        {Rgb, 0, 0x000000, "RGB starts black"},
        {Rgb, 50, 0x0000FA, "first ramp stops at 250 red"},
        {Rgb, 51, 0x0005FF, "then full red, green rising"},
        {Rgb, 101, 0x00FFFF, "yellow"},
        {Rgb, 102, 0x00FFFA, "red falling"},
        {Rgb, 152, 0x00FF00, "green"},
        {Rgb, 203, 0xFFFF00, "cyan"},
        {Rgb, 254, 0xFF0000, "blue at the end of the last ramp"},
        {Rgb, 255, 0xFF0000, "last entry set alone: the same blue"},
        {Ryg, 0, 0x0000FF, "RYG starts red"},
        {Ryg, 127, 0x00FEFF, "no pure yellow: 254 green"},
        {Ryg, 128, 0x00FFFD, "no pure yellow: 253 red"},
        {Ryg, 254, 0x00FF01, "one red left"},
        {Ryg, 255, 0x00FF00, "last entry pure green"},
        {Green, 84, 0xFC0000, "blue ramp stops at 252"},
        {Green, 85, 0xFF0300, "then green rising over blue"},
        {Green, 169, 0xFFFF00, "cyan"},
        {Green, 254, 0x00FF00, "blue gone"},
        {Green, 255, 0x00FF00, "last entry the same green"},
        {Cyan, 127, 0xFE0000, "blue ramp stops at 254"},
        {Cyan, 128, 0xFF0200, "green rising"},
        {Cyan, 254, 0xFFFE00, "almost cyan"},
        {Cyan, 255, 0xFFFF00, "last entry cyan"},
        {Gray, 0, 0x000000, "black"},
        {Gray, 128, 0x808080, "middle gray"},
        {Gray, 255, 0xFFFFFF, "the ramp itself ends in white"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Palettes()[c.item][c.index], c.packed) << "item " << c.item << " index " << c.index;
    }
}

// Every table leaves the top byte zero; only ToRgb32 adds alpha.
TEST(Palettes, EveryEntryIsAPlainColour) {
    for (const PaletteTable& table : Palettes())
        for (const ColorValue colour : table) EXPECT_EQ(colour & 0xFF000000u, 0u);
}

// Any item outside 0..4, including −1 for no selection, falls back to Gray.
TEST(PaletteForItem, ItemsInOrderAndGrayOutside) {
    struct Case { int item; int expectedTable; const char* why; };
    const Case cases[] = {{0, Rgb, "RGB"}, {1, Ryg, "RYG"}, {2, Green, "Green"}, {3, Cyan, "Cyan"},
                          {4, Gray, "Gray"}, {-1, Gray, "no selection"}, {5, Gray, "past the last item"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(&PaletteForItem(c.item), &Palettes()[c.expectedTable]);
    }
}

// ToRgb32 turns 0xBBGGRR into 0xAARRGGBB with alpha FF; for example, 0x0005FF becomes 0xFFFF0500.
TEST(ToRgb32, SwapsRedAndBlueAndMakesItOpaque) {
    struct Case { ColorValue colour; std::uint32_t pixel; const char* why; };
    const Case cases[] = {{0x0000FF, 0xFFFF0000, "pure red"},
                          {0x00FF00, 0xFF00FF00, "pure green"},
                          {0xFF0000, 0xFF0000FF, "pure blue"},
                          {0x000000, 0xFF000000, "black"},
                          {0x0005FF, 0xFFFF0500, "mixed: red 255, green 5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ToRgb32(c.colour), c.pixel);
    }
}

TEST(DrawLegendPixels, OneColumnPerValueAllRowsAlikeWithinStride) {
    // The three extra pixels per row start as 0x12345678, so any write past LegendWidth would
    // change them.
    const int stride = LegendWidth + 3;  // padding after each row must stay untouched
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stride) * LegendHeight, 0x12345678u);
    DrawLegendPixels(Palettes()[Ryg], {pixels.data(), LegendWidth, LegendHeight, stride});
    for (int row = 0; row < LegendHeight; ++row) {
        SCOPED_TRACE(row);
        const std::uint32_t* line = pixels.data() + row * stride;
        // Column v takes table entry v, here RYG: entry 127 is 0x00FEFF, which becomes pixel
        // 0xFFFFFE00.
        EXPECT_EQ(line[0], 0xFFFF0000u);    // value 0: red
        EXPECT_EQ(line[127], 0xFFFFFE00u);  // value 127
        EXPECT_EQ(line[255], 0xFF00FF00u);  // value 255: green
        for (int pad = LegendWidth; pad < stride; ++pad) EXPECT_EQ(line[pad], 0x12345678u);
    }
}

TEST(PaletteNames, OneListForTheWindowAndTheCommandLine) {
    ASSERT_EQ(PaletteNames.size(), static_cast<std::size_t>(PaletteCount));
    EXPECT_EQ(PaletteNames[Rgb], "RGB");
    EXPECT_EQ(PaletteNames[Ryg], "RYG");
    EXPECT_EQ(PaletteNames[Green], "Green");
    EXPECT_EQ(PaletteNames[Cyan], "Cyan");
    EXPECT_EQ(PaletteNames[Gray], "Gray");
    EXPECT_EQ(DefaultPaletteItem, Ryg);
    // The names are joined by commas, with "or" before the last one.
    EXPECT_EQ(PaletteChoices(), "RGB, RYG, Green, Cyan or Gray");
}

TEST(PaletteItemOf, EachNameInAnyLetterCaseAndNothingElse) {
    struct Case { const char* name; std::optional<int> item; };
    // Matching ignores letter case but must be exact: the spelling grey, an empty name, a prefix,
    // a longer name and a leading space all give nothing.
    const Case cases[] = {{"RGB", Rgb},    {"ryg", Ryg},         {"GREEN", Green},  {"cYaN", Cyan},
                          {"Gray", Gray},  {"grey", std::nullopt}, {"", std::nullopt}, {"RG", std::nullopt},
                          {"RGBX", std::nullopt}, {" RGB", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PaletteItemOf(c.name), c.item);
    }
    // Every name in the list must lead back to its own index.
    for (int item = 0; item < PaletteCount; ++item)
        EXPECT_EQ(PaletteItemOf(PaletteNames[static_cast<std::size_t>(item)]), item);
}

}  // namespace
