// What DefWindowProcA does for WM_PAINT and WM_ERASEBKGND, which needs device contexts:
// the painting library (platform/win/shell) installs it when it is loaded. Without it a
// WM_PAINT only validates the window and WM_ERASEBKGND erases nothing. Internal to the
// window system.
#pragma once

#include "platform/win/win_types.h"

namespace win {

struct PaintHooks {
  void (*paint)(HWND window);                 // BeginPaint and EndPaint
  LRESULT (*erase)(HWND window, HDC dc);      // fills with the class brush; nonzero: erased
};

// Installs the hooks (once, when the painting library loads; any thread).
void SetPaintHooks(const PaintHooks& hooks);

}  // namespace win
