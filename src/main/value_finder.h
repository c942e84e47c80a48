#pragma once
// A double click on a bar of the graph: the next byte of that value in the file, each
// value going on from where it was found last.

#include "engine/byte_search.h"
#include "forms/runner.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct ValueFound {
    bool cancelled = false;  // Escape: nothing is to be shown
    ByteSearchResult search;
};

class ValueFinder {
public:
    // Runs a search and returns once it has ended, true when it ran to its end and false when
    // it was cancelled; the job tells its progress (bytes looked at of the file's size).
    using RunJobFn = std::function<bool(Job job)>;

    // `run` waits for each search (the main window's: with its count's progress fill); unset,
    // the finder waits on a runner of its own, without a fill.
    explicit ValueFinder(RunJobFn run = {});

    // Another file: every value is looked for from the file's start again.
    void Forget();
    // The first byte of `value` in `path` after the one this found last (from the start the
    // first time, wrapping at the end), searched with the windows alive and deaf but for
    // Escape. What is found is remembered for the next search of the value.
    [[nodiscard]] ValueFound FindNext(const std::string& path, int value);

private:
    std::array<std::int64_t, 256> lastFound{};  // per value, the offset found last; -1 none
    RunJobFn run;
    Runner runner;
};
