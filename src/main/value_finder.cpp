#include "main/value_finder.h"

#include "viewkit/count_progress.h"

#include <cstddef>
#include <memory>
#include <utility>

ValueFinder::ValueFinder(RunJobFn runJob) : run(std::move(runJob)) {
    if (!run) run = [this](Job job) { return runner.RunAndWait(std::move(job), ProgressTick, [](JobProgress) {}); };
    Forget();
}

void ValueFinder::Forget() { lastFound.fill(-1); }

ValueFound ValueFinder::FindNext(const std::string& path, int value) {
    const auto index = static_cast<std::size_t>(value);
    const std::int64_t from = lastFound[index] + 1;
    ValueFound found;
    // Memory speed, but a file of many GiB still takes a while: the windows stay alive, and
    // the search shows how far it has got as the count does.
    const auto progress = std::make_shared<SearchProgress>();
    found.cancelled = !run({[&, path, progress](JobControl& control) {
                                found.search =
                                    FindByteFrom(path, static_cast<std::uint8_t>(value), from, &control.cancel,
                                                 progress.get());
                            },
                            {},
                            [progress] { return JobProgress{progress->looked.load(), progress->size.load()}; }});
    if (!found.cancelled && found.search.offset) lastFound[index] = *found.search.offset;
    return found;
}
