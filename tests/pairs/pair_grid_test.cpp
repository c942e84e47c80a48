// The byte-pairs grid's scale and layout: a pair seen once is lit on either scale, the most
// frequent one is the top; every cell has its pixels and is found again under them.

#include "pairs/pair_grid.h"

#include <gtest/gtest.h>

namespace {

TEST(PairLevel, OnceIsLitAndTheTopIsTheTop) {
    struct Case {
        std::int64_t count, top;
        PairScale scale;
        int expected;
        const char* why;
    };
    const Case cases[] = {
        {0, 1000, PairScale::Log, -1, "absent: dark"},
        {1, 5'000'000'000, PairScale::Log, 0, "once among billions: the first colour, lit"},
        {1, 1, PairScale::Log, 255, "the only count is the top"},
        {1000, 1'000'000, PairScale::Log, 128, "half way in logarithms: 127.5 rounds up"},
        {5'000'000'000, 5'000'000'000, PairScale::Log, 255, "the top beyond 32 bits"},
        {1, 1000, PairScale::Linear, 0, "linear: once is still the first colour"},
        {500, 1000, PairScale::Linear, 127, "linear: 127.5 rounds down"},
        {3'000'000'000, 4'000'000'000, PairScale::Linear, 191, "linear beyond 32 bits"},
        {7, 0, PairScale::Log, -1, "no top: nothing is lit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PairLevel(c.count, c.top, c.scale), c.expected);
    }
}

// Brightness as the sum of the channels; a channel rounded the other way may cost one.
TEST(PairColour, EveryLevelIsLitAndNoDarkerThanTheOneBelow) {
    const auto brightness = [](std::uint32_t c) {
        return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
    };
    EXPECT_GE(brightness(PairColour(0)), 200) << "level 0 must stand out of the black";
    for (int level = 1; level < 256; ++level)
        EXPECT_GE(brightness(PairColour(level)) + 1, brightness(PairColour(level - 1))) << level;
    EXPECT_GE(brightness(PairColour(255)), brightness(PairColour(0)) + 400);
    EXPECT_NE(PairColour(0), PairLineColour);
}

TEST(TopOfScale, FollowsThePairsLeftIn) {
    PairHistogram counts(PairValues, 0);
    counts[0x0000] = 1'000'000;
    counts[0x4100] = 900;  // 'A' 00h: holds a 00h too
    counts[0x4D5A] = 1000;
    EXPECT_EQ(TopOfScale(counts, {}), 1'000'000);
    EXPECT_EQ(TopOfScale(counts, {.no00 = true}), 1000);
    EXPECT_EQ(TopOfScale(counts, {.no00 = true, .no01 = true, .no80 = true, .noFF = true}), 1000);
    EXPECT_TRUE(PairLeftOut(0xFF, 0x41, {.noFF = true}));
    EXPECT_TRUE(PairLeftOut(0x41, 0x80, {.no80 = true}));
    EXPECT_FALSE(PairLeftOut(0x41, 0x80, {.no00 = true, .no01 = true, .noFF = true}));
}

TEST(PairLayout, EveryCellHasItsPixelsAndIsFoundUnderThem) {
    for (const auto& [width, height] : {std::pair{533, 529}, std::pair{700, 650}, std::pair{277, 273},
                                        std::pair{2048, 1500}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        const PairGridLayout g = PairLayoutFor(width, height);
        ASSERT_GE(g.side, 256);
        EXPECT_LE(g.left + g.side + 2, width);
        EXPECT_LE(g.top + g.side + 2, height);
        for (int cell = 0; cell < 256; ++cell) {
            ASSERT_LT(g.CellStart(cell), g.CellStart(cell + 1)) << cell;
            EXPECT_EQ(g.CellAtX(g.left + g.CellStart(cell)), cell);
            EXPECT_EQ(g.CellAtX(g.left + g.CellStart(cell + 1) - 1), cell);
            EXPECT_EQ(g.CellAtY(g.top + g.CellStart(cell)), cell);
        }
        EXPECT_FALSE(g.CellAtX(g.left - 1));
        EXPECT_FALSE(g.CellAtY(g.top + g.side));
    }
    EXPECT_EQ(PairLayoutFor(533, 529).side, 512);  // the window's first size: two pixels a cell
    EXPECT_EQ(PairLayoutFor(10, 10).side, 0);
}

// Below 256 pixels a pixel covers several cells: a pair seen once still shows.
TEST(PairGridPicture, ASmallPictureLosesNoLitPair) {
    PairHistogram counts(PairValues, 0);
    counts[0x4D5A] = 1;
    counts[0x4D5B] = 0;
    counts[0x2020] = 1'000'000;
    const QImage picture = PairGridPicture(counts, {}, 200, 200);
    const PairGridLayout g = PairLayoutFor(200, 200);
    ASSERT_LT(g.side, 256);
    int lit = 0;
    for (int y = g.top; y < g.top + g.side; ++y)
        for (int x = g.left; x < g.left + g.side; ++x)
            if (picture.pixel(x, y) == PairColour(0)) ++lit;
    EXPECT_EQ(lit, 1);
}

}  // namespace
