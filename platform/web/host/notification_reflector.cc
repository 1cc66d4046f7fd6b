/*
 * Subclasses a window by swapping its window procedure and keeping the earlier one in a window
 * property. Each message goes to ReflectNotification first, and what that does not handle goes on
 * to the earlier procedure.
 */
#include "platform/web/host/notification_reflector.h"

#include "platform/win/window.h"

namespace {

constexpr char kPreviousProcedure[] = "TkReflectorPreviousProc";

LRESULT ReflectingProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto previous = reinterpret_cast<WNDPROC>(GetPropA(window, kPreviousProcedure));
  BOOL handled = FALSE;
  LRESULT result = ReflectNotification(window, msg, wParam, lParam, &handled);
  if (handled) return result;
  if (previous == nullptr) return DefWindowProcA(window, msg, wParam, lParam);
  return CallWindowProcA(previous, window, msg, wParam, lParam);
}

}  // namespace

BOOL StartReflectingNotifications(HWND window) {
  if (!IsWindow(window)) return FALSE;
  // A second swap would store ReflectingProcedure as its own predecessor, and it would then call
  // itself without end.
  if (GetPropA(window, kPreviousProcedure)) return TRUE;
  LONG_PTR previous = SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReflectingProcedure));
  if (previous == 0) return FALSE;
  SetPropA(window, kPreviousProcedure, reinterpret_cast<HANDLE>(previous));
  return TRUE;
}

void StopReflectingNotifications(HWND window) {
  HANDLE previous = RemovePropA(window, kPreviousProcedure);
  if (previous) SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
}
