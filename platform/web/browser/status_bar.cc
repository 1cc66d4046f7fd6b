/*
 * Implements a one-part status bar window whose whole state is a heap std::string kept in
 * GWLP_USERDATA. The window procedure creates the string in WM_NCCREATE and deletes it in
 * WM_NCDESTROY; the text messages and the painting in between work on that same string. Setting
 * the text only stores it and invalidates the window, so it shows with the next WM_PAINT. The
 * class has to be registered before a window of it can be created.
 */
#include "platform/web/browser/status_bar.h"

#include <cstring>
#include <mutex>
#include <string>

#include "platform/win/shell/draw_controls.h"
#include "platform/win/shell/paint.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/window.h"

namespace {

constexpr int kGripSize = 12;

std::string* TextOf(HWND hwnd) { return reinterpret_cast<std::string*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

// The size grip in the bottom-right corner: three diagonal ridges, lit above the shadow.
void PaintGrip(HDC dc, const RECT& client) {
  for (int ridge = 0; ridge < 3; ++ridge) {
    // Each ridge runs down and to the left until it meets the bottom pixel row. Every further
    // ridge starts 4 pixels lower and is 4 shorter: with kGripSize 12 they are 12, 8 and 4 steps
    // long.
    for (int i = 0; i < kGripSize - 4 * ridge; ++i) {
      const LONG x = client.right - 1 - i, y = client.bottom - kGripSize + 4 * ridge + i;
      RECT lit{x - 1, y, x, y + 1}, shadow{x, y, x + 1, y + 1}, dark{x, y + 1, x + 1, y + 2};
      FillRect(dc, &lit, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
      FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
      FillRect(dc, &dark, GetSysColorBrush(COLOR_BTNSHADOW));
    }
  }
}

// The face, the text part sunken into it with the text, and the grip with SBARS_SIZEGRIP.
void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  const bool grip = (GetWindowLongPtrA(hwnd, GWL_STYLE) & SBARS_SIZEGRIP) != 0;
  // With the grip the part ends 14 pixels before the right edge, 12 for the grip and 2 as a gap,
  // so the text is clipped before it reaches the ridges.
  RECT part{client.left, client.top + 2, client.right - (grip ? kGripSize + 2 : 0), client.bottom};
  DrawEdge(dc, &part, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  InflateRect(&part, -2, 0);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawTextA(dc, TextOf(hwnd)->c_str(), -1, &part, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (grip) PaintGrip(dc, client);
  EndPaint(hwnd, &ps);
}

LRESULT StatusBarProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE:
      // The case breaks instead of returning, because DefWindowProcA must still see WM_NCCREATE; a
      // result of 0 here would cancel the creation.
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new std::string));
      break;
    case WM_NCDESTROY:
      delete TextOf(hwnd);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      break;
    case SB_SETTEXTA:
      // The low byte alone selects the part: 0x0100 still means part 0, while 1 is refused.
      if ((wparam & 0xFF) != 0) return FALSE;
      *TextOf(hwnd) = lparam ? reinterpret_cast<const char*>(lparam) : "";
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills the whole bar
    case SB_GETTEXTLENGTHA:
      return (wparam & 0xFF) == 0 ? static_cast<LRESULT>(TextOf(hwnd)->size() & 0xFFFF) : 0;
    case SB_GETTEXTA: {
      if ((wparam & 0xFF) != 0) return 0;
      const std::string& text = *TextOf(hwnd);
      if (lparam) std::memcpy(reinterpret_cast<char*>(lparam), text.c_str(), text.size() + 1);
      return static_cast<LRESULT>(text.size() & 0xFFFF);
    }
    case WM_TK_RENDERTEXT:
      if (lparam) *reinterpret_cast<std::string*>(lparam) += "Status: " + *TextOf(hwnd) + "\n";
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

void RegisterStatusBarClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = StatusBarProc;
    wc.lpszClassName = STATUSCLASSNAMEA;
    RegisterClassExA(&wc);
  });
}
