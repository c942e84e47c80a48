#include "pattern/pattern_layout.h"

#include "pattern/page_geometry.h"
#include "viewkit/palettes.h"

namespace {

// The frame of GroupBox1 in the window: this far in from the left, and slightly above the
// top edge so that its caption-less top line sits just out of sight.
constexpr int GroupLeft = 5;
constexpr int GroupTop = -4;
constexpr int GroupWidthLess = 10;   // room left of and right of the group
constexpr int GroupHeightLess = 15;  // room below it, its top line included
// The pane: as large as the work area allows, less the group's frame and the buttons' row.
constexpr int PaneWidthLess = 30;
constexpr int PaneRowGap = 20;       // above and below the buttons' row, each
constexpr int PaneCentringLess = 15; // the group's right frame, kept out of the centring
constexpr int PaneTop = 1;
// The buttons' row under the pane.
constexpr int ButtonRowGap = 12;     // from the pane's bevel down to the buttons
constexpr int ExitRightGap = 30;     // from btnExit's right edge to the bevel's
constexpr int ListGap = 50;          // from btnGo to the cell-size list
constexpr int RowGap = 20;           // between the list, the up-down pair and the page label
// The palette group, left of btnGo.
constexpr int PaletteGroupLess = 80; // its width is the room before btnGo less this
constexpr int PaletteGroupGap = 40;  // and it ends this far before btnGo
constexpr int PaletteGroupHeight = 40;
constexpr int LegendLeft = 60;       // the legend strip, along the top edge of its frame

// n / 2 to the nearest whole number, a half going to the even neighbour.
int HalfToEven(int n) {
    const int floorHalf = n >= 0 ? n / 2 : -((-n + 1) / 2);
    if (n % 2 == 0) return floorHalf;
    return floorHalf % 2 == 0 ? floorHalf : floorHalf + 1;
}

}  // namespace

PatternLayout LayOutPattern(int usableWidth, int usableHeight) {
    const int w = usableWidth;
    const int h = usableHeight;
    PatternLayout l;
    // Each step may read what earlier steps set, so the order matters. C++ division and %
    // truncate toward zero, which is the rounding wanted here.
    l.groupBox1 = {GroupLeft, GroupTop, w - GroupWidthLess, h - GroupHeightLess};

    const int a = w - PaneWidthLess;
    const int b = h - GoButtonHeight - PaneRowGap - PaneRowGap;
    l.paintBox1.width = a - a % PaneUnit;
    l.paintBox1.height = b - b % PaneUnit;
    l.paintBox1.left = (w - l.paintBox1.width - PaneCentringLess) / 2;
    l.paintBox1.top = PaneTop;

    l.bevel = {l.paintBox1.left - 1, l.paintBox1.top - 1, l.paintBox1.width + 2, l.paintBox1.height + 2};

    // W / 2 − 93 / 2 in real numbers is (W − 93) / 2.
    l.btnGo = {HalfToEven(w - GoButtonWidth), l.bevel.top + l.bevel.height + ButtonRowGap, GoButtonWidth,
               GoButtonHeight};
    l.btnExit = {l.bevel.left + l.bevel.width - ExitButtonWidth - ExitRightGap, l.btnGo.top, ExitButtonWidth,
                 ExitButtonHeight};

    const int beforeGo = w / 2 - GoButtonWidth / 2;
    l.radioGroup1.top = l.bevel.top + l.bevel.height;
    l.radioGroup1.width = beforeGo - PaletteGroupLess;
    l.radioGroup1.left = beforeGo - l.radioGroup1.width - PaletteGroupGap;
    l.radioGroup1.height = PaletteGroupHeight;

    l.paintBox2 = {LegendLeft, -LegendHeight, LegendWidth, LegendHeight};

    l.cbxPixel = {l.btnGo.left + l.btnGo.width + ListGap, l.btnGo.top, PixelListWidth, PixelListHeight};
    l.upDown1 = {l.cbxPixel.left + l.cbxPixel.width + RowGap, l.btnGo.top, UpDownWidth, UpDownHeight};
    l.lblPage = {l.upDown1.left + l.upDown1.width + RowGap, l.upDown1.top, 0, 0};
    return l;
}
