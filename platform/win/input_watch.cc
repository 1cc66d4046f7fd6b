/*
 * Waits for input on a descriptor in a background thread and has the callback run on the thread
 * that made the watch. Watch polls the duplicate beside an eventfd, queues State::Run for the
 * owner, then sleeps until Run reports back, so at most one call is outstanding. The queued action
 * holds State by shared_ptr, so one left over after destruction still finds it, sees `stopped` and
 * does nothing.
 */
#include "platform/win/input_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "platform/win/thread_state.h"
#include "platform/win/window_table.h"

struct InputWatch::State {
  std::function<bool()> ready;
  int fd = -1;       // the duplicate watched
  int stop_fd = -1;  // an eventfd that ends the watch
  std::weak_ptr<win::ThreadState> owner;
  std::mutex mutex;
  std::condition_variable changed;
  bool stopped = false;  // guarded by mutex
  bool pending = false;  // `ready` handed to the owner and not yet run; guarded by mutex
  bool go_on = true;     // what the last `ready` said; guarded by mutex

  // On the owner's thread.
  void Run() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (stopped) return;
    }
    // Called without the mutex, which guards only the flags and is taken again to report the
    // result.
    bool more = ready();
    std::lock_guard<std::mutex> lock(mutex);
    pending = false;
    go_on = more;
    changed.notify_all();
  }
};

InputWatch::InputWatch(int fd, std::function<bool()> ready) : state_(std::make_shared<State>()) {
  state_->ready = std::move(ready);
  state_->fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  state_->stop_fd = eventfd(0, EFD_CLOEXEC);
  {
    win::Lock lock(win::WindowMutex());
    state_->owner = win::CurrentThreadSharedLocked();
  }
  if (state_->fd >= 0 && state_->stop_fd >= 0) watcher_ = std::thread([this] { Watch(); });
}

InputWatch::~InputWatch() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopped = true;
    state_->changed.notify_all();
  }
  if (state_->stop_fd >= 0) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(state_->stop_fd, &one, sizeof one);
  }
  // Joined before the closes, because the watcher may still be polling both descriptors and a
  // closed number can be reused by another open.
  if (watcher_.joinable()) watcher_.join();
  if (state_->fd >= 0) close(state_->fd);
  if (state_->stop_fd >= 0) close(state_->stop_fd);
}

void InputWatch::Watch() {
  std::shared_ptr<State> state = state_;
  for (;;) {
    pollfd fds[2] = {{state->fd, POLLIN, 0}, {state->stop_fd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      if (state->stopped) return;
      // Set before queueing: set afterwards, it could overwrite the false that a quick Run had
      // stored, and the wait below would not end until the watch is stopped.
      state->pending = true;
    }
    {
      win::Lock lock(win::WindowMutex());
      std::shared_ptr<win::ThreadState> owner = state->owner.lock();
      if (!owner || owner->ended) return;
      win::QueueActionLocked(*owner, [state] { state->Run(); });
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    // Without this wait, poll would return at once for the same unread input and queue the action
    // again.
    state->changed.wait(lock, [&] { return !state->pending || state->stopped; });
    if (state->stopped || !state->go_on) return;
  }
}
