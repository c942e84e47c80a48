#include "main/value_finder.h"

#include "main/count_progress.h"

#include <cstddef>

ValueFinder::ValueFinder() { Forget(); }

void ValueFinder::Forget() { lastFound.fill(-1); }

ValueFound ValueFinder::FindNext(const std::string& path, int value) {
    const auto index = static_cast<std::size_t>(value);
    const std::int64_t from = lastFound[index] + 1;
    ValueFound found;
    // Memory speed, but a file of many GiB still takes a while: the windows stay alive.
    found.cancelled = !runner.RunAndWait(
        {[&, path](JobControl& control) {
            found.search = FindByteFrom(path, static_cast<std::uint8_t>(value), from, &control.cancel);
        }},
        ProgressTick, [](JobProgress) {});
    if (!found.cancelled && found.search.offset) lastFound[index] = *found.search.offset;
    return found;
}
