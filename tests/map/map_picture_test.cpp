// The map's pixels: the bytes each pixel covers, and the colours of a file of known regions
// in both layouts, made from the summaries and from the bytes read.

#include "map/map_picture.h"

#include "map/map_fixture.h"
#include "core/file_access.h"
#include "viewkit/cell_colours.h"
#include "viewkit/palettes.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>

namespace {

TEST(StepBytes, EveryByteOnceAndSmallRangesSpreadOverPixels) {
    struct Case { std::int64_t start, length, steps; };
    const Case cases[] = {{0, 1000, 1000}, {5, 1000, 7}, {0, 7, 1000}, {3, std::int64_t{64} << 30, 1920 * 1060},
                          {0, 1, 5}, {(std::int64_t{1} << 62), (std::int64_t{1} << 61) + 3, 4097}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const ByteRange range{c.start, c.start + c.length};
        std::int64_t next = c.start;  // where the next pixel's bytes begin
        const std::int64_t checked = std::min<std::int64_t>(c.steps, 20000);
        for (std::int64_t step = 0; step < checked; ++step) {
            const ByteRange bytes = StepBytes(range, step, c.steps);
            ASSERT_GE(bytes.Length(), 1);
            if (c.length >= c.steps) {
                ASSERT_EQ(bytes.start, next) << step;  // no byte skipped, none twice
                next = bytes.end;
            } else {
                // Each byte a run of pixels, in order: the byte before again, or the next.
                ASSERT_EQ(bytes.Length(), 1);
                ASSERT_TRUE(bytes.start == next || bytes.start == next - 1) << step;
                next = bytes.end;
            }
            if (c.length >= c.steps) ASSERT_EQ(StepOf(range, bytes.start, c.steps), step);
            ASSERT_EQ(StepBytes(range, StepOf(range, bytes.start, c.steps), c.steps).start, bytes.start);
        }
        if (checked == c.steps) EXPECT_EQ(next, range.end);
        EXPECT_EQ(StepBytes(range, c.steps - 1, c.steps).end, range.end);
    }
}

struct RegionCase {
    int region;       // bytes of each of the four regions
    int width, height;
    MapLayout layout;
    bool read;        // whether the pixels are made from the bytes read
    const char* name;
};

const RegionCase RegionCases[] = {
    {1 << 20, 64, 64, MapLayout::Hilbert, false, "HilbertFromSummaries"},
    {1 << 20, 64, 64, MapLayout::Linear, false, "LinearFromSummaries"},
    {1 << 12, 60, 40, MapLayout::Hilbert, true, "HilbertRead"},
    {1 << 12, 60, 40, MapLayout::Linear, true, "LinearRead"},
    {25, 30, 20, MapLayout::Hilbert, true, "FewerBytesThanPixels"},
};

class KnownRegions : public testing::TestWithParam<RegionCase> {};

// Each quarter of the walk shows one region: zeros black, text sky blue, FFh white, random
// high-class orange as its most frequent class and at the top of the entropy scale; zeros
// and FFh at its bottom.
TEST_P(KnownRegions, EachQuarterShowsItsRegion) {
    const RegionCase c = GetParam();
    FixtureDir dir;
    const QByteArray bytes = FourRegions(c.region);
    const std::string path = dir.Write(QStringLiteral("regions"), bytes);
    MapSummary summary;
    WorkControl control;
    ASSERT_EQ(SummariseFile(path, summary, control), StreamStatus::Ok);
    summary.Aggregate();
    ReadOnlyFile file;
    ASSERT_TRUE(file.Open(path));
    const ReadBytesFn read = [&](std::int64_t offset, std::uint8_t* to, std::int64_t count) { return file.ReadAt(offset, to, count); };
    MapView view{{0, bytes.size()}, c.width, c.height + MapLegendHeight, c.layout, MapColouring::MostFrequent};
    ASSERT_EQ(MapReadsBytes(summary, view.range, view.Steps()), c.read);
    MapCurve curve;
    const std::vector<std::int32_t>& order = curve.For(c.width, c.height, c.layout);
    QImage classes(c.width, c.height + MapLegendHeight, QImage::Format_RGB32);
    classes.fill(0u);
    PaintMap(summary, view, order, read, classes);
    view.colouring = MapColouring::Entropy;
    QImage entropy(classes.size(), QImage::Format_RGB32);
    entropy.fill(0u);
    PaintMap(summary, view, order, read, entropy);

    const std::uint32_t classColours[] = {ToRgb32(ZeroColour), ToRgb32(TextColour), ToRgb32(HighColour), ToRgb32(OnesColour)};
    const std::int64_t steps = view.Steps();
    for (std::int64_t step = 0; step < steps; ++step) {
        const std::int32_t pixel = order[static_cast<std::size_t>(step)];
        const int x = pixel % c.width, y = pixel / c.width;
        // The pixel's region: the quarter of the file its first byte is in.
        const auto region = static_cast<int>(StepBytes(view.range, step, steps).start / c.region);
        // A few random bytes need not have more high bytes than text.
        if (region != 2 || bytes.size() / steps >= 256)
            ASSERT_EQ(classes.pixel(x, y), classColours[region]) << "step " << step << " region " << region;
        // A byte's entropy is its unit's: a region smaller than a unit has none of its own.
        if (c.region < summary.UnitBytes()) continue;
        const std::uint32_t level = entropy.pixel(x, y);
        if (region == 0 || region == 3) ASSERT_EQ(level, ToRgb32(EntropyScale()[0])) << step;
        if (region == 2) ASSERT_GE(qGray(level), qGray(ToRgb32(EntropyScale()[240]))) << step;
        if (region == 1) ASSERT_NE(level, ToRgb32(EntropyScale()[0])) << step;
    }
    // Where the walk goes: row by row, or (Hilbert) the first quarter in one half's corner.
    if (c.layout == MapLayout::Linear) EXPECT_EQ(order[1], 1);
    else EXPECT_EQ(order[1] == 1 || order[1] == c.width, true);
}

INSTANTIATE_TEST_SUITE_P(Rows, KnownRegions, testing::ValuesIn(RegionCases),
                         [](const testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

// The first and last steps inside a box, by looking at every pixel of it.
MapCurve::Span EveryPixelOfBox(const std::vector<std::int32_t>& order, int width, int x0, int y0, int x1, int y1) {
    MapCurve::Span span{static_cast<std::int64_t>(order.size()), -1};
    for (std::size_t step = 0; step < order.size(); ++step) {
        const int x = order[step] % width, y = order[step] / width;
        if (x < std::min(x0, x1) || x > std::max(x0, x1) || y < std::min(y0, y1) || y > std::max(y0, y1)) continue;
        span.first = std::min(span.first, static_cast<std::int64_t>(step));
        span.last = std::max(span.last, static_cast<std::int64_t>(step));
    }
    return span;
}

// A box drawn on the map holds every step whose pixel is inside it: on the Hilbert walk far
// more than the steps between its corners.
TEST(StepsInBox, HoldsEveryPixelOfTheBox) {
    struct Case {
        int width, height;
        MapLayout layout;
        int x0, y0, x1, y1;
        std::int64_t first, last;  // -1: as every pixel of the box says
        const char* what;
    };
    const Case cases[] = {
        {8, 8, MapLayout::Hilbert, 0, 0, 7, 7, 0, 63, "the whole map"},
        {8, 8, MapLayout::Hilbert, 3, 3, 4, 4, -1, -1, "the centre, a pixel of each quadrant"},
        {8, 8, MapLayout::Hilbert, 4, 4, 3, 3, -1, -1, "corners given the other way round"},
        {8, 8, MapLayout::Hilbert, 2, 0, 5, 1, -1, -1, "across the border of the top quadrants"},
        {8, 8, MapLayout::Hilbert, 0, 3, 1, 4, -1, -1, "across the border of the left quadrants"},
        {8, 8, MapLayout::Hilbert, 5, 6, 5, 6, -1, -1, "one pixel"},
        {400, 280, MapLayout::Hilbert, 10, 10, 200, 150, -1, -1, "the window's map, a large box"},
        {37, 23, MapLayout::Hilbert, 17, 2, 19, 21, -1, -1, "odd sides, a tall thin box"},
        {10, 5, MapLayout::Linear, 2, 1, 4, 3, 12, 34, "rows: top left to bottom right"},
        {10, 5, MapLayout::Linear, 4, 1, 2, 3, 12, 34, "rows: the other diagonal"},
        {10, 5, MapLayout::Linear, 9, 0, 0, 1, 0, 19, "rows: across a row's end"},
        {10, 5, MapLayout::Linear, 20, -3, 8, 9, 8, 49, "corners off the map are clamped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapCurve curve;
        const std::vector<std::int32_t>& order = curve.For(c.width, c.height, c.layout);
        const MapCurve::Span span = curve.StepsInBox(c.x0, c.y0, c.x1, c.y1);
        const auto clampX = [&](int x) { return std::clamp(x, 0, c.width - 1); };
        const auto clampY = [&](int y) { return std::clamp(y, 0, c.height - 1); };
        const MapCurve::Span every = EveryPixelOfBox(order, c.width, clampX(c.x0), clampY(c.y0), clampX(c.x1), clampY(c.y1));
        EXPECT_EQ(span.first, c.first >= 0 ? c.first : every.first);
        EXPECT_EQ(span.last, c.last >= 0 ? c.last : every.last);
        EXPECT_EQ(span.first, every.first);
        EXPECT_EQ(span.last, every.last);
        // On the walk, more than the steps between the corners unless they are the ends.
        const std::int64_t a = curve.StepAt(clampX(c.x0), clampY(c.y0)), b = curve.StepAt(clampX(c.x1), clampY(c.y1));
        EXPECT_LE(span.first, std::min(a, b));
        EXPECT_GE(span.last, std::max(a, b));
    }
    // Boxes across quadrant borders leave much of the corners' range behind on the Hilbert walk.
    MapCurve curve;
    (void)curve.For(8, 8, MapLayout::Hilbert);
    const MapCurve::Span centre = curve.StepsInBox(3, 3, 4, 4);
    EXPECT_LT(centre.first, 16);
    EXPECT_GE(centre.last, 48);
}

TEST(StepsInBox, EveryBoxOfSmallMapsBothLayouts) {
    for (const MapLayout layout : {MapLayout::Hilbert, MapLayout::Linear})
        for (int width = 1; width <= 9; ++width)
            for (int height = 1; height <= 9; ++height) {
                MapCurve curve;
                const std::vector<std::int32_t>& order = curve.For(width, height, layout);
                for (int x0 = 0; x0 < width; ++x0)
                    for (int x1 = x0; x1 < width; ++x1)
                        for (int y0 = 0; y0 < height; ++y0)
                            for (int y1 = y0; y1 < height; ++y1) {
                                const MapCurve::Span span = curve.StepsInBox(x1, y0, x0, y1);
                                const MapCurve::Span every = EveryPixelOfBox(order, width, x0, y0, x1, y1);
                                ASSERT_EQ(span.first, every.first) << width << "x" << height << " " << x0 << "," << y0 << "-" << x1 << "," << y1;
                                ASSERT_EQ(span.last, every.last) << width << "x" << height << " " << x0 << "," << y0 << "-" << x1 << "," << y1;
                            }
            }
}

TEST(StepsBytes, FromTheFirstStepsFirstByteToTheLastStepsLast) {
    const ByteRange range{100, 1100};
    EXPECT_EQ(StepsBytes(range, 0, 9, 10), range);
    EXPECT_EQ(StepsBytes(range, 2, 4, 10), (ByteRange{300, 600}));
    EXPECT_EQ(StepsBytes(range, 3, 3, 10), (ByteRange{400, 500}));
    EXPECT_EQ(StepsBytes(range, 5, 4, 10), (ByteRange{}));
    EXPECT_EQ(StepsBytes({0, 3}, 4, 6, 10), (ByteRange{1, 2})) << "fewer bytes than steps";
}

TEST(MapPixel, ClassMixWeighsEachClassByItsShare) {
    RangeSummary half;
    half.classes[static_cast<int>(ByteClass::Zero)] = 3;
    half.classes[static_cast<int>(ByteClass::Ones)] = 1;
    // A quarter white over three quarters black: 255 / 4 = 63.75, rounded to 64.
    EXPECT_EQ(MapPixel(half, MapColouring::ClassMix, 256), 0xFF404040u);
    EXPECT_EQ(MapPixel(half, MapColouring::MostFrequent, 256), ToRgb32(ZeroColour));
    EXPECT_EQ(MapPixel(RangeSummary{}, MapColouring::Entropy, 256), MapPendingPixel);
}

}  // namespace
