// The cairo side of GDI objects, for the window system's own painting code (window
// pictures, image lists, text). Internal to the window system.
#pragma once

#include <cairo.h>

#include <functional>

#include "platform/win/shell/gdi.h"
#include "platform/win/win_types.h"

namespace tkgdi {

// What a drawing call needs of a device context.
struct DcView {
  cairo_t* cr;  // set up with the DC's origin and clip; never null here
  const LOGFONTA& font;
  COLORREF text_color;
  COLORREF bk_color;
  int bk_mode;
};

// Runs draw(view) under the GDI table's lock: `draw` must call no GDI function. FALSE
// with ERROR_INVALID_HANDLE for a bad `dc`; TRUE without calling `draw` for a DC that
// draws nowhere.
BOOL DrawWithDc(HDC dc, const std::function<void(const DcView&)>& draw);

// A new reference to the pixels of a bitmap (the caller destroys it), or null for a
// handle that is not a bitmap.
cairo_surface_t* BitmapSurface(HBITMAP bitmap);
// A bitmap over `surface` (an image surface; the bitmap takes the reference).
HBITMAP BitmapOfSurface(cairo_surface_t* surface);

// A device context of `window` that draws into `target`, the window's client origin
// at `origin`, clipped to `clip` (both in the target's pixels). `target` (with a
// reference taken) outlives the DC. Released with ReleaseDC(window, dc).
HDC CreateTargetDc(HWND window, cairo_surface_t* target, POINT origin, RECT clip);
// A window DC that draws nowhere, released with ReleaseDC(window, dc).
HDC CreateWindowDc(HWND window);

// Sets the source to a COLORREF.
void SetColor(cairo_t* cr, COLORREF color);

}  // namespace tkgdi

namespace tkgdi {

// Where the DCs of a window draw while its picture is made: `surface` with the
// window's client origin at `origin`, clipped to `clip` (the surface's pixels).
struct PictureTarget {
  cairo_surface_t* surface;
  POINT origin;
  RECT clip;
};

// While set, GetDC and BeginPaint of `window` draw into the target (window_dc.cc).
void SetPictureTarget(HWND window, const PictureTarget& target);
void ClearPictureTarget(HWND window);

}  // namespace tkgdi
