// The one clock of a process: the C run time's time and local time, Sleep, and the
// tick count that window timers are due by. Production uses the system clock; a
// test installs a ManualClock and advances it instead of waiting.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the Unix epoch, 64-bit so that dates after January 2038 do not wrap.
  virtual int64_t Now() = 0;
  // Milliseconds of a steady count for timers and time-outs.
  virtual uint64_t TickCount() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
};

// The clock in force; the system clock unless a test installed another.
Clock& CurrentClock();
// Installs `clock` (not owned) for the whole process; nullptr restores the system clock.
void SetClock(Clock* clock);

// Listeners learn that time jumped: a ManualClock was set or advanced, or another
// clock was installed. Whoever waits for a due time (window timers) waits on its own
// condition and uses this to look at the clock again. Listeners run on the thread
// that moved the clock, one at a time, and must not add or remove listeners; once
// RemoveClockListener returns, the listener is not running and will not run again.
int AddClockListener(std::function<void()> listener);
void RemoveClockListener(int id);

// Convenience over CurrentClock().
inline int64_t ClockNow() { return CurrentClock().Now(); }
inline void Sleep(uint32_t milliseconds) { CurrentClock().Sleep(milliseconds); }
inline uint64_t GetTickCount64() { return CurrentClock().TickCount(); }

// Broken-down local time of a time of the clock.
std::tm LocalTime(int64_t seconds);

// A clock that moves only when told. Sleep advances it by the time slept.
class ManualClock : public Clock {
 public:
  explicit ManualClock(int64_t now = 0) : now_ms_(now * 1000) {}
  int64_t Now() override;
  uint64_t TickCount() override;
  void Sleep(uint32_t milliseconds) override { AdvanceMilliseconds(milliseconds); }
  void Set(int64_t seconds);
  void Advance(int64_t seconds) { AdvanceMilliseconds(seconds * 1000); }
  void AdvanceMilliseconds(int64_t milliseconds);

 private:
  std::mutex mutex_;
  int64_t now_ms_;
  uint64_t ticks_ = 0;
};

// Installs a ManualClock for the lifetime of the object (tests).
class ScopedManualClock {
 public:
  explicit ScopedManualClock(int64_t now = 0) : clock_(now) { SetClock(&clock_); }
  ~ScopedManualClock() { SetClock(nullptr); }
  ManualClock* operator->() { return &clock_; }

 private:
  ManualClock clock_;
};
