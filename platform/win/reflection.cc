// Reflected notifications: a parent hands a child's notification back to the child
// as the message plus OCM__BASE, so a control can handle its own notifications.
#include "platform/win/window.h"

LRESULT ReflectNotification(HWND parent, UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  if (handled) *handled = FALSE;
  HWND child = nullptr;
  switch (msg) {
    case WM_NOTIFY:
      if (lParam) child = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
      break;
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      child = reinterpret_cast<HWND>(lParam);  // null for menu and accelerator commands
      break;
    default:
      return 0;
  }
  if (!child || child == parent || !IsWindow(child)) return 0;
  if (handled) *handled = TRUE;
  return SendMessageA(child, msg + OCM__BASE, wParam, lParam);
}
