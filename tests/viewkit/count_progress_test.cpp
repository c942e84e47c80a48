/*
 * Checks two helpers of the progress display. ProgressFillWidth shows nothing until more than 500
 * ms have passed. After that it fills done / total of the width, rounding down and clamping to the
 * full width, and gives 0 when the total is zero or negative. DarkerShade scales each colour
 * channel to 70 percent, rounding halves up, and keeps alpha.
 */
#include "viewkit/count_progress.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using std::chrono::milliseconds;

TEST(ProgressFillWidth, WaitsHalfASecondThenFillsInProportionRoundingDown) {
    constexpr std::int64_t TwentyGiB = std::int64_t{20} << 30;
    // In the last case, (Max/2 + 1) × 511 does not fit in 64 bits, yet the result must still be
    // the exact 255.
    constexpr std::int64_t Max = INT64_MAX;
    struct Case { milliseconds elapsed; std::int64_t done, total; int width, expected; const char* why; };
    const Case cases[] = {
        {milliseconds(500), 1, 2, 511, 0, "exactly half a second: not yet"},
        {milliseconds(501), 1, 2, 511, 255, "half of 511 rounds down"},
        {milliseconds(501), 0, 2, 511, 0, "nothing counted yet"},
        {milliseconds(501), 5, 0, 511, 0, "an empty file has no progress to show"},
        {milliseconds(501), 5, -1, 511, 0, "the size is not known yet"},
        {milliseconds(501), 2, 2, 511, 511, "all counted: the whole width"},
        {milliseconds(501), 3, 2, 511, 511, "never past the end"},
        {milliseconds(9000), TwentyGiB / 2, TwentyGiB, 511, 255, "half of 20 GiB"},
        {milliseconds(9000), TwentyGiB - 1, TwentyGiB, 511, 510, "one byte short is not full"},
        {milliseconds(9000), 1, TwentyGiB, 511, 0, "one byte of 20 GiB"},
        {milliseconds(9000), Max / 2 + 1, Max, 511, 255, "done times width beyond 64 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ProgressFillWidth(c.elapsed, c.done, c.total, c.width), c.expected);
    }
}

TEST(DarkerShade, SeventyPercentOfEachChannelRoundedAlphaKept) {
    struct Case { std::uint32_t colour, expected; const char* why; };
    // For example, sky blue 0xA6 = 166 × 0.7 = 116.2, which rounds to 116 = 0x74; 0xCA and 0xF0
    // give 141 and 168 in the same way.
    const Case cases[] = {{0xFFA6CAF0, 0xFF748DA8, "sky blue: 116.2, 141.4, 168"},
                          {0xFFFFFFFF, 0xFFB3B3B3, "white: 178.5 rounds up"},
                          {0xFF000000, 0xFF000000, "black stays black"},
                          {0xFF050A0F, 0xFF04070B, "3.5, 7 and 10.5: halves round up"},
                          {0x80FF0000, 0x80B30000, "alpha and the empty channels untouched"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DarkerShade(c.colour), c.expected);
    }
}

}  // namespace
