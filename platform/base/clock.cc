/*
 * Keeps the clock in force as an atomic pointer, where null stands for the built-in system clock,
 * and a list of callbacks to run when time jumps. SetClock and the ManualClock setters first make
 * their change, then run the callbacks on the calling thread under listeners_mutex. CurrentClock
 * does not take that mutex.
 */
#include "platform/base/clock.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {

class SystemClock : public Clock {
 public:
  int64_t Now() override {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  // Counted on steady_clock, so setting the system's date does not disturb time-outs.
  uint64_t TickCount() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void Sleep(uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

SystemClock system_clock;
std::atomic<Clock*> installed{nullptr};

// Held while listeners run, so that removal waits for a running listener.
std::mutex listeners_mutex;
std::vector<std::pair<int, std::function<void()>>> listeners;
int next_listener_id = 1;

void NotifyClockListeners() {
  std::lock_guard lock(listeners_mutex);
  for (auto& [id, listener] : listeners) listener();
}

}  // namespace

int AddClockListener(std::function<void()> listener) {
  std::lock_guard lock(listeners_mutex);
  // Ids count up and are not handed out again, so removing one twice erases nothing the second
  // time.
  int id = next_listener_id++;
  listeners.emplace_back(id, std::move(listener));
  return id;
}

void RemoveClockListener(int id) {
  std::lock_guard lock(listeners_mutex);
  std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
}

Clock& CurrentClock() {
  // Pairs with the release store in SetClock: a thread that sees the pointer also sees the clock
  // fully constructed.
  Clock* clock = installed.load(std::memory_order_acquire);
  return clock ? *clock : system_clock;
}

void SetClock(Clock* clock) {
  installed.store(clock, std::memory_order_release);
  NotifyClockListeners();
}

std::tm LocalTime(int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm result{};
  localtime_r(&t, &result);
  return result;
}

int64_t ManualClock::Now() {
  std::lock_guard lock(mutex_);
  return now_ms_ / 1000;
}

uint64_t ManualClock::TickCount() {
  std::lock_guard lock(mutex_);
  return ticks_;
}

// Listeners are told after the clock's own lock is released: they read the clock.
void ManualClock::Set(int64_t seconds) {
  {
    // Only the date moves; ticks_ stays, so timers due by tick count come no nearer.
    std::lock_guard lock(mutex_);
    now_ms_ = seconds * 1000;
  }
  NotifyClockListeners();
}

void ManualClock::AdvanceMilliseconds(int64_t milliseconds) {
  {
    std::lock_guard lock(mutex_);
    // Both counts move together: from zero, 1500 ms gives Now() 1 and TickCount() 1500.
    now_ms_ += milliseconds;
    ticks_ += milliseconds;
  }
  NotifyClockListeners();
}
