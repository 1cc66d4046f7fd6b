// Tracked popup menus: a "#32768" window that stands for the menu on screen while the
// calling thread runs a modal loop, until whoever plays the user chooses an item or
// dismisses the menu.
#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/win/menus/menu.h"
#include "platform/win/menus/menu_paint.h"
#include "platform/win/window.h"

namespace {

// Deterministic geometry: rows of fixed heights (menu_paint.h), widths counted in
// characters, so a menu's place does not depend on fonts.
constexpr int kCharWidth = 7;
constexpr int kMargin = 24;

struct Tracking {
  HMENU menu = nullptr;
  HWND owner = nullptr;  // the window given to TrackPopupMenuEx
  UINT flags = 0;
  std::vector<HMENU> open;  // the tracked menu, then each open sub-menu
  bool done = false;
  UINT chosen = 0;
};

thread_local bool tracking_on_this_thread = false;

Tracking* TrackingOf(HWND window) {
  return reinterpret_cast<Tracking*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The position of `menu` in the open chain, or -1.
int OpenLevel(const Tracking& tracking, HMENU menu) {
  auto it = std::find(tracking.open.begin(), tracking.open.end(), menu);
  return it == tracking.open.end() ? -1 : static_cast<int>(it - tracking.open.begin());
}

void InitPopup(const Tracking& tracking, HMENU menu, int position) {
  if (!(tracking.flags & TPM_NONOTIFY)) {
    SendMessageA(tracking.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                 MAKELPARAM(position, FALSE));
  }
}

// Ends the menu. The posted WM_NULL wakes the modal loop when the end came in a message
// sent from another thread.
void EndTracking(HWND window, Tracking& tracking, UINT chosen) {
  tracking.chosen = chosen;
  tracking.done = true;
  PostMessageA(window, WM_NULL, 0, 0);
}

LRESULT OpenSubmenu(Tracking& tracking, UINT position, HMENU parent) {
  int level = OpenLevel(tracking, parent);
  if (level < 0) return 0;
  UINT state = GetMenuState(parent, position, MF_BYPOSITION);
  if (state == static_cast<UINT>(-1) || !(state & MF_POPUP) || (state & (MF_GRAYED | MF_DISABLED)))
    return 0;
  HMENU submenu = GetSubMenu(parent, static_cast<int>(position));
  tracking.open.resize(level + 1);
  tracking.open.push_back(submenu);
  InitPopup(tracking, submenu, static_cast<int>(position));
  return reinterpret_cast<LRESULT>(submenu);
}

LRESULT ChooseItem(HWND window, Tracking& tracking, UINT position, HMENU parent) {
  if (OpenLevel(tracking, parent) < 0) return FALSE;
  UINT state = GetMenuState(parent, position, MF_BYPOSITION);
  if (state == static_cast<UINT>(-1) || (state & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED)))
    return FALSE;
  EndTracking(window, tracking, GetMenuItemID(parent, static_cast<int>(position)));
  return TRUE;
}

LRESULT CALLBACK MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return DefWindowProcA(window, message, wParam, lParam);
  }
  Tracking* tracking = TrackingOf(window);
  if (!tracking) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case MN_GETHMENU:
      return reinterpret_cast<LRESULT>(tracking->menu);
    case MN_TK_OPENSUBMENU:
      return OpenSubmenu(*tracking, static_cast<UINT>(wParam), reinterpret_cast<HMENU>(lParam));
    case MN_TK_CHOOSEITEM:
      return ChooseItem(window, *tracking, static_cast<UINT>(wParam), reinterpret_cast<HMENU>(lParam));
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        if (tracking->open.size() > 1) {
          tracking->open.pop_back();
        } else {
          EndTracking(window, *tracking, 0);
        }
      }
      return 0;
    case WM_CANCELMODE:
      EndTracking(window, *tracking, 0);
      return 0;
    case WM_TK_RENDERTEXT:
      if (lParam) *reinterpret_cast<std::string*>(lParam) += MenuText(tracking->menu);
      return 0;
    case WM_PAINT:
      PaintMenu(window, tracking->menu);
      return 0;
    case WM_NCDESTROY:
      tracking->done = true;
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterMenuWindowClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = MenuWindowProc;
    wc.lpszClassName = kMenuWindowClass;
    RegisterClassExA(&wc);
  });
}

// The menu's size from its items, and its corner from the alignment flags, kept on
// the desktop.
RECT MenuRect(HMENU menu, UINT flags, int x, int y) {
  int count = GetMenuItemCount(menu);
  int width = kMargin, height = 0;
  for (int i = 0; i < count; ++i) {
    if (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) {
      height += kMenuSeparatorHeight;
      continue;
    }
    height += kMenuItemHeight;
    width = std::max(width, kMargin + kCharWidth * GetMenuStringA(menu, i, nullptr, 0, MF_BYPOSITION));
  }
  if (flags & TPM_RIGHTALIGN) {
    x -= width;
  } else if (flags & TPM_CENTERALIGN) {
    x -= width / 2;
  }
  if (flags & TPM_BOTTOMALIGN) {
    y -= height;
  } else if (flags & TPM_VCENTERALIGN) {
    y -= height / 2;
  }
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  x = std::clamp<int>(x, desktop.left, std::max<int>(desktop.left, desktop.right - width));
  y = std::clamp<int>(y, desktop.top, std::max<int>(desktop.top, desktop.bottom - height));
  return RECT{x, y, x + width, y + height};
}

}  // namespace

BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm) {
  if (!IsMenu(hMenu)) return FALSE;  // IsMenu set ERROR_INVALID_MENU_HANDLE
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (tracking_on_this_thread && !(uFlags & TPM_RECURSE)) {
    SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
    return FALSE;
  }
  Tracking tracking;
  tracking.menu = hMenu;
  tracking.owner = hwnd;
  tracking.flags = uFlags;
  tracking.open.push_back(hMenu);
  InitPopup(tracking, hMenu, 0);
  // The owner may have changed the menu, or destroyed it, while it prepared it.
  if (!IsMenu(hMenu) || !IsWindow(hwnd)) return FALSE;

  RegisterMenuWindowClass();
  RECT place = MenuRect(hMenu, uFlags, x, y);
  HWND window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kMenuWindowClass, "", WS_POPUP,
                                place.left, place.top, place.right - place.left,
                                place.bottom - place.top, hwnd, nullptr, nullptr, &tracking);
  if (!window) return FALSE;
  ShowWindow(window, SW_SHOWNA);

  bool outer_tracking = tracking_on_this_thread;
  tracking_on_this_thread = true;
  AnnounceModal(window);
  // Menus do not disable their owner, so no owner is handed to the loop.
  RunModalLoop(window, nullptr, [&tracking] { return tracking.done; });
  tracking_on_this_thread = outer_tracking;
  if (IsWindow(window)) DestroyWindow(window);

  if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(tracking.chosen);
  if (tracking.chosen && !(uFlags & TPM_NONOTIFY) && IsWindow(hwnd)) {
    PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(tracking.chosen, 0), 0);
  }
  return TRUE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                    const RECT* prcRect) {
  return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}
