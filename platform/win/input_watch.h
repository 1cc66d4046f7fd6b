// Our own addition to the window system: a thread that only pumps messages can serve a
// socket or pipe. An InputWatch watches a file descriptor and, each time it has input,
// runs `ready` on the thread that made the watch, as an incoming send would run: while
// that thread waits for or handles messages (GetMessageA, PeekMessageA, modal loops, a
// send waiting for its answer). Calls from another process so reach a browser window's
// thread while it is idle.
#pragma once

#include <functional>
#include <memory>
#include <thread>

class InputWatch {
 public:
  // Watches a duplicate of `fd`, so closing `fd` meanwhile is safe. `ready` returns
  // whether to go on watching; the descriptor is watched again only after it returned.
  InputWatch(int fd, std::function<bool()> ready);
  // Stops watching; `ready` is not called after this returns. On the watch's thread.
  ~InputWatch();
  InputWatch(const InputWatch&) = delete;
  InputWatch& operator=(const InputWatch&) = delete;

 private:
  struct State;
  void Watch();

  std::shared_ptr<State> state_;
  std::thread watcher_;
};
