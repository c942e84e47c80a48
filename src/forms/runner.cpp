#include "forms/runner.h"

#include "forms/input_hold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

#include <system_error>
#include <utility>

Runner::Runner() : startThread([](std::function<void()> body) { return std::thread(std::move(body)); }) {
    QObject::connect(&poll, &QTimer::timeout, &poll, [this] { Poll(); });
}

Runner::~Runner() { Stop(); }

JobProgress Runner::Progress() const {
    if (job.progress) return job.progress();
    return {control.done.load(), control.total.load()};
}

void Runner::Prepare(Job next) {
    Stop();
    job = std::move(next);
    control.cancel = false;
    control.done = 0;
    control.total = -1;
    finished = false;
    running = true;
}

bool Runner::Launch(const std::function<void()>& afterWork) {
    try {
        worker = startThread([this, afterWork] {
            job.work(control);
            finished = true;
            afterWork();
        });
        return true;
    } catch (const std::system_error&) {
        job.work(control);
        finished = true;
        return false;
    }
}

void Runner::Join() {
    if (worker.joinable()) worker.join();
}

void Runner::Cancel() {
    if (!running) return;
    control.cancel = true;
    if (job.onCancel) job.onCancel();
}

bool Runner::RunAndWait(Job next, std::chrono::milliseconds tick, const TickFn& tickFn) {
    Prepare(std::move(next));
    QEventLoop loop;
    // Posted, so the loop gets it once it runs (or it is dropped with the loop if the wait
    // saw `finished` first); Qt owns the event from here.
    if (Launch([&loop] { QCoreApplication::postEvent(&loop, new QEvent(QEvent::Quit)); })) {
        const InputHold hold([this] { Cancel(); });
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] { tickFn(Progress()); });
        ticks.start(tick);
        if (!finished) loop.exec();
        // The loop ended early only when the application is quitting: the work is not wanted.
        if (!finished) Cancel();
    }
    Join();
    running = false;
    return !control.cancel;
}

void Runner::Start(Job next, std::chrono::milliseconds tick, TickFn tickFn, std::function<void()> endFn) {
    Prepare(std::move(next));
    onTick = std::move(tickFn);
    onEnd = std::move(endFn);
    Launch([] {});
    poll.start(tick);
}

void Runner::Stop() {
    poll.stop();
    if (!running) return;
    Cancel();
    Join();
    running = false;
    onTick = nullptr;
    onEnd = nullptr;
}

// On this thread: the progress, and the end once the work has returned.
void Runner::Poll() {
    // Read before the tick: what the work adds after this look is seen at the next one, and
    // once it has finished it adds nothing.
    const bool ended = finished;
    if (ended) {
        poll.stop();
        Join();
        running = false;
    }
    // Kept here: either may start the next job, which replaces them.
    const TickFn tickFn = onTick;
    const std::function<void()> endFn = ended ? onEnd : nullptr;
    if (tickFn) tickFn(Progress());
    if (endFn) endFn();
}
