// Show state, position, size and Z order, and the coordinate conversions.
#include <algorithm>
#include <vector>

#include "platform/win/thread_state.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace win {
namespace {

LONG Width(const RECT& rect) { return rect.right - rect.left; }
LONG Height(const RECT& rect) { return rect.bottom - rect.top; }

// Activation changes in ShowWindow and SetWindowPos depend on this test. Child windows,
// message-only windows and windows of other threads fail it.
bool OwnTopLevelLocked(Window* window) {
  return IsTopLevelLocked(window) && window->thread_id == CurrentThreadLocked(false).id;
}

// Sends WM_SHOWWINDOW and sets WS_VISIBLE when the window is hidden.
void MakeVisible(HWND hwnd) {
  {
    // The lock ends with this block because the window procedure behind SendMessageA may call back
    // into functions that take the same non-recursive mutex.
    Lock lock(WindowMutex());
    Window* window = FindWindowLocked(hwnd);
    if (!window || (window->style & WS_VISIBLE)) return;
  }
  SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
  Lock lock(WindowMutex());
  // The handle is looked up a second time because the procedure may have destroyed the window
  // while it handled the message.
  if (Window* window = FindWindowLocked(hwnd)) window->style |= WS_VISIBLE;
}

enum class ShowState { kRestored, kMinimized, kMaximized };

// Changes the show state, sending WM_SIZE (and WM_MOVE when the position changes).
void ChangeShowState(HWND hwnd, ShowState state) {
  RECT before, after;
  {
    Lock lock(WindowMutex());
    Window* window = FindWindowLocked(hwnd);
    if (!window) return;
    bool minimized = window->style & WS_MINIMIZE;
    bool maximized = window->style & WS_MAXIMIZE;
    // A window already in the wanted state gets no messages. Restored means that neither style bit
    // is set.
    if ((state == ShowState::kMinimized && minimized) ||
        (state == ShowState::kMaximized && maximized) ||
        (state == ShowState::kRestored && !minimized && !maximized)) {
      return;
    }
    before = window->rect;
    // Only a normal window's rectangle is saved. Going from maximized to minimized keeps the
    // earlier one, so a later restore does not pick up the maximized size.
    if (!minimized && !maximized) window->normal_rect = window->rect;
    window->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    switch (state) {
      case ShowState::kMinimized:
        // ShowWindow reads this flag to decide whether a restore goes back to maximized.
        // Minimizing leaves rect alone, so no WM_MOVE follows.
        window->restore_maximized = maximized;
        window->style |= WS_MINIMIZE;
        break;
      case ShowState::kMaximized: {
        // Rectangles are in the parent's coordinates, so a maximized window starts at 0,0 and
        // takes the parent's size. A top-level window gets the desktop's 1024 by 768.
        const RECT& area = window->parent->rect;
        window->rect = {0, 0, Width(area), Height(area)};
        window->style |= WS_MAXIMIZE;
        break;
      }
      case ShowState::kRestored:
        window->rect = window->normal_rect;
        break;
    }
    // Copied while the lock is held, so the messages below need no access to the window, which may
    // be gone after the first of them.
    after = window->rect;
  }
  WPARAM kind = state == ShowState::kMinimized   ? SIZE_MINIMIZED
                : state == ShowState::kMaximized ? SIZE_MAXIMIZED
                                                 : SIZE_RESTORED;
  LPARAM size = state == ShowState::kMinimized ? 0 : MAKELPARAM(Width(after), Height(after));
  SendMessageA(hwnd, WM_SIZE, kind, size);
  // Maximizing a window at 10,20 moves it to 0,0 and sends WM_MOVE after WM_SIZE. A window already
  // at 0,0 gets WM_SIZE alone.
  if (after.left != before.left || after.top != before.top) {
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(after.left, after.top));
  }
}

// Reorders the parent's child list, whose front is the top. A window without a parent, or an
// insert_after that is not another child of the same parent, leaves the order and the topmost bit
// unchanged.
void MoveInZOrderLocked(Window* window, HWND insert_after) {
  Window* parent = window->parent;
  if (!parent) return;
  Window* after = nullptr;
  if (insert_after != HWND_TOP && insert_after != HWND_BOTTOM && insert_after != HWND_TOPMOST &&
      insert_after != HWND_NOTOPMOST) {
    after = FindWindowLocked(insert_after);
    if (!after || after->parent != parent || after == window) return;
  }
  // UnlinkLocked clears window->parent, which is why the parent was saved and is set again below.
  // With children A, B, C, moving A after C first leaves B, C and then gives B, C, A.
  UnlinkLocked(window);
  auto& siblings = parent->children;
  window->parent = parent;
  if (insert_after == HWND_BOTTOM) {
    siblings.push_back(window);
  } else if (after) {
    siblings.insert(std::find(siblings.begin(), siblings.end(), after) + 1, window);
  } else {
    // HWND_TOP, HWND_TOPMOST and HWND_NOTOPMOST all put the window first. The last two also change
    // the style bit below.
    siblings.insert(siblings.begin(), window);
  }
  if (insert_after == HWND_TOPMOST) window->ex_style |= WS_EX_TOPMOST;
  if (insert_after == HWND_NOTOPMOST) window->ex_style &= ~WS_EX_TOPMOST;
}

}  // namespace
}  // namespace win

using namespace win;

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  // Read before any message is sent or style changed: was_visible is the return value, and
  // restore_maximized counts only while the window is still minimized.
  bool was_visible, own_top_level, restore_maximized;
  {
    Lock lock(WindowMutex());
    Window* window = CheckWindowLocked(hWnd);
    if (!window) return FALSE;
    was_visible = (window->style & WS_VISIBLE) != 0;
    own_top_level = OwnTopLevelLocked(window);
    restore_maximized = (window->style & WS_MINIMIZE) && window->restore_maximized;
  }
  bool activate = false;
  switch (nCmdShow) {
    case SW_HIDE:
      // Hiding a hidden window sends nothing.
      if (!was_visible) break;
      SendMessageA(hWnd, WM_SHOWWINDOW, FALSE, 0);
      {
        Lock lock(WindowMutex());
        if (Window* window = FindWindowLocked(hWnd)) window->style &= ~WS_VISIBLE;
      }
      if (own_top_level && GetActiveWindow() == hWnd) ActivateNextWindow(hWnd);
      break;
    case SW_SHOW:
    case SW_SHOWNA:
      MakeVisible(hWnd);
      activate = nCmdShow == SW_SHOW;
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
    case SW_SHOWNOACTIVATE:
      MakeVisible(hWnd);
      // For a window minimized from maximized, the first SW_RESTORE maximizes it again. A second
      // one finds WS_MINIMIZE clear and goes to the normal rectangle.
      ChangeShowState(hWnd, restore_maximized ? ShowState::kMaximized : ShowState::kRestored);
      activate = nCmdShow != SW_SHOWNOACTIVATE;
      break;
    case SW_SHOWMAXIMIZED:
      MakeVisible(hWnd);
      ChangeShowState(hWnd, ShowState::kMaximized);
      activate = true;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      MakeVisible(hWnd);
      ChangeShowState(hWnd, ShowState::kMinimized);
      // SW_SHOWMINIMIZED activates the window. The other three commands pass activation on if this
      // window had it.
      if (nCmdShow == SW_SHOWMINIMIZED) {
        activate = true;
      } else if (own_top_level && GetActiveWindow() == hWnd) {
        ActivateNextWindow(hWnd);
      }
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return was_visible;
  }
  // The messages above may have destroyed the window, so the handle is tested before activation.
  if (activate && own_top_level && IsWindow(hWnd)) SetActiveWindow(hWnd);
  return was_visible ? TRUE : FALSE;
}

// Every window up the parent chain must have WS_VISIBLE, so a visible child of a hidden frame
// counts as not visible. The desktop has the bit and ends the chain.
BOOL IsWindowVisible(HWND hWnd) {
  Lock lock(WindowMutex());
  Window* window = FindWindowLocked(hWnd);
  if (!window || IsMessageOnlyLocked(window)) return FALSE;
  for (Window* w = window; w; w = w->parent) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
  }
  return TRUE;
}

BOOL IsIconic(HWND hWnd) {
  Lock lock(WindowMutex());
  Window* window = FindWindowLocked(hWnd);
  return window && (window->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hWnd) {
  Lock lock(WindowMutex());
  Window* window = FindWindowLocked(hWnd);
  return window && (window->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  // Negative sizes become 0. This structure, not the arguments, supplies the position, size and Z
  // order from here on.
  WINDOWPOS pos{hWnd, hWndInsertAfter, X, Y, std::max(cx, 0), std::max(cy, 0), uFlags};
  {
    Lock lock(WindowMutex());
    Window* window = CheckWindowLocked(hWnd);
    if (!window) return FALSE;
    if (window == DesktopLocked()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  if (!(uFlags & SWP_NOSENDCHANGING)) {
    // The procedure gets a pointer to pos and may change it, so its edits take effect below.
    SendMessageA(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  }
  bool hide_active = false;
  bool own_top_level;
  {
    Lock lock(WindowMutex());
    Window* window = CheckWindowLocked(hWnd);
    if (!window) return FALSE;
    own_top_level = OwnTopLevelLocked(window);
    RECT& rect = window->rect;
    // The flags handed on say what did not change, so WM_MOVE and WM_SIZE follow
    // only real changes.
    if (pos.flags & SWP_NOMOVE) {
      // With SWP_NOMOVE the caller's X and Y do not count. Taking the current position lets the
      // assignment to rect below keep it.
      pos.x = rect.left;
      pos.y = rect.top;
    }
    if (pos.flags & SWP_NOSIZE) {
      pos.cx = Width(rect);
      pos.cy = Height(rect);
    }
    // For a window at 10,20 sized 300 by 200, a call with 10,20 and 400 by 200 adds SWP_NOMOVE but
    // not SWP_NOSIZE, and rect becomes 10,20,410,220.
    if (pos.x == rect.left && pos.y == rect.top) pos.flags |= SWP_NOMOVE;
    if (pos.cx == Width(rect) && pos.cy == Height(rect)) pos.flags |= SWP_NOSIZE;
    rect = {pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    // While minimized or maximized, the rectangle to restore to stays as it was.
    if (!(window->style & (WS_MINIMIZE | WS_MAXIMIZE))) window->normal_rect = rect;
    if (!(pos.flags & SWP_NOZORDER)) MoveInZOrderLocked(window, pos.hwndInsertAfter);
    if (pos.flags & SWP_SHOWWINDOW) window->style |= WS_VISIBLE;
    if (pos.flags & SWP_HIDEWINDOW) {
      // Must be worked out before the next line clears WS_VISIBLE.
      hide_active = (window->style & WS_VISIBLE) && own_top_level;
      window->style &= ~WS_VISIBLE;
    }
  }
  SendMessageA(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (hide_active && GetActiveWindow() == hWnd) ActivateNextWindow(hWnd);
  if (!(uFlags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && own_top_level && IsWindowVisible(hWnd)) {
    SetActiveWindow(hWnd);
  }
  return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
  // The null insert-after handle has no effect because SWP_NOZORDER is set.
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  if (!lpRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWnd);
  if (!window) return FALSE;
  // The stored rectangle is relative to the parent, so only its size is used directly. A 300 by
  // 200 child at 10,20 in a frame at 100,50 gives 110,70,410,270.
  POINT origin = ScreenOriginLocked(window);
  *lpRect = {origin.x, origin.y, origin.x + Width(window->rect), origin.y + Height(window->rect)};
  return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  if (!lpRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWnd);
  // Windows have no separate frame area here: the client area is as large as the whole window and
  // starts at 0,0.
  if (!window) return FALSE;
  *lpRect = {0, 0, Width(window->rect), Height(window->rect)};
  return TRUE;
}

// Adds the window's screen origin to the point. A null point fails without setting an error code,
// unlike a bad handle.
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  if (!lpPoint) return FALSE;
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWnd);
  if (!window) return FALSE;
  POINT origin = ScreenOriginLocked(window);
  lpPoint->x += origin.x;
  lpPoint->y += origin.y;
  return TRUE;
}

// The inverse of ClientToScreen: it subtracts the same origin.
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  if (!lpPoint) return FALSE;
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hWnd);
  if (!window) return FALSE;
  POINT origin = ScreenOriginLocked(window);
  lpPoint->x -= origin.x;
  lpPoint->y -= origin.y;
  return TRUE;
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  Lock lock(WindowMutex());
  // A null handle stands for the screen, whose origin is 0,0.
  POINT from{0, 0}, to{0, 0};
  if (hWndFrom) {
    Window* window = CheckWindowLocked(hWndFrom);
    if (!window) return 0;
    from = ScreenOriginLocked(window);
  }
  if (hWndTo) {
    Window* window = CheckWindowLocked(hWndTo);
    if (!window) return 0;
    to = ScreenOriginLocked(window);
  }
  // With origins 110,70 and 100,50 the shift is 10,20, so the point 5,5 becomes 15,25.
  LONG dx = from.x - to.x, dy = from.y - to.y;
  for (UINT i = 0; lpPoints && i < cPoints; ++i) {
    lpPoints[i].x += dx;
    lpPoints[i].y += dy;
  }
  // A return of 0 can also mean a zero shift. Clearing the error code lets callers tell that from
  // a bad handle.
  SetLastError(ERROR_SUCCESS);
  return MAKELONG(dx, dy);
}
