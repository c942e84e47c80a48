#include "map/map_scale.h"

#include "map/map_picture.h"

#include <algorithm>

std::vector<std::int64_t> ScaleOffsets(ByteRange range, int most) {
    if (range.Empty() || most < 1) return {};
    std::int64_t interval = 1;
    // Slices: the first (from the start to the first multiple) and one per multiple after it.
    const auto slices = [&](std::int64_t step) {
        return (range.end - 1) / step - range.start / step + 1;
    };
    while (slices(interval) > most) interval *= 2;
    std::vector<std::int64_t> offsets{range.start};
    // Added up without stepping past the range's end, which may lie near the largest offset.
    for (std::int64_t at = range.start / interval * interval; range.end - at > interval;) {
        at += interval;
        offsets.push_back(at);
    }
    return offsets;
}

MapScale ScaleOf(ByteRange range, int width, int height, const std::vector<std::int32_t>& order, int most) {
    MapScale scale;
    const std::int64_t steps = std::int64_t{width} * height;
    if (range.Empty() || steps <= 0 || static_cast<std::int64_t>(order.size()) != steps) return scale;
    const std::vector<std::int64_t> offsets = ScaleOffsets(range, most);
    // Where each slice begins: the first step whose last byte reaches its offset (the last
    // bytes of the steps only ever go on), found by halving rather than a division per pixel.
    const auto firstStepReaching = [&](std::int64_t offset) {
        std::int64_t low = 0, high = steps;
        while (low < high) {
            const std::int64_t middle = low + (high - low) / 2;
            if (StepBytes(range, middle, steps).end - 1 >= offset) high = middle;
            else low = middle + 1;
        }
        return low;
    };
    std::vector<std::int64_t> begins;
    for (const std::int64_t offset : offsets) begins.push_back(firstStepReaching(offset));
    begins.push_back(steps);
    std::vector<std::int32_t> slice(static_cast<std::size_t>(steps), 0);
    for (std::size_t k = 0; k + 1 < begins.size(); ++k) {
        // Slices that begin on the same step as the next are left out: the step shows the next.
        if (begins[k] >= begins[k + 1]) continue;
        const std::int32_t first = order[static_cast<std::size_t>(begins[k])];
        scale.labels.push_back({offsets[k], first % width, first / width});
        for (std::int64_t step = begins[k]; step < begins[k + 1]; ++step)
            slice[static_cast<std::size_t>(order[static_cast<std::size_t>(step)])] = static_cast<std::int32_t>(k);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            if ((x + 1 < width && slice[at + 1] != slice[at]) ||
                (y + 1 < height && slice[at + static_cast<std::size_t>(width)] != slice[at]))
                scale.edges.push_back(static_cast<std::int32_t>(at));
        }
    return scale;
}
