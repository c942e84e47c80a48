#pragma once
// The order in which the overview map lays a file's bytes over its pixels: a Hilbert curve
// generalised to any width and height (not only powers of two), so that bytes close in the
// file stay close on screen; or plain rows. No GUI.

#include <cstdint>
#include <vector>

enum class MapLayout { Hilbert, Linear };

// For each step of the walk, the pixel it visits as y * width + x: every pixel of the
// width x height rectangle exactly once. Along the Hilbert walk each step moves to one of
// the four neighbouring pixels; along the rows, to the next pixel or the next row's first.
// Empty for an empty rectangle.
[[nodiscard]] std::vector<std::int32_t> CurveOrder(int width, int height, MapLayout layout);
