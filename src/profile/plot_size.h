#pragma once
// The sizes an entropy plot may have, in pixels: what the profile window opens at, what the
// command line's --plot takes. No Qt, so the argument parser needs nothing to draw with.

constexpr int DefaultPlotWidth = 1024, DefaultPlotHeight = 300, MinPlotSide = 200, MaxPlotSide = 7680;
