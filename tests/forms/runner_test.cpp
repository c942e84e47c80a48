// The one runner of background work: its progress and end on the GUI thread, a stop that
// leaves no thread behind, Escape while the windows wait, and the work run on this thread
// when no other can be had.

#include "forms/runner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <system_error>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Each thread of the process has one entry under /proc/self/task, so the tests compare this count
// before and after a job to show that the runner leaves no thread behind.
int ThreadsRunning() {
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Counts to `steps`, a millisecond a step, unless cancelled.
Job Counting(std::int64_t steps) {
    // The total is set before the first step, so even the first look at the progress has it; the
    // cancel is checked before each 1 ms step, so a stop ends the work within about a millisecond.
    return {[steps](JobControl& control) {
        control.total = steps;
        for (std::int64_t i = 1; i <= steps && !control.cancel; ++i) {
            std::this_thread::sleep_for(1ms);
            control.done = i;
        }
    }};
}

// A job that runs until it is cancelled (or 20 s have passed, so a lost cancel fails).
Job UntilCancelled() {
    return {[](JobControl& control) {
        QElapsedTimer clock;
        clock.start();
        while (!control.cancel && clock.elapsed() < 20000) std::this_thread::sleep_for(1ms);
    }};
}

void RefuseThreads(Runner& runner) {
    // The runner's thread starter is swapped for one that throws the system_error std::thread
    // gives when no thread can be had, so the runner has to run the work on the calling thread
    // instead.
    runner.startThread = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
}

TEST(Runner, AStartedJobShowsItsProgressAndEndsByItself) {
    const int threadsBefore = ThreadsRunning();
    Runner runner;
    std::vector<JobProgress> seen;
    int ends = 0;
    bool joinedAtEnd = false;
    // 100 steps of 1 ms with a look every 5 ms give about twenty looks, which leaves room for the
    // check below that at least two were seen.
    runner.Start(Counting(100), 5ms, [&](JobProgress progress) { seen.push_back(progress); },
                 [&] {
                     ++ends;
                     // This is worked out inside the end callback, so it shows the thread is
                     // already joined by the time the end is told.
                     joinedAtEnd = !runner.Running() && ThreadsRunning() == threadsBefore;
                 });
    EXPECT_TRUE(runner.Running());
    QElapsedTimer clock;
    clock.start();
    while (ends == 0 && clock.elapsed() < 20000) QTest::qWait(5);
    ASSERT_EQ(ends, 1);
    EXPECT_TRUE(joinedAtEnd) << "the thread is gone before the end is told";
    EXPECT_FALSE(runner.Cancelled());
    ASSERT_GE(seen.size(), 2u);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1].done, seen[i].done);
    EXPECT_EQ(seen.back().done, 100) << "the last look comes after the work's last step";
    EXPECT_EQ(seen.back().total, 100);
    // 30 ms is about six more ticks, long enough for a repeated end to show up.
    QTest::qWait(30);
    EXPECT_EQ(ends, 1) << "nothing is told after the end";
}

TEST(Runner, StopEndsAJobAtOnceAndTellsNothingMore) {
    const int threadsBefore = ThreadsRunning();
    int ticks = 0;
    int ends = 0;
    {
        Runner runner;
        // UntilCancelled ends only on a cancel, so Stop is the only thing that can end this job
        // before its 20 s run out.
        runner.Start(UntilCancelled(), 5ms, [&](JobProgress) { ++ticks; }, [&] { ++ends; });
        QTest::qWait(30);
        QElapsedTimer clock;
        clock.start();
        runner.Stop();
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_FALSE(runner.Running());
        EXPECT_TRUE(runner.Cancelled());
        EXPECT_EQ(ThreadsRunning(), threadsBefore);
        // The tick count is taken at the stop; if it grows during the next 30 ms, progress was
        // told after the stop.
        const int ticksAtStop = ticks;
        QTest::qWait(30);
        EXPECT_EQ(ticks, ticksAtStop);
        EXPECT_EQ(ends, 0);

        // A job started again runs; the runner's end stops it.
        runner.Start(UntilCancelled(), 5ms, [](JobProgress) {}, [&] { ++ends; });
        EXPECT_TRUE(runner.Running());
    }
    EXPECT_EQ(ThreadsRunning(), threadsBefore);
    EXPECT_EQ(ends, 0);
}

TEST(Runner, EscapeCancelsTheWaitAndInputIsDropped) {
    QPushButton button(QStringLiteral("another window"));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    const int threadsBefore = ThreadsRunning();
    Runner runner;
    bool toldOwnFlag = false;
    Job job = UntilCancelled();
    job.onCancel = [&] { toldOwnFlag = true; };
    // The job's own progress function replaces the control counters, so every tick should see 7 of
    // 9.
    job.progress = [] { return JobProgress{7, 9}; };
    JobProgress ticked;
    int ticks = 0;
    const bool ended = runner.RunAndWait(job, 5ms, [&](JobProgress progress) {
        ticked = progress;
        // On the third tick a click and a Space go to the button and are expected to be dropped;
        // only the Escape that follows cancels the wait.
        if (++ticks == 3) {
            QTest::mouseClick(&button, Qt::LeftButton);
            QTest::keyClick(&button, Qt::Key_Space);
            QTest::keyClick(&button, Qt::Key_Escape);
        }
    });
    EXPECT_FALSE(ended);
    EXPECT_TRUE(runner.Cancelled());
    EXPECT_TRUE(toldOwnFlag) << "the work's own cancel flag is set too";
    EXPECT_EQ(ticked.done, 7) << "the work's own counter is the progress";
    EXPECT_EQ(ticked.total, 9);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(runner.Running());
    EXPECT_EQ(ThreadsRunning(), threadsBefore);
    // After the wait, a click reaches the button again, which raises clicks from 0 to 1.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1) << "input reaches the windows again after the wait";

    EXPECT_TRUE(runner.RunAndWait(Counting(20), 5ms, [](JobProgress) {})) << "a job that ends is no cancel";
}

TEST(Runner, WithoutAThreadTheWorkRunsHere) {
    const std::thread::id here = std::this_thread::get_id();
    struct Case { bool wait; const char* why; };
    for (const Case c : {Case{true, "run and wait"}, Case{false, "started"}}) {
        SCOPED_TRACE(c.why);
        Runner runner;
        RefuseThreads(runner);
        std::thread::id ranOn;
        Job job{[&](JobControl& control) {
            ranOn = std::this_thread::get_id();
            control.total = 1;
            control.done = 1;
        }};
        int ends = 0;
        JobProgress last;
        // RunAndWait returns only once the work is over, so the end is counted here by hand.
        if (c.wait) {
            EXPECT_TRUE(runner.RunAndWait(job, 5ms, [](JobProgress) {}));
            ++ends;
        } else {
            runner.Start(job, 5ms, [&](JobProgress progress) { last = progress; }, [&] { ++ends; });
            // The work has already run inside Start on this thread, but the end is still told
            // later, from the event loop.
            EXPECT_EQ(ends, 0) << "the end is told from the event loop, as with a thread";
            QElapsedTimer clock;
            clock.start();
            while (ends == 0 && clock.elapsed() < 5000) QTest::qWait(5);
            EXPECT_EQ(last.done, 1);
        }
        EXPECT_EQ(ranOn, here);
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(runner.Running());
    }
}

}  // namespace
