// Update areas and the WM_PAINT they make.
#include <algorithm>
#include <utility>

#include "platform/win/thread_state.h"
#include "platform/win/window.h"

namespace win {
namespace {

// Zero width or height counts as empty, and so do the inverted edges that Intersect yields for
// rectangles that don't meet.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT ClientArea(const Window& window) {
  return {0, 0, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top};
}

// Disjoint inputs are not special-cased: {0,0,10,10} with {20,0,30,10} gives {20,0,10,10}, whose
// left lies beyond its right.
RECT Intersect(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

RECT Bounds(const RECT& a, const RECT& b) {
  // Without this test a cleared area of zeros would drag the result to the origin: joined with
  // {10,10,20,20} it would give {0,0,20,20}.
  if (Empty(a)) return b;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

bool Covers(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

}  // namespace

// The caller holds WindowMutex. A match stays in needs_paint, so the same WM_PAINT is produced
// again until the window's update area is emptied.
bool TakePaintLocked(ThreadState& thread, const MessageFilter& filter, MSG* msg) {
  if (!MessageInRange(WM_PAINT, filter)) return false;
  auto& pending = thread.needs_paint;
  for (auto it = pending.begin(); it != pending.end();) {
    Window* window = FindWindowLocked(*it);
    if (window == nullptr || Empty(window->update)) {
      // Entries are dropped here, lazily, once their window is gone or its area was validated.
      it = pending.erase(it);
      continue;
    }
    if (MessageMatchesLocked(window->handle, WM_PAINT, filter)) {
      *msg = MSG{window->handle, WM_PAINT, 0, 0, static_cast<DWORD>(GetTickCount64()), {0, 0}};
      GetCursorPos(&msg->pt);
      return true;
    }
    ++it;
  }
  return false;
}

}  // namespace win

using namespace win;

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  if (!hWnd) return TRUE;  // the whole screen
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWnd);
  if (!window) return FALSE;
  RECT part = Intersect(lpRect ? *lpRect : ClientArea(*window), ClientArea(*window));
  if (Empty(part) || !window->thread) return TRUE;
  // Only the step from empty to non-empty lists the handle; later calls just grow the area.
  if (Empty(window->update)) window->thread->needs_paint.push_back(hWnd);
  window->update = Bounds(window->update, part);
  window->update_erase = window->update_erase || bErase;
  window->thread->wake.notify_all();
  return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
  if (!hWnd) return TRUE;
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWnd);
  if (!window) return FALSE;
  // A rectangle that covers just part of the area changes nothing, since the area is kept as one
  // rectangle.
  if (!lpRect || Covers(*lpRect, window->update)) {
    window->update = RECT{};
    window->update_erase = false;
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL) {
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWnd);
  if (!window) return FALSE;
  if (lpRect) *lpRect = window->update;
  return Empty(window->update) ? FALSE : TRUE;
}

BOOL TakeUpdateErase(HWND hWnd) {
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWnd);
  if (!window) return FALSE;
  return std::exchange(window->update_erase, false) ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hWnd) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // GetUpdateRect has released the mutex before the message goes out, so the window procedure can
  // call ValidateRect, which locks it.
  if (GetUpdateRect(hWnd, nullptr, FALSE)) SendMessageA(hWnd, WM_PAINT, 0, 0);
  return TRUE;
}
