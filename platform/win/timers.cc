// Window and thread timers. A timer is a due time on the clock of platform/base;
// WM_TIMER is made from it when the queue is asked for a message and has nothing
// else, so one late timer gives one WM_TIMER however late it is.
#include <algorithm>

#include "platform/base/clock.h"
#include "platform/win/thread_state.h"
#include "platform/win/window.h"

namespace win {
namespace {

// Counts armings in the process and settles ties between timers due at the same tick.
uint64_t next_timer_order = 0;
// Ids of thread timers, unique in the process.
UINT_PTR next_thread_timer_id = 0x100;

// Brings an interval of 0 up to the minimum, so a timer re-armed on being taken is not due again
// at the same tick.
UINT ClampInterval(UINT elapse) {
  return std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
}

// A timer is known by window and id together; thread timers have a null window.
Timer* FindTimerLocked(ThreadState& thread, HWND hwnd, UINT_PTR id) {
  for (Timer& timer : thread.timers) {
    if (timer.hwnd == hwnd && timer.id == id) return &timer;
  }
  return nullptr;
}

// Setting an existing timer replaces its interval, due time and procedure and moves it behind
// others due at the same tick.
void ArmLocked(ThreadState& thread, HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  Timer* timer = FindTimerLocked(thread, hwnd, id);
  if (!timer) {
    thread.timers.push_back(Timer{hwnd, id});
    timer = &thread.timers.back();
  }
  timer->interval = ClampInterval(elapse);
  timer->due = GetTickCount64() + timer->interval;
  timer->proc = proc;
  timer->order = next_timer_order++;
}

}  // namespace

// Makes a WM_TIMER for the earliest due timer that passes the filter. With remove false nothing
// changes, so the next call finds the same timer still due.
bool TakeDueTimerLocked(ThreadState& thread, const MessageFilter& filter, bool remove, MSG* msg) {
  uint64_t now = GetTickCount64();
  Timer* best = nullptr;
  for (Timer& timer : thread.timers) {
    if (timer.due > now || !MessageMatchesLocked(timer.hwnd, WM_TIMER, filter)) continue;
    if (!best || timer.due < best->due || (timer.due == best->due && timer.order < best->order)) {
      best = &timer;
    }
  }
  if (!best) return false;
  *msg = MSG{
      best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now),
      {0, 0}};
  GetCursorPos(&msg->pt);
  // Counts from now, not from the missed due time: a 100 ms timer due at 100 but taken at 250 is
  // next due at 350, and the missed periods are dropped.
  if (remove) best->due = now + best->interval;
  return true;
}

// May lie in the past for a timer not yet taken, so callers must not subtract blindly. Empty when
// the thread has no timers.
std::optional<uint64_t> NextTimerDueLocked(const ThreadState& thread) {
  std::optional<uint64_t> next;
  for (const Timer& timer : thread.timers) {
    if (!next || timer.due < *next) next = timer.due;
  }
  return next;
}

void KillWindowTimersLocked(ThreadState& thread, HWND hwnd) {
  std::erase_if(thread.timers, [hwnd](const Timer& timer) { return timer.hwnd == hwnd; });
}

// All three must match, so a timer re-armed with another procedure no longer vouches for the old
// one.
bool IsTimerProcLocked(const ThreadState& thread, HWND hwnd, UINT_PTR id, TIMERPROC proc) {
  for (const Timer& timer : thread.timers) {
    if (timer.hwnd == hwnd && timer.id == id && timer.proc == proc) return true;
  }
  return false;
}

}  // namespace win

using namespace win;

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  Lock lock(WindowMutex());
  ThreadState& self = CurrentThreadLocked();
  if (hWnd) {
    Window* window = CheckWindowLocked(hWnd);
    if (!window) return 0;
    // Only the window's own thread may arm its timers, since they are stored with the calling
    // thread.
    if (window->thread_id != self.id) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
    ArmLocked(self, hWnd, nIDEvent, uElapse, lpTimerFunc);
    // 0 means failure, so a timer with id 0 reports 1. It is still stored under 0, and KillTimer
    // needs that 0.
    return nIDEvent != 0 ? nIDEvent : 1;
  }
  UINT_PTR id = nIDEvent;
  // A caller's id counts only if this thread already has such a timer; otherwise a new one is
  // given out, so the result must be kept for KillTimer.
  if (id == 0 || !FindTimerLocked(self, nullptr, id)) id = next_thread_timer_id++;
  ArmLocked(self, nullptr, id, uElapse, lpTimerFunc);
  return id;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  Lock lock(WindowMutex());
  ThreadState* thread = &CurrentThreadLocked();
  if (hWnd) {
    Window* window = CheckWindowLocked(hWnd);
    if (!window) return FALSE;
    if (!window->thread) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // A window's timers are looked for on its own thread, so another thread may kill them. Thread
    // timers are found only by the thread that set them.
    thread = window->thread.get();
  }
  auto it = std::find_if(thread->timers.begin(), thread->timers.end(), [&](const Timer& timer) {
    return timer.hwnd == hWnd && timer.id == uIDEvent;
  });
  if (it == thread->timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  thread->timers.erase(it);
  return TRUE;
}
