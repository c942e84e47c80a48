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
    // The slice of each pixel, walking the steps once: the slices only ever go on.
    std::vector<std::int32_t> slice(static_cast<std::size_t>(steps), 0);
    std::size_t current = 0;
    for (std::int64_t step = 0; step < steps; ++step) {
        const std::int64_t last = StepBytes(range, step, steps).end - 1;
        bool entered = step == 0;
        while (current + 1 < offsets.size() && offsets[current + 1] <= last) {
            ++current;
            entered = true;
        }
        const std::int32_t at = order[static_cast<std::size_t>(step)];
        slice[static_cast<std::size_t>(at)] = static_cast<std::int32_t>(current);
        if (entered) scale.labels.push_back({offsets[current], at % width, at / width});
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            if ((x + 1 < width && slice[at + 1] != slice[at]) ||
                (y + 1 < height && slice[at + static_cast<std::size_t>(width)] != slice[at]))
                scale.edges.push_back(static_cast<std::int32_t>(at));
        }
    return scale;
}
