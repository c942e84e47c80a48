// The map's offset scale: round offsets, where the walk shows them, and the slices' edges.

#include "map/map_scale.h"

#include "map/map_picture.h"
#include "map/space_curve.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

TEST(ScaleOffsets, TheStartThenEveryMultipleOfTheLeastRoundInterval) {
    struct Case {
        ByteRange range;
        int most;
        std::vector<std::int64_t> offsets;
    };
    const auto every = [](std::int64_t from, std::int64_t to, std::int64_t by) {
        std::vector<std::int64_t> v;
        for (std::int64_t at = from; at < to; at += by) v.push_back(at);
        return v;
    };
    const Case cases[] = {
        {{0, 1000}, 16, every(0, 1000, 64)},
        {{0, 1024}, 16, every(0, 1024, 64)},
        {{0, 1025}, 16, every(0, 1025, 128)},
        {{0, std::int64_t{4} << 30}, 16, every(0, std::int64_t{4} << 30, std::int64_t{256} << 20)},
        {{0x8000, 0x103E8}, 16, every(0x8000, 0x103E8, 0x1000)},
        {{100, 1000}, 4, {100, 256, 512, 768}},
        {{0, 3}, 16, {0, 1, 2}},
        {{5, 6}, 16, {5}},
        {{0, 10}, 1, {0}},
        {{}, 16, {}},
        // Near the largest offset: no sum may run past it.
        {{std::int64_t{1} << 62, std::numeric_limits<std::int64_t>::max()}, 4, {std::int64_t{4} << 60, std::int64_t{5} << 60, std::int64_t{6} << 60, std::int64_t{7} << 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range.start << "-" << c.range.end << " most " << c.most);
        const std::vector<std::int64_t> offsets = ScaleOffsets(c.range, c.most);
        EXPECT_EQ(offsets, c.offsets);
        EXPECT_LE(static_cast<int>(offsets.size()), c.most);
    }
}

// On an 8 x 8 Hilbert square cut in four, the slices are its quadrants: labelled where the
// walk enters each, the edges the middle column and row.
TEST(ScaleOf, HilbertQuadrantsAreTheSlices) {
    const std::vector<std::int32_t> order = CurveOrder(8, 8, MapLayout::Hilbert);
    const MapScale scale = ScaleOf({0, 256}, 8, 8, order, 4);
    ASSERT_EQ(scale.labels.size(), 4u);
    for (int q = 0; q < 4; ++q) {
        const std::int32_t at = order[static_cast<std::size_t>(q * 16)];
        EXPECT_EQ(scale.labels[static_cast<std::size_t>(q)], (ScaleLabel{q * 64, at % 8, at / 8})) << q;
    }
    std::vector<std::int32_t> middle;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (x == 3 || y == 3) middle.push_back(y * 8 + x);
    EXPECT_EQ(scale.edges, middle);
}

TEST(ScaleOf, RowByRowAndFewerBytesThanPixels) {
    struct Case {
        const char* what;
        ByteRange range;
        int width, height, most;
        std::vector<ScaleLabel> labels;
        std::vector<std::int32_t> edges;
    };
    const Case cases[] = {
        // Slices 0-15, 16-31, 32-39 over a 10 x 4 map: the edges on the first slice's last
        // pixel and the pixels above the next one, and so on.
        {"rows", {0, 40}, 10, 4, 4, {{0, 0, 0}, {16, 6, 1}, {32, 2, 3}},
         {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 22, 23, 24, 25, 26, 27, 28, 29, 31}},
        // Two bytes over eight pixels: four each; the slices a byte long.
        {"a byte on several pixels", {100, 102}, 4, 2, 16, {{100, 0, 0}, {101, 0, 1}}, {0, 1, 2, 3}},
        {"one slice", {0, 8}, 4, 2, 1, {{0, 0, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MapScale scale = ScaleOf(c.range, c.width, c.height, CurveOrder(c.width, c.height, MapLayout::Linear), c.most);
        EXPECT_EQ(scale.labels, c.labels);
        EXPECT_EQ(scale.edges, c.edges);
    }
    EXPECT_TRUE(ScaleOf({}, 4, 2, CurveOrder(4, 2, MapLayout::Linear)).labels.empty());
    EXPECT_TRUE(ScaleOf({0, 8}, 4, 2, {}).labels.empty()) << "no walk of that size";
}

// Against a sweep that asks each pixel's bytes: ranges shorter and far longer than the
// pixels, starting anywhere, on both walks of odd and even sides.
TEST(ScaleOf, AgreesWithAPixelByPixelSweep) {
    struct Case {
        ByteRange range;
        int width, height;
    };
    const Case cases[] = {{{0, 1000}, 37, 23}, {{12345, 12345 + 777}, 40, 30}, {{7, 50}, 37, 23},
                          {{0, std::int64_t{5} << 40}, 64, 48}, {{999, 1000}, 9, 7}, {{3, 3 + 851}, 37, 23}};
    for (const MapLayout layout : {MapLayout::Hilbert, MapLayout::Linear})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.range.start << "+" << c.range.Length() << " on " << c.width << "x" << c.height);
            const std::vector<std::int32_t> order = CurveOrder(c.width, c.height, layout);
            const std::vector<std::int64_t> offsets = ScaleOffsets(c.range, 16);
            const std::int64_t steps = std::int64_t{c.width} * c.height;
            std::vector<int> slice(static_cast<std::size_t>(steps));
            std::vector<ScaleLabel> labels;
            for (std::int64_t step = 0; step < steps; ++step) {
                const std::int64_t last = StepBytes(c.range, step, steps).end - 1;
                int k = 0;
                while (k + 1 < static_cast<int>(offsets.size()) && offsets[static_cast<std::size_t>(k + 1)] <= last) ++k;
                const std::int32_t at = order[static_cast<std::size_t>(step)];
                slice[static_cast<std::size_t>(at)] = k;
                if (step == 0 || slice[static_cast<std::size_t>(order[static_cast<std::size_t>(step - 1)])] != k)
                    labels.push_back({offsets[static_cast<std::size_t>(k)], at % c.width, at / c.width});
            }
            std::vector<std::int32_t> edges;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const int here = slice[static_cast<std::size_t>(y * c.width + x)];
                    if ((x + 1 < c.width && slice[static_cast<std::size_t>(y * c.width + x + 1)] != here) ||
                        (y + 1 < c.height && slice[static_cast<std::size_t>((y + 1) * c.width + x)] != here))
                        edges.push_back(y * c.width + x);
                }
            const MapScale scale = ScaleOf(c.range, c.width, c.height, order);
            EXPECT_EQ(scale.labels, labels);
            EXPECT_EQ(scale.edges, edges);
        }
}

}  // namespace
