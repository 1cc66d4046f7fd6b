// The thread an object belongs to. An rpc channel with its proxies, and a database
// session with its watch, are used only on the thread that made them: two threads on
// one connection would each wait for a reply the other one reads. Such an object keeps
// an OwnerThread and checks it at each use, so that a use from another thread fails
// where it happens instead of hanging later.
#pragma once

#include <thread>

class OwnerThread {
 public:
  // Owned by the constructing thread.
  OwnerThread() = default;

  bool IsCurrent() const { return owner_ == std::this_thread::get_id(); }

  // In Debug builds (NDEBUG not defined), a call on another thread than the owner's
  // writes "<what> used on a thread that does not own it" to standard error and aborts
  // the process: this is a bug of the caller, not an input to handle. Release builds
  // check nothing.
  void Check(const char* what) const {
#ifndef NDEBUG
    if (!IsCurrent()) Fail(what);
#else
    (void)what;
#endif
  }

 private:
  [[noreturn]] static void Fail(const char* what);

  std::thread::id owner_ = std::this_thread::get_id();
};
