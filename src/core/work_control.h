#pragma once
// What a piece of background work and whoever runs it share across threads, the one
// job-control type of the program: the runner hands it to every job, and GUI-free work
// (a count of a range, a pass over a file) takes it as it is, with no adapter between.

#include <atomic>
#include <cstdint>

struct WorkControl {
    std::atomic<bool> cancel{false};     // set by whoever runs the work; it stops soon after
    std::atomic<std::int64_t> done{0};   // progress, in the work's own units
    std::atomic<std::int64_t> total{-1}; // -1 while unknown
};
