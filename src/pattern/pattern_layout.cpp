#include "pattern/pattern_layout.h"

namespace {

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
    l.groupBox1 = {5, -4, w - 10, h - 15};

    const int a = w - 30;
    const int b = h - GoButtonHeight - 20 - 20;
    l.paintBox1.width = a - a % 60;
    l.paintBox1.height = b - b % 60;
    l.paintBox1.left = (w - l.paintBox1.width - 15) / 2;
    l.paintBox1.top = 1;

    l.bevel = {l.paintBox1.left - 1, l.paintBox1.top - 1, l.paintBox1.width + 2, l.paintBox1.height + 2};

    // W / 2 − 93 / 2 in real numbers is (W − 93) / 2.
    l.btnGo = {HalfToEven(w - GoButtonWidth), l.bevel.top + l.bevel.height + 12, GoButtonWidth, GoButtonHeight};
    l.btnExit = {l.bevel.left + l.bevel.width - ExitButtonWidth - 30, l.btnGo.top, ExitButtonWidth,
                 ExitButtonHeight};

    const int beforeGo = w / 2 - GoButtonWidth / 2;
    l.radioGroup1.top = l.bevel.top + l.bevel.height;
    l.radioGroup1.width = beforeGo - 80;
    l.radioGroup1.left = beforeGo - l.radioGroup1.width - 40;
    l.radioGroup1.height = 40;

    l.paintBox2 = {60, -5, 256, 5};

    l.cbxPixel = {l.btnGo.left + l.btnGo.width + 50, l.btnGo.top, PixelListWidth, PixelListHeight};
    l.upDown1 = {l.cbxPixel.left + l.cbxPixel.width + 20, l.btnGo.top, UpDownWidth, UpDownHeight};
    l.lblPage = {l.upDown1.left + l.upDown1.width + 20, l.upDown1.top, 0, 0};
    return l;
}
