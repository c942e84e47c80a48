#pragma once
// The one way the windows do work in the background: a thread of its own per job (this
// thread when none can be had), a cancel flag, a progress counter and an end, waited for
// in one of two ways:
//   RunAndWait  returns once the job has ended; meanwhile the windows keep painting, the
//               user's input is dropped and Escape cancels (a count, a search);
//   Start       returns at once; the job's progress and end are looked at on this thread
//               every tick, and Stop ends it at once (a profile filled in as it is made).

#include "core/work_control.h"

#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

struct JobProgress {
    std::int64_t done = 0;
    std::int64_t total = -1;  // -1 while unknown
};

// What a job and its runner share across threads: the program's one job control.
using JobControl = WorkControl;

struct Job {
    Job() = default;
    Job(std::function<void(JobControl& control)> work, std::function<void()> onCancel = {},
        std::function<JobProgress()> progress = {})
        : work(std::move(work)), onCancel(std::move(onCancel)), progress(std::move(progress)) {}

    std::function<void(JobControl& control)> work;  // runs on the runner's thread
    // For work whose engine keeps a cancel flag and counter of its own: told of a cancel at
    // once, asked for the progress at each tick. Unset, the control's are used.
    std::function<void()> onCancel;
    std::function<JobProgress()> progress;
};

class Runner {
public:
    using TickFn = std::function<void(JobProgress progress)>;
    // Starts a thread running `body`; throws std::system_error when none can be had.
    using ThreadStartFn = std::function<std::thread(std::function<void()> body)>;

    Runner();
    ~Runner();  // stops a job still running
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Runs `job` and returns once it has ended: true when it ran to its end, false when it
    // was cancelled. `onTick` runs on this thread every `tick`, the windows alive but deaf
    // to the user (InputHold); Escape cancels. Should the event loop be told to end
    // meanwhile (the application quits), the job is cancelled and waited for without it.
    bool RunAndWait(Job job, std::chrono::milliseconds tick, const TickFn& onTick);

    // Starts `job` (stopping one still running) and returns. Every `tick` `onTick` runs on
    // this thread; once the work has returned, its thread is gone, `onTick` runs a last
    // time and then `onEnd`. Without a thread the work runs here and ends at the first tick.
    void Start(Job job, std::chrono::milliseconds tick, TickFn onTick, std::function<void()> onEnd);
    // Cancels a started job and waits for it; no callback of it runs afterwards.
    void Stop();
    // Asks the job to stop; a started one still ends through `onEnd`.
    void Cancel();

    // A job started and not yet ended.
    [[nodiscard]] bool Running() const { return running; }
    [[nodiscard]] bool Cancelled() const { return control.cancel; }
    [[nodiscard]] JobProgress Progress() const;

    // Tests put a starter here that refuses, as a system out of threads does.
    ThreadStartFn startThread;

private:
    // Runs the job's work on a thread of its own, calling `afterWork` there once it has
    // returned; false when no thread could be had and the work ran on this one.
    bool Launch(const std::function<void()>& afterWork);
    void Prepare(Job next);
    void Join();
    void Poll();

    Job job;
    JobControl control;
    std::atomic<bool> finished{false};
    std::thread worker;
    bool running = false;
    QTimer poll;
    TickFn onTick;
    std::function<void()> onEnd;
};
