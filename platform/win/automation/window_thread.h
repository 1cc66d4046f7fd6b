// Running input on a window's own thread, and waiting without blocking the sends that
// other threads make to the waiting thread. Internal to the automation.
#pragma once

#include <chrono>
#include <functional>

#include "platform/win/win_types.h"

// Runs `work` on the thread that owns `window`, from that thread's message loop, as
// the handling of a message posted to `window`: work that asks GetMessagePos learns
// the cursor position at the time of the call, and input posted to the thread before
// it is handled first. To see that message the window is subclassed while calls are
// pending. Returns once `work` has returned, however long it takes once started;
// false when it did not start within `timeout` (it then never runs) or the window
// went first. On the window's own thread the calling thread's messages are run until
// `work` has run.
bool RunOnWindowThread(HWND window, const std::function<void()>& work,
                       std::chrono::milliseconds timeout);

// Waits until `done()` or `timeout`, checking every few milliseconds and meanwhile
// handling the messages sent to the calling thread. Returns done().
bool WaitServingSends(const std::function<bool()>& done, std::chrono::milliseconds timeout);
