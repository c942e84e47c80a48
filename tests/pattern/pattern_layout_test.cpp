/*
 * Checks LayOutPattern, which turns a usable screen size into the rectangles of the pattern
 * window's controls. It is checked against exact positions on a 1920 by 1040 area, and against
 * rules that hold on other screens: a pane in whole 60-pixel units, framed one pixel all round by
 * the bevel.
 */
#include "pattern/pattern_layout.h"

#include <gtest/gtest.h>

namespace {

// Puts the control's name in the trace, so a failing field shows which rectangle it belongs to.
void ExpectRect(const ControlRect& r, int left, int top, int width, int height, const char* name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.width, width);
    EXPECT_EQ(r.height, height);
}

TEST(LayOutPattern, FullHdWithBottomTaskbar) {
    const PatternLayout l = LayOutPattern(1920, 1040);
    ExpectRect(l.groupBox1, 5, -4, 1910, 1025, "GroupBox1");
    ExpectRect(l.paintBox1, 22, 1, 1860, 960, "PaintBox1");
    ExpectRect(l.bevel, 21, 0, 1862, 962, "Bevel");
    ExpectRect(l.btnGo, 914, 974, 93, 25, "btnGo");
    ExpectRect(l.btnExit, 1760, 974, 93, 25, "btnExit");
    ExpectRect(l.radioGroup1, 40, 962, 834, 40, "RadioGroup1");
    ExpectRect(l.paintBox2, 60, -5, 256, 5, "PaintBox2");
    ExpectRect(l.cbxPixel, 1057, 974, 75, 21, "cbxPixel");
    ExpectRect(l.upDown1, 1152, 974, 64, 16, "UpDown1");
    EXPECT_EQ(l.lblPage.left, 1236);
    EXPECT_EQ(l.lblPage.top, 974);
}

TEST(LayOutPattern, PaneOfOtherScreens) {
    struct Case { int w, h, paneLeft, paneWidth, paneHeight; const char* why; };
    const Case cases[] = {{1024, 738, 24, 960, 660, "1024x768, 30 px bottom taskbar"},
                          {1218, 1024, 31, 1140, 900, "1280x1024, 62 px taskbar on the left"},
                          {1920, 1040, 22, 1860, 960, "1920x1080, 40 px bottom taskbar"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const PatternLayout l = LayOutPattern(c.w, c.h);
        EXPECT_EQ(l.paintBox1.left, c.paneLeft);
        EXPECT_EQ(l.paintBox1.width, c.paneWidth);
        EXPECT_EQ(l.paintBox1.height, c.paneHeight);
        // Whole 60-pixel units, such as 1140 × 900 on the 1218 by 1024 area, let every cell size
        // divide the pane.
        EXPECT_EQ(l.paintBox1.width % 60, 0);
        EXPECT_EQ(l.paintBox1.height % 60, 0);
        ExpectRect(l.bevel, l.paintBox1.left - 1, l.paintBox1.top - 1, l.paintBox1.width + 2, l.paintBox1.height + 2,
                   "Bevel frames the pane by one pixel");
        EXPECT_EQ(l.radioGroup1.left, 40);
    }
}

TEST(LayOutPattern, GoButtonHalvesGoToTheEvenNeighbour) {
    struct Case { int w, left; const char* why; };
    // The left edge is w / 2 - 46.5 rounded half to even: 1920 gives 913.5, hence 914, while 1918
    // gives 912.5, hence 912.
    const Case cases[] = {{1920, 914, "913.5 -> 914"}, {1918, 912, "912.5 -> 912"}, {1922, 914, "914.5 -> 914"},
                          {1919, 913, "913 exactly"},  {0, -46, "-46.5 -> -46"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(LayOutPattern(c.w, 1040).btnGo.left, c.left);
    }
}

TEST(LayOutPattern, NoUsableScreen) {
    // An empty area gives a zero-width pane and negative sizes rather than an error.
    const PatternLayout l = LayOutPattern(0, 0);
    EXPECT_EQ(l.paintBox1.width, 0);
    EXPECT_EQ(l.paintBox1.height, -60);  // Qt shows it as an empty pane
    EXPECT_EQ(l.groupBox1.width, -10);
}

}  // namespace
