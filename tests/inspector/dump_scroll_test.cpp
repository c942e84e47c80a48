// The inspector's keys and scrolling: steps clamped at both ends of the file, rows that
// move only when the focus leaves them, and selections extended in either direction.

#include "inspector/dump_scroll.h"

#include <gtest/gtest.h>

namespace {

TEST(StepFocus, ClampsAtTheEndsOfTheFile) {
    struct Case {
        std::int64_t focus;
        FocusStep step;
        std::int64_t expected;
    };
    const std::int64_t size = 100;  // rows of 16: the last byte 99 is in column 3
    const int rows = 4;             // a page is 64 bytes
    const Case cases[] = {
        {0, FocusStep::Left, 0},        {0, FocusStep::Right, 1},      {99, FocusStep::Right, 99},
        {5, FocusStep::Up, 5},          {20, FocusStep::Up, 4},        {90, FocusStep::Down, 99},
        {70, FocusStep::Down, 86},      {70, FocusStep::PageUp, 6},    {10, FocusStep::PageUp, 10},
        {10, FocusStep::PageDown, 74},  {50, FocusStep::PageDown, 99}, {50, FocusStep::Home, 0},
        {50, FocusStep::End, 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepFocus(c.focus, c.step, rows, size), c.expected) << c.focus << " step " << static_cast<int>(c.step);
    EXPECT_EQ(WheelFocus(40, -3, size), 0);
    EXPECT_EQ(WheelFocus(40, 3, size), 88);
    EXPECT_EQ(WheelFocus(90, 3, size), 99);
}

TEST(TopRowFor, ScrollsOnlyAsFarAsTheFocusNeeds) {
    struct Case {
        std::int64_t focus, top, expected;
    };
    const Case cases[] = {
        {0x25, 0x20, 0x20},   // on the first row shown
        {0x5F, 0x20, 0x20},   // on the last row shown (4 rows: 0x20-0x5F)
        {0x60, 0x20, 0x30},   // one row below: scrolls one row
        {0x1F, 0x20, 0x10},   // one row above
        {0x1000, 0, 0xFD0},   // far below: the focus on the last row
    };
    for (const Case& c : cases) EXPECT_EQ(TopRowFor(c.focus, c.top, 4), c.expected) << c.focus;
}

TEST(ExtendedSelection, InFileOrderEitherWay) {
    EXPECT_EQ(ExtendedSelection(10, 20), (ByteRange{10, 21}));
    EXPECT_EQ(ExtendedSelection(20, 10), (ByteRange{10, 21}));
    EXPECT_EQ(ExtendedSelection(7, 7), (ByteRange{7, 8}));
}

}  // namespace
