// The server process's lock count and its idle rule. Every live object, every client
// reference on the connection manager and every LockServer lock counts once. When the
// count falls to zero the shutdown event is signalled; the monitor thread then asks
// the main thread to quit once the server has stayed idle for the idle time.
//
// Time is the process clock's (platform/base/clock.h), so a test with a ManualClock
// advances through the idle time instead of waiting for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/base/hresult.h"

class ServerLifetime {
 public:
  static constexpr uint32_t kIdleMilliseconds = 10000;

  ServerLifetime() = default;
  // Stops the monitor if it still runs.
  ~ServerLifetime();
  ServerLifetime(const ServerLifetime&) = delete;
  ServerLifetime& operator=(const ServerLifetime&) = delete;

  void Lock();
  // At zero: sets the activity flag and signals the shutdown event.
  void Unlock();
  LONG Count() const { return count_.load(); }

  // Starts the monitor thread and signals the shutdown event once, so that a server
  // that no client ever reaches still ends after the idle time.
  void StartMonitor();
  // Blocks the main thread until the monitor (or PostQuit) asks it to quit.
  void WaitForQuit();
  void PostQuit();
  bool QuitPosted();

  // How many idle waits the monitor has begun; lets a test advance the clock only
  // once the monitor is waiting.
  uint64_t IdleWaitsBegun() const { return idle_waits_.load(); }

 private:
  void Monitor();
  // Waits for the shutdown event (auto-reset), without limit or for `milliseconds`
  // of the process clock. False on time-out or when the monitor is being stopped.
  bool WaitForShutdownEvent(bool limited, uint32_t milliseconds);
  void Signal();

  std::atomic<LONG> count_{0};
  // Written by both threads, as the idle rule allows: only the monitor's time-out reads it.
  std::atomic<bool> activity_{false};
  std::atomic<uint64_t> idle_waits_{0};

  std::mutex mutex_;
  std::condition_variable changed_;
  bool event_signalled_ = false;  // guarded by mutex_
  bool quit_ = false;             // guarded by mutex_
  bool stopping_ = false;         // guarded by mutex_
  std::thread monitor_;
};
