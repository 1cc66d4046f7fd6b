// A time-out turned into a point in time, so that a wait made of several steps (poll,
// read, poll again) spends the caller's time-out once in all.
//
// These are waits on the kernel (poll, sockets, other processes), so they run on the
// steady system clock, not on the process's replaceable Clock: a test's manual clock
// would never let a real poll expire.
#pragma once

#include <chrono>

// A time-out meaning "wait as long as it takes".
constexpr int kInfinite = -1;

class Deadline {
 public:
  // `timeout_ms` is a count of milliseconds from now, or kInfinite.
  explicit Deadline(int timeout_ms)
      : infinite_(timeout_ms < 0),
        end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(infinite_ ? 0 : timeout_ms)) {}

  // Milliseconds left, rounded up so that a poll never wakes just short of the end;
  // 0 once the time is up, kInfinite for an endless wait.
  int RemainingMs() const {
    if (infinite_) return kInfinite;
    auto left = end_ - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
  }
  bool Expired() const { return RemainingMs() == 0; }

 private:
  bool infinite_;
  std::chrono::steady_clock::time_point end_;
};
