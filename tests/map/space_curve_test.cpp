// The map's walks: every pixel once, and along the Hilbert walk each step to a neighbour,
// for rectangles of every shape.

#include "map/space_curve.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Empty when `order` visits each pixel once and (if asked) steps only to the four
// neighbours; else what is wrong.
std::string Check(const std::vector<std::int32_t>& order, int width, int height, bool neighbours) {
    if (order.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return "wrong length";
    std::vector<char> seen(order.size(), 0);
    for (const std::int32_t pixel : order) {
        if (pixel < 0 || pixel >= width * height || seen[static_cast<std::size_t>(pixel)]) return "pixel twice or outside";
        seen[static_cast<std::size_t>(pixel)] = 1;
    }
    if (!neighbours) return {};
    for (std::size_t i = 1; i < order.size(); ++i) {
        const int dx = std::abs(order[i] % width - order[i - 1] % width);
        const int dy = std::abs(order[i] / width - order[i - 1] / width);
        if (dx + dy != 1) return "a step that is no neighbour at " + std::to_string(i);
    }
    return {};
}

TEST(CurveOrder, HilbertVisitsEveryPixelOnceStepByNeighbours) {
    // Every shape up to 40 x 40 (odd and even, wide and tall), and some screen sizes.
    for (int width = 1; width <= 40; ++width)
        for (int height = 1; height <= 40; ++height)
            ASSERT_EQ(Check(CurveOrder(width, height, MapLayout::Hilbert), width, height, true), "")
                << width << " x " << height;
    for (const auto& [width, height] : {std::pair{1920, 1080}, {1921, 1080}, {1920, 1081}, {1921, 1081}, {3, 1000}})
        EXPECT_EQ(Check(CurveOrder(width, height, MapLayout::Hilbert), width, height, true), "")
            << width << " x " << height;
}

TEST(CurveOrder, HilbertKeepsNearbyBytesTogether) {
    // A power-of-two square is the classic curve: each quarter of the walk fills one quadrant.
    const std::vector<std::int32_t> order = CurveOrder(8, 8, MapLayout::Hilbert);
    for (int quarter = 0; quarter < 4; ++quarter) {
        int minX = 8, maxX = -1, minY = 8, maxY = -1;
        for (int i = quarter * 16; i < (quarter + 1) * 16; ++i) {
            minX = std::min(minX, order[static_cast<std::size_t>(i)] % 8);
            maxX = std::max(maxX, order[static_cast<std::size_t>(i)] % 8);
            minY = std::min(minY, order[static_cast<std::size_t>(i)] / 8);
            maxY = std::max(maxY, order[static_cast<std::size_t>(i)] / 8);
        }
        EXPECT_EQ(maxX - minX, 3) << quarter;
        EXPECT_EQ(maxY - minY, 3) << quarter;
    }
    EXPECT_EQ(order.front(), 0);
}

TEST(CurveOrder, LinearIsRowByRowAndEmptyIsEmpty) {
    const std::vector<std::int32_t> rows = CurveOrder(3, 2, MapLayout::Linear);
    EXPECT_EQ(rows, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(CurveOrder(0, 5, MapLayout::Hilbert).empty());
    EXPECT_TRUE(CurveOrder(5, 0, MapLayout::Linear).empty());
}

}  // namespace
