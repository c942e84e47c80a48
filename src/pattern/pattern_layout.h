#pragma once
// Where the pattern window's controls go, worked out once from the usable screen size so
// that the pane is as large as possible and a whole number of 60-pixel blocks each way
// (every cell size divides 60). No GUI.

struct ControlRect {
    int left = 0;
    int top = 0;
    int width = 0;   // may come out 0 or negative on a screen with no usable area
    int height = 0;
};

// Sizes that the layout reads but never sets.
constexpr int GoButtonWidth = 93;
constexpr int GoButtonHeight = 25;
constexpr int ExitButtonWidth = 93;
constexpr int ExitButtonHeight = 25;
constexpr int PixelListWidth = 75;
constexpr int PixelListHeight = 21;
constexpr int UpDownWidth = 64;
constexpr int UpDownHeight = 16;

struct PatternLayout {
    ControlRect groupBox1;    // in the window
    ControlRect paintBox1;    // this and the rest in GroupBox1
    ControlRect bevel;
    ControlRect btnGo;
    ControlRect btnExit;
    ControlRect radioGroup1;
    ControlRect paintBox2;    // in RadioGroup1: the legend strip along its top edge
    ControlRect cbxPixel;
    ControlRect upDown1;
    ControlRect lblPage;      // only left and top are laid out
};

// The layout for a usable screen of usableWidth × usableHeight pixels.
[[nodiscard]] PatternLayout LayOutPattern(int usableWidth, int usableHeight);
