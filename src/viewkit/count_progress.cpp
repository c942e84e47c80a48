/*
 * Computes the label's progress fill: its width from the elapsed time and the byte counts, and its
 * colour as a darker shade of the bar.
 */
#include "viewkit/count_progress.h"

int ProgressFillWidth(std::chrono::milliseconds elapsed, std::int64_t done, std::int64_t total, int width) {
    if (elapsed <= ProgressDelay || total <= 0 || done <= 0 || width <= 0) return 0;
    if (done >= total) return width;
    // 128 bits: a count of many GiB times the width overflows 64.
    return static_cast<int>(static_cast<__int128>(done) * width / total);
}

std::uint32_t DarkerShade(std::uint32_t rgb32) {
    std::uint32_t shade = rgb32 & 0xFF000000u;
    for (const int shift : {16, 8, 0}) {
        const std::uint32_t channel = (rgb32 >> shift) & 0xFFu;
        // (channel * 7 + 5) / 10 takes 70 % rounded to nearest: 255 gives 179.
        shade |= ((channel * 7 + 5) / 10) << shift;
    }
    return shade;
}
