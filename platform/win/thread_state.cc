#include "platform/win/thread_state.h"

#include <atomic>
#include <unordered_map>

#include "platform/base/clock.h"
#include "platform/win/window.h"

namespace win {
namespace {

std::atomic<DWORD> next_thread_id{1};
thread_local DWORD current_thread_id = 0;

// Never destroyed, like the window table.
std::unordered_map<DWORD, std::shared_ptr<ThreadState>>& Threads() {
  static auto* threads = new std::unordered_map<DWORD, std::shared_ptr<ThreadState>>;
  return *threads;
}

// Ends the thread's window-system life when the thread ends, however it was started.
struct ThreadEnd {
  bool armed = false;
  ~ThreadEnd() {
    if (armed) EndCurrentThread();
  }
};
thread_local ThreadEnd thread_end;

// A thread waiting for a timer waits by the clock; when a ManualClock moves, every
// waiting thread looks again. Registered once, when the library loads.
const int clock_listener = AddClockListener([] {
  Lock lock(WindowMutex());
  WakeAllThreadsLocked();
});

// The windows of `id` whose parent belongs to another thread (or is the desktop):
// destroying them destroys the rest.
std::vector<HWND> RootWindowsOfThreadLocked(DWORD id) {
  std::vector<HWND> all;
  DescendantHandlesLocked(DesktopLocked(), &all);
  DescendantHandlesLocked(MessageRootLocked(), &all);
  std::vector<HWND> roots;
  for (HWND hwnd : all) {
    Window* window = FindWindowLocked(hwnd);
    if (window && window->thread_id == id && !window->destroying &&
        (window->parent == nullptr || window->parent->thread_id != id)) {
      roots.push_back(hwnd);
    }
  }
  return roots;
}

}  // namespace

DWORD AllocateThreadId() { return next_thread_id.fetch_add(1); }

void AdoptThreadId(DWORD id) { current_thread_id = id; }

}  // namespace win

DWORD GetCurrentThreadId() {
  if (win::current_thread_id == 0) win::current_thread_id = win::AllocateThreadId();
  return win::current_thread_id;
}

namespace win {

ThreadState& CurrentThreadLocked(bool queue) {
  (void)clock_listener;
  auto& threads = Threads();
  DWORD id = GetCurrentThreadId();
  auto it = threads.find(id);
  if (it == threads.end()) {
    auto state = std::make_shared<ThreadState>();
    state->id = id;
    it = threads.emplace(id, std::move(state)).first;
    thread_end.armed = true;
  }
  if (queue) it->second->has_queue = true;
  return *it->second;
}

std::shared_ptr<ThreadState> CurrentThreadSharedLocked() {
  CurrentThreadLocked();
  return Threads().at(GetCurrentThreadId());
}

ThreadState* FindThreadLocked(DWORD id) {
  auto& threads = Threads();
  auto it = threads.find(id);
  return it == threads.end() ? nullptr : it->second.get();
}

void WakeAllThreadsLocked() {
  for (auto& [id, state] : Threads()) state->wake.notify_all();
}

void EndCurrentThread() {
  DWORD id = GetCurrentThreadId();
  Lock lock(WindowMutex());
  if (!FindThreadLocked(id)) return;
  // Windows created by destruction handlers are destroyed in the next round.
  for (int round = 0; round < 8; ++round) {
    std::vector<HWND> roots = RootWindowsOfThreadLocked(id);
    if (roots.empty()) break;
    lock.unlock();
    for (HWND hwnd : roots) DestroyWindow(hwnd);
    lock.lock();
  }
  ThreadState* state = FindThreadLocked(id);
  if (!state) return;
  state->ended = true;
  for (auto& sent : state->incoming) CompleteSendLocked(*sent, 0);
  state->incoming.clear();
  state->posted.clear();
  state->timers.clear();
  Threads().erase(id);
}

}  // namespace win
