#include "dbserver/server/server_lifetime.h"

#include <algorithm>
#include <chrono>

#include "platform/base/clock.h"

namespace {
// The longest real-time sleep between looks at the process clock: a ManualClock moves
// without notice, so the monitor looks again at least this often.
constexpr auto kClockPollInterval = std::chrono::milliseconds(20);
}  // namespace

ServerLifetime::~ServerLifetime() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (monitor_.joinable()) monitor_.join();
}

void ServerLifetime::Lock() { count_.fetch_add(1); }

void ServerLifetime::Unlock() {
  if (count_.fetch_sub(1) - 1 == 0) {
    activity_ = true;
    Signal();
  }
}

void ServerLifetime::Signal() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    event_signalled_ = true;
  }
  changed_.notify_all();
}

void ServerLifetime::StartMonitor() {
  monitor_ = std::thread([this] { Monitor(); });
  Signal();
}

void ServerLifetime::PostQuit() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
}

bool ServerLifetime::QuitPosted() {
  std::lock_guard<std::mutex> hold(mutex_);
  return quit_;
}

void ServerLifetime::WaitForQuit() {
  std::unique_lock<std::mutex> hold(mutex_);
  changed_.wait(hold, [this] { return quit_; });
}

bool ServerLifetime::WaitForShutdownEvent(bool limited, uint32_t milliseconds) {
  const uint64_t due = GetTickCount64() + milliseconds;
  // Counted once its end is fixed, so that whoever watches the count and then moves the
  // clock moves it past that end.
  if (limited) ++idle_waits_;
  std::unique_lock<std::mutex> hold(mutex_);
  while (!event_signalled_ && !stopping_) {
    if (!limited) {
      changed_.wait(hold);
      continue;
    }
    const uint64_t now = GetTickCount64();
    if (now >= due) return false;
    changed_.wait_for(hold, std::min<std::chrono::milliseconds>(std::chrono::milliseconds(due - now),
                                                                kClockPollInterval));
  }
  if (stopping_) return false;
  event_signalled_ = false;
  return true;
}

void ServerLifetime::Monitor() {
  for (;;) {
    // 1. Wait for the count to fall to zero.
    if (!WaitForShutdownEvent(false, 0)) return;
    // 2. Stay here while the count keeps falling to zero within the idle time.
    do {
      activity_ = false;
    } while (WaitForShutdownEvent(true, kIdleMilliseconds));
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (stopping_) return;
    }
    // 3. Idle for the whole time and nobody came back: quit.
    if (!activity_ && count_.load() == 0) {
      PostQuit();
      return;
    }
  }
}
