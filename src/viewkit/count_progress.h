#pragma once
// How the file-name label shows the progress of a long count: when it starts to, how far
// its darker fill reaches, and that fill's colour. No GUI.

#include <chrono>
#include <cstdint>

// A count that ends sooner shows no progress at all: a flash of fill would only distract.
constexpr std::chrono::milliseconds ProgressDelay{500};
// How often the waiting window looks at the count's progress (25 times a second).
constexpr std::chrono::milliseconds ProgressTick{40};

// Pixels, from the left of a bar `width` wide, that the fill covers after `elapsed` of a
// count that has counted `done` of `total` bytes: 0 until more than ProgressDelay has
// passed, then done / total of the width rounded down. 0 while the total is unknown (not
// above 0); never more than the width. Exact for any 64-bit sizes.
[[nodiscard]] int ProgressFillWidth(std::chrono::milliseconds elapsed, std::int64_t done, std::int64_t total,
                                    int width);

// The fill's colour: `rgb32` (0xAARRGGBB) with red, green and blue each at 70 %, rounded to
// nearest, alpha kept. The hue stays that of the bar, and black text stays readable on it.
[[nodiscard]] std::uint32_t DarkerShade(std::uint32_t rgb32);
