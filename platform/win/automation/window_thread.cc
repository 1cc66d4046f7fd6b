#include "platform/win/automation/window_thread.h"

#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/win/window.h"

namespace {

// The message that carries work; the subclass takes it before the window's own
// procedure could see it.
constexpr UINT kRunWork = 0xBFFF;  // the last of the WM_APP range

// Work handed to another thread. The caller keeps it alive until it has run, or
// takes it back out of the table before it started.
struct Pending {
  std::function<void()> work;
  bool started = false;
  bool done = false;
};

// A window subclassed to see kRunWork: the procedure it had, and how many calls use it.
struct Subclass {
  WNDPROC previous = nullptr;
  int users = 0;
};

struct Tables {
  std::mutex mutex;
  std::unordered_map<UINT_PTR, Pending*> pending;
  std::unordered_map<HWND, Subclass> subclassed;
  UINT_PTR next_id = 1;
};

Tables& TheTables() {
  static Tables* tables = new Tables;
  return *tables;
}

LRESULT CALLBACK RunWorkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Tables& tables = TheTables();
  WNDPROC previous;
  Pending* pending = nullptr;
  {
    std::lock_guard lock(tables.mutex);
    auto it = tables.subclassed.find(window);
    if (it != tables.subclassed.end()) {
      previous = it->second.previous;
    } else {
      // Unsubclassed on another thread after this call was already on its way here: the
      // window's own procedure, now back in place, gets the message.
      auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
      previous = current != nullptr && current != &RunWorkProc ? current : DefWindowProcA;
    }
    if (message == kRunWork) {
      auto work = tables.pending.find(wParam);
      if (work == tables.pending.end()) return 0;  // the caller gave up before it started
      pending = work->second;
      pending->started = true;
    } else if (message == WM_NCDESTROY && it != tables.subclassed.end()) {
      tables.subclassed.erase(it);
    }
  }
  if (!pending) return CallWindowProcA(previous, window, message, wParam, lParam);
  pending->work();
  std::lock_guard lock(tables.mutex);
  pending->done = true;
  return 0;
}

bool Subclassed(Tables& tables, HWND window) {
  std::lock_guard lock(tables.mutex);
  Subclass& subclass = tables.subclassed[window];
  if (subclass.users++ == 0 && !subclass.previous) {
    subclass.previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RunWorkProc)));
  }
  if (subclass.previous) return true;
  tables.subclassed.erase(window);
  return false;
}

void Unsubclass(Tables& tables, HWND window) {
  std::lock_guard lock(tables.mutex);
  auto it = tables.subclassed.find(window);
  if (it == tables.subclassed.end() || --it->second.users > 0) return;
  // Only while nobody subclassed the window after us; otherwise we stay in its chain.
  if (GetWindowLongPtrA(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&RunWorkProc)) {
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.previous));
    tables.subclassed.erase(it);
  }
}

}  // namespace

bool RunOnWindowThread(HWND window, const std::function<void()>& work,
                       std::chrono::milliseconds timeout) {
  DWORD thread = GetWindowThreadProcessId(window, nullptr);
  Tables& tables = TheTables();
  if (thread == 0 || !Subclassed(tables, window)) return false;
  Pending pending{work};
  UINT_PTR id;
  {
    std::lock_guard lock(tables.mutex);
    id = tables.next_id++;
    tables.pending[id] = &pending;
  }
  auto done = [&] {
    std::lock_guard lock(tables.mutex);
    return pending.done;
  };
  auto done_or_lost = [&] { return done() || !IsWindow(window); };
  if (PostMessageA(window, kRunWork, id, 0)) {
    if (thread == GetCurrentThreadId()) {
      RunModalLoop(window, nullptr, done);
    } else if (!WaitServingSends(done_or_lost, timeout) || !done()) {
      bool started;
      {
        std::lock_guard lock(tables.mutex);
        started = pending.started;
        if (!started) tables.pending.erase(id);  // so it never runs
      }
      // Once started, the work runs to its end however long that takes (a modal
      // window it opened may be waiting for its answer).
      if (started) WaitServingSends(done, std::chrono::hours(24 * 365));
    }
  }
  {
    std::lock_guard lock(tables.mutex);
    tables.pending.erase(id);
  }
  Unsubclass(tables, window);
  std::lock_guard lock(tables.mutex);
  return pending.done;
}

bool WaitServingSends(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // handles the sends waiting for us
    // Real time, not the process clock, which a test may have stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}
