#pragma once
// Waiting on the GUI thread for work done on another, with the windows alive but deaf.

#include <chrono>
#include <functional>

// Runs `work` on a thread of its own and returns once it has returned. Meanwhile this
// thread's event loop keeps every window painted and answering the window manager, while
// the user's input to the application's windows is dropped: no click, key, wheel, drag,
// hover or close reaches a handler, so nothing can start more work or change what the work
// reads. An Escape press calls `onEscape` instead. `onTick` runs on this thread every
// `tickInterval`. Should the event loop be told to end meanwhile (the application quits),
// `onEscape` runs and the wait goes on, without the loop, until `work` has returned. When
// no thread can be had, `work` runs here and the windows wait as they did before.
void WaitForWork(const std::function<void()>& work, const std::function<void()>& onEscape,
                 std::chrono::milliseconds tickInterval, const std::function<void()>& onTick);
