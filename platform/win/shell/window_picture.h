// Pictures of windows: a window and its visible descendants painted into one image of
// the window's size, each through its own WM_PAINT, and written as a PNG.
//
// Windows here have no non-client area: a window's rectangle is its client area. A
// picture with the frame (WriteWindowPicture, or PaintWindow with kWithFrame) of a
// top-level window with a caption draws the caption and border a desktop user expects
// around the client area (window_frame.h), and is larger than the window's rectangle
// by them; WindowPicture::client tells where the client area starts. Child windows,
// top-level windows without a caption and pictures without the frame show the client
// area alone.
//
// The window is painted first, then its children from the bottom of the Z order to the
// top, each after its parent, each clipped to its parent's client area and to the
// picture. A window is painted by giving it a whole update area (erase included) and
// sending it WM_PAINT, on its own thread (the caller waits, as SendMessageA does):
// what its DCs from BeginPaint or GetDC draw meanwhile lands in the picture. The
// picture starts in the colour of a dialog's face (COLOR_BTNFACE), which stays where
// no window paints. Hidden windows and their descendants are left out
// (the window itself is painted even when hidden). Any thread may make a picture; two
// pictures of one window at once are made one after the other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/win_types.h"

struct WindowPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // rows top down, 0xAARRGGBB premultiplied by alpha
  POINT client{0, 0};            // the client area's top-left corner in the picture

  // The colour at (x, y) without its alpha, or CLR_INVALID (0xFFFFFFFF) outside.
  COLORREF ColorAt(int x, int y) const;
  // The alpha at (x, y), 0 (transparent) to 255; 0 outside.
  BYTE AlphaAt(int x, int y) const;
};

enum class PictureFrame { kClientOnly, kWithFrame };

// Paints `window` into *picture, its frame around it with kWithFrame. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a bad window, ERROR_INVALID_PARAMETER for a null
// `picture` or a window of no area.
BOOL PaintWindow(HWND window, WindowPicture* picture, PictureFrame frame = PictureFrame::kClientOnly);
// Paints `window` with its frame, as a user sees it, and writes the picture to `path`
// as a PNG. FALSE as PaintWindow, or
// with ERROR_WRITE_FAULT when the file cannot be written (the error of the file
// system is not told apart).
BOOL WriteWindowPicture(HWND window, const std::string& path);
