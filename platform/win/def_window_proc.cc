// The default window procedure: the behaviour every window has unless its own
// procedure answers a message itself.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "platform/win/paint_hooks.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace win {
namespace {

// Null until SetPaintHooks is called; atomic because windows on different threads read it while
// painting.
std::atomic<PaintHooks*> installed_paint_hooks{nullptr};

// A null text is stored as an empty one, and a handle without a window is ignored.
void StoreText(HWND hwnd, LPCSTR text) {
  Lock lock(WindowMutex());
  if (Window* window = CheckWindowLocked(hwnd)) window->text = text ? text : "";
}

// Copies as much of the text as fits, never cutting a UTF-8 sequence in two.
LRESULT CopyText(HWND hwnd, size_t capacity, char* buffer) {
  if (!buffer || capacity == 0) return 0;
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hwnd);
  if (!window) {
    buffer[0] = '\0';
    return 0;
  }
  const std::string& text = window->text;
  size_t length = std::min(text.size(), capacity - 1);
  // Steps back while the first byte left out is a continuation byte. With "aé" (3 bytes) and a
  // capacity of 3, length starts at 2, the byte there is the second half of "é", and only "a" is
  // copied. A text that fits whole skips the loop.
  while (length > 0 && length < text.size() &&
         (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
    --length;
  }
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<LRESULT>(length);
}

// Counts bytes, without the terminator, so a caller of WM_GETTEXT needs room for one more.
LRESULT TextLength(HWND hwnd) {
  Lock lock(WindowMutex());
  Window* window = CheckWindowLocked(hwnd);
  return window ? static_cast<LRESULT>(window->text.size()) : 0;
}

// The parent of a child window, for messages a child hands up.
HWND ChildsParent(HWND hwnd) {
  Lock lock(WindowMutex());
  Window* window = FindWindowLocked(hwnd);
  if (!window || !(window->style & WS_CHILD) || !window->parent || !window->parent->thread) {
    return nullptr;
  }
  // Only the handle leaves the lock; the caller sends its message after the lock is released.
  return window->parent->handle;
}

bool FocusIsInside(HWND hwnd) {
  for (HWND focus = GetFocus(); focus; focus = GetAncestor(focus, GA_PARENT)) {
    if (focus == hwnd) return true;
  }
  return false;
}

void WindowPosChanged(HWND hwnd, const WINDOWPOS* pos) {
  if (!pos) return;
  // The flags name what did not change, so a pure move sends no WM_SIZE and a pure resize no
  // WM_MOVE.
  if (!(pos->flags & SWP_NOMOVE)) SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
  if (!(pos->flags & SWP_NOSIZE)) {
    WPARAM kind = IsZoomed(hwnd) ? SIZE_MAXIMIZED : IsIconic(hwnd) ? SIZE_MINIMIZED : SIZE_RESTORED;
    SendMessageA(hwnd, WM_SIZE, kind, MAKELPARAM(pos->cx, pos->cy));
  }
}

}  // namespace

void SetPaintHooks(const PaintHooks& hooks) {
  static PaintHooks* kept = new PaintHooks(hooks);  // lives as long as the process
  *kept = hooks;
  installed_paint_hooks.store(kept);
}

}  // namespace win

using namespace win;

// Several defaults act by sending the window a further message, so its own procedure can still
// step in: SC_CLOSE becomes WM_CLOSE, and only the default for that destroys the window.
LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      // A name may be a resource number in place of a pointer, and must then not be read as a
      // string.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) StoreText(hWnd, cs->lpszName);
      return TRUE;
    }
    case WM_SETTEXT:
      StoreText(hWnd, reinterpret_cast<LPCSTR>(lParam));
      return TRUE;
    case WM_GETTEXT:
      return CopyText(hWnd, wParam, reinterpret_cast<char*>(lParam));
    case WM_GETTEXTLENGTH:
      return TextLength(hWnd);
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_ACTIVATE:
      // A nonzero high word means the window is minimized and takes no focus. Focus already on the
      // window or a descendant stays where it is.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && !FocusIsInside(hWnd)) SetFocus(hWnd);
      return 0;
    case WM_CONTEXTMENU:
    case WM_HELP:
      // Goes up one level at a time: a parent that does not handle the message either ends up here
      // too, until a window without a usable parent answers 0.
      if (HWND parent = ChildsParent(hWnd)) return SendMessageA(parent, Msg, wParam, lParam);
      return 0;
    case WM_WINDOWPOSCHANGED:
      WindowPosChanged(hWnd, reinterpret_cast<const WINDOWPOS*>(lParam));
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are reserved for the system and must be masked off before comparing:
      // 0xF063 still means SC_CLOSE, 0xF060.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          SendMessageA(hWnd, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(hWnd, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(hWnd, SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(hWnd, SW_RESTORE);
          break;
      }
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_PAINT:
      if (PaintHooks* hooks = installed_paint_hooks.load()) {
        hooks->paint(hWnd);
      } else {
        // Without hooks nothing is drawn, but the area must still be validated, or WM_PAINT would
        // keep coming back.
        ValidateRect(hWnd, nullptr);
      }
      return 0;
    case WM_ERASEBKGND:
      if (PaintHooks* hooks = installed_paint_hooks.load()) {
        return hooks->erase(hWnd, reinterpret_cast<HDC>(wParam));
      }
      return 0;
    default:
      return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (!lpPrevWndFunc) return 0;
  return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}
