// Painting a window in its WM_PAINT: BeginPaint gives a device context for the update
// area and validates it, EndPaint ends that. What the DC draws goes into the window's
// picture while one is being made (window_picture.h), else nowhere (gdi.h).
//
// Loading this library makes DefWindowProcA's WM_PAINT call BeginPaint and EndPaint,
// and its WM_ERASEBKGND fill the client area with the class's background brush (a
// brush, or a system colour as (HBRUSH)(COLOR_* + 1); nothing without one).
#pragma once

#include "platform/win/shell/gdi.h"
#include "platform/win/win_types.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;    // TRUE when the background still needs erasing (WM_ERASEBKGND said 0)
  RECT rcPaint;   // the update area, client coordinates; the DC is clipped to it
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// Takes the window's update area (the whole client area when it had none), validates
// it, sends WM_ERASEBKGND with the DC when the area asked for erasing, and returns the
// DC. NULL with ERROR_INVALID_WINDOW_HANDLE for a bad window, ERROR_INVALID_PARAMETER
// for a null `paint`. Called on the window's own thread.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
// Releases the DC of BeginPaint. FALSE for a null `paint` or a DC already ended.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
