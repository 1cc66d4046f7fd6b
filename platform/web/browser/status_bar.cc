#include "platform/web/browser/status_bar.h"

#include <cstring>
#include <mutex>
#include <string>

#include "platform/win/window.h"

namespace {

std::string* TextOf(HWND hwnd) { return reinterpret_cast<std::string*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

LRESULT StatusBarProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new std::string));
      break;
    case WM_NCDESTROY:
      delete TextOf(hwnd);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      break;
    case SB_SETTEXTA:
      if ((wparam & 0xFF) != 0) return FALSE;
      *TextOf(hwnd) = lparam ? reinterpret_cast<const char*>(lparam) : "";
      return TRUE;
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
