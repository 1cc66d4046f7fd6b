// Enabled state, keyboard focus, and the active and foreground windows.
#include "platform/win/thread_state.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace win {
namespace {

// The root counts as part of its own subtree, and a null window gives false. The caller holds the
// window lock.
bool InSubtreeLocked(Window* window, HWND root) {
  for (Window* w = window; w; w = w->parent) {
    if (w->handle == root) return true;
  }
  return false;
}

// Accepts null, so a lookup result can be passed in unchecked. The thread must match because
// SetActiveWindow refuses windows of other threads.
bool CanBeActivatedLocked(Window* window, HWND leaving, DWORD thread) {
  return window && window->handle != leaving && !window->destroying &&
         window->thread_id == thread && IsTopLevelLocked(window) && (window->style & WS_VISIBLE) &&
         !(window->style & (WS_DISABLED | WS_MINIMIZE));
}

}  // namespace

// Picks a successor for a window that is losing activation: its owner if that qualifies, otherwise
// the first desktop child that does. If none is found, SetActiveWindow(nullptr) clears both the
// active window and the focus.
void ActivateNextWindow(HWND hwnd) {
  HWND next = nullptr;
  {
    Lock lock(WindowMutex());
    Window* window = FindWindowLocked(hwnd);
    DWORD thread = CurrentThreadLocked().id;
    if (window && CanBeActivatedLocked(FindWindowLocked(window->owner), hwnd, thread)) {
      next = window->owner;
    } else {
      for (Window* candidate : DesktopLocked()->children) {
        if (CanBeActivatedLocked(candidate, hwnd, thread)) {
          next = candidate->handle;
          break;
        }
      }
    }
  }
  SetActiveWindow(next);
}

}  // namespace win

using namespace win;

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  bool was_disabled;
  bool drop_focus = false;
  {
    Lock lock(WindowMutex());
    Window* window = CheckWindowLocked(hWnd);
    if (!window) return FALSE;
    was_disabled = (window->style & WS_DISABLED) != 0;
    // No change means no WM_ENABLE. The result is the former disabled state, so enabling a
    // disabled window returns TRUE.
    if (was_disabled == !bEnable) return was_disabled ? TRUE : FALSE;
    if (bEnable) {
      window->style &= ~WS_DISABLED;
    } else {
      window->style |= WS_DISABLED;
      // A disabled window cannot keep the focus.
      if (ThreadState* thread = window->thread.get()) {
        Window* focus = FindWindowLocked(thread->focus);
        if (focus && InSubtreeLocked(focus, hWnd)) {
          // SetFocus works on the calling thread's state, so it can only be used for this thread,
          // and only after the lock is released. Another thread's field is cleared directly.
          if (thread->id == CurrentThreadLocked(false).id) {
            drop_focus = true;
          } else {
            thread->focus = nullptr;
          }
        }
      }
    }
  }
  if (drop_focus) SetFocus(nullptr);
  SendMessageA(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return was_disabled ? TRUE : FALSE;
}

// Looks at the window's own style only, not at its parents; an unknown handle counts as not
// enabled.
BOOL IsWindowEnabled(HWND hWnd) {
  Lock lock(WindowMutex());
  Window* window = FindWindowLocked(hWnd);
  return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

// Works in separate locked steps because messages are sent in between, and their handlers may call
// back into these functions. Null takes the focus away. A null result can mean failure or that no
// window had the focus before.
HWND SetFocus(HWND hWnd) {
  HWND root = nullptr;
  {
    Lock lock(WindowMutex());
    ThreadState& self = CurrentThreadLocked();
    if (hWnd) {
      Window* window = CheckWindowLocked(hWnd);
      if (!window) return nullptr;
      if (window->thread_id != self.id) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
      }
      Window* top = RootLocked(window);
      if (IsTopLevelLocked(top) && self.active != top->handle) root = top->handle;
    }
  }
  // The focus lives in the active window: activate the window's top level first.
  if (root) SetActiveWindow(root);
  HWND old;
  {
    Lock lock(WindowMutex());
    ThreadState& self = CurrentThreadLocked();
    old = FindWindowLocked(self.focus) ? self.focus : nullptr;
    if (old == hWnd) return old;
    // The handlers run by SetActiveWindow may have destroyed the window or moved the focus, so
    // both are looked up again.
    if (hWnd && !FindWindowLocked(hWnd)) return nullptr;
  }
  if (old) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  {
    Lock lock(WindowMutex());
    CurrentThreadLocked().focus = hWnd;
  }
  if (hWnd) SendMessageA(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  Lock lock(WindowMutex());
  HWND focus = CurrentThreadLocked(false).focus;
  // The stored handle can outlive its window and is then reported as no focus.
  return FindWindowLocked(focus) ? focus : nullptr;
}

// Makes the root of the given window active, raises it and sends WM_ACTIVATE first to the old
// window, then to the new one. Null leaves no window active.
HWND SetActiveWindow(HWND hWnd) {
  HWND old;
  {
    Lock lock(WindowMutex());
    ThreadState& self = CurrentThreadLocked();
    if (hWnd) {
      Window* window = CheckWindowLocked(hWnd);
      if (!window) return nullptr;
      if (window->thread_id != self.id) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
      }
      window = RootLocked(window);
      hWnd = window->handle;
      if (IsTopLevelLocked(window)) {
        // Raising comes before the comparison with the old active window, so a window that is
        // already active still moves to the top and becomes the foreground window.
        UnlinkLocked(window);
        LinkLocked(window, DesktopLocked(), /*at_top=*/true);
        ForegroundLocked() = hWnd;
      }
    }
    old = FindWindowLocked(self.active) ? self.active : nullptr;
    if (old == hWnd) return old;
  }
  if (old) {
    SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)),
                 reinterpret_cast<LPARAM>(hWnd));
  }
  {
    Lock lock(WindowMutex());
    // Stored before the new window hears of it: a WM_ACTIVATE handler that calls SetFocus then
    // finds its window active and does not activate it again.
    CurrentThreadLocked().active = hWnd;
  }
  if (hWnd) {
    SendMessageA(hWnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hWnd)),
                 reinterpret_cast<LPARAM>(old));
  } else {
    SetFocus(nullptr);
  }
  return old;
}

HWND GetActiveWindow() {
  Lock lock(WindowMutex());
  HWND active = CurrentThreadLocked(false).active;
  return FindWindowLocked(active) ? active : nullptr;
}

BOOL SetForegroundWindow(HWND hWnd) {
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWnd);
  if (!window || !window->thread) return FALSE;
  if (window->thread_id == CurrentThreadLocked().id) {
    // SetActiveWindow takes the lock itself and sends messages, so it must not be held here.
    lock.unlock();
    SetActiveWindow(hWnd);
    return TRUE;
  }
  // Only the owning thread may activate its window, so the call is queued there. TRUE therefore
  // means accepted, not done.
  QueueActionLocked(*window->thread, [hWnd] { SetActiveWindow(hWnd); });
  return TRUE;
}

HWND GetForegroundWindow() {
  Lock lock(WindowMutex());
  HWND foreground = ForegroundLocked();
  // Unlike focus and active window, this handle is not read from the calling thread's state, so
  // the window may belong to another thread.
  return FindWindowLocked(foreground) ? foreground : nullptr;
}
