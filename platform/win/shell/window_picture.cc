/*
 * Makes a picture by having windows paint themselves into a cairo image. Paint creates the
 * surface, draws the frame if asked, and lets PaintTree go down through the visible children;
 * PaintWindow then copies the pixels out, while WriteWindowPicture saves them as a PNG. The link
 * to the window procedures is the picture target: while one is set for a window, the DCs it gets
 * from BeginPaint or GetDC draw into the surface. The caller of Paint owns the surface it returns
 * and must destroy it.
 */
#include "platform/win/shell/window_picture.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/win/shell/gdi_surfaces.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/window_frame.h"
#include "platform/win/window.h"

namespace {

// Rectangles that do not meet give an inverted result, which Empty counts as empty.
RECT Intersect(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool HasStyle(HWND window, DWORD style) {
  return (static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)) & style) != 0;
}

// Children from the bottom of the Z order to the top.
std::vector<HWND> ChildrenBottomUp(HWND window) {
  std::vector<HWND> children;
  // GW_CHILD gives the topmost child and GW_HWNDNEXT goes downwards, hence the reversal. The list
  // is complete before any child paints, so a paint handler that reorders windows cannot upset the
  // walk.
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  std::reverse(children.begin(), children.end());
  return children;
}

// Paints `window`, whose client origin is at `origin` in the picture, then its visible
// children, all within `clip`.
void PaintTree(cairo_surface_t* surface, HWND window, POINT origin, RECT clip) {
  RECT client;
  if (!GetClientRect(window, &client)) return;
  clip = Intersect(clip, {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom});
  // Children are clipped to this same area, so nothing below this window could show either.
  if (Empty(clip)) return;
  // The target must be set before UpdateWindow, because BeginPaint looks it up when it makes the
  // DC. UpdateWindow returns only after WM_PAINT has been handled, so the target can be cleared
  // straight after.
  tkgdi::SetPictureTarget(window, {surface, origin, clip});
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  tkgdi::ClearPictureTarget(window);
  POINT window_origin{0, 0};
  // Only the difference of the screen positions counts. With a parent at (100, 100) drawn at (4,
  // 23), a child at (110, 120) is drawn at (14, 43).
  ClientToScreen(window, &window_origin);
  for (HWND child : ChildrenBottomUp(window)) {
    if (!HasStyle(child, WS_VISIBLE)) continue;
    POINT child_origin{0, 0};
    ClientToScreen(child, &child_origin);
    PaintTree(surface, child,
              {origin.x + child_origin.x - window_origin.x, origin.y + child_origin.y - window_origin.y},
              clip);
  }
}

// One lock for all pictures: targets are kept per window, so a second picture of the same window
// would replace the target of the first and then clear it.
std::mutex& PictureMutex() {
  static std::mutex* mutex = new std::mutex;  // never destroyed: pictures at exit
  return *mutex;
}

// The painted window as a new image surface, or null (with the error set); *client
// (optional) receives where the client area starts in it.
cairo_surface_t* Paint(HWND window, PictureFrame frame, POINT* client_origin = nullptr) {
  RECT client;
  if (!IsWindow(window) || !GetClientRect(window, &client)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (client.right <= 0 || client.bottom <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const RECT margins = frame == PictureFrame::kWithFrame ? tkframe::FrameMargins(window) : RECT{};
  const RECT whole{0, 0, margins.left + client.right + margins.right,
                   margins.top + client.bottom + margins.bottom};
  const POINT origin{margins.left, margins.top};
  if (client_origin != nullptr) *client_origin = origin;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, whole.right, whole.bottom);
  // On failure cairo returns a surface in an error state, not null, so the status has to be asked.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  cairo_t* background = cairo_create(surface);
  tkgdi::SetColor(background, GetSysColor(COLOR_BTNFACE));
  cairo_paint(background);
  cairo_destroy(background);
  {
    std::lock_guard lock(PictureMutex());
    // A frame has a top margin, so a zero origin means there is none to draw.
    if (origin.x != 0 || origin.y != 0) {
      // The frame is drawn in picture coordinates, so this DC starts at (0, 0) and not at the
      // client origin.
      HDC dc = tkgdi::CreateTargetDc(window, surface, {0, 0}, whole);
      tkframe::PaintFrame(dc, window, whole);
      ReleaseDC(window, dc);
    }
    // The clip is the client area alone, which keeps the window's painting off the frame.
    PaintTree(surface, window, origin,
              {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom});
  }
  // Finishes pending drawing before the pixels are read directly.
  cairo_surface_flush(surface);
  return surface;
}

}  // namespace

COLORREF WindowPicture::ColorAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
  const uint32_t argb = pixels[static_cast<size_t>(y) * width + x];
  const uint32_t alpha = argb >> 24;
  // Fully transparent pixels hold no colour, and the division below needs an alpha above 0.
  if (alpha == 0) return RGB(0, 0, 0);
  auto channel = [&](int shift) {
    // Undoes the premultiplication: a red of 64 at alpha 128 gives 64 * 255 / 128 = 127. The limit
    // of 255 keeps a channel larger than its alpha from wrapping round in the BYTE.
    return static_cast<BYTE>(std::min<uint32_t>(255, ((argb >> shift) & 0xFF) * 255 / alpha));
  };
  return RGB(channel(16), channel(8), channel(0));
}

BYTE WindowPicture::AlphaAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return static_cast<BYTE>(pixels[static_cast<size_t>(y) * width + x] >> 24);
}

BOOL PaintWindow(HWND window, WindowPicture* picture, PictureFrame frame) {
  if (picture == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  cairo_surface_t* surface = Paint(window, frame, &picture->client);
  // Paint has set the error; width, height and pixels still hold what they held before.
  if (surface == nullptr) return FALSE;
  picture->width = cairo_image_surface_get_width(surface);
  picture->height = cairo_image_surface_get_height(surface);
  picture->pixels.resize(static_cast<size_t>(picture->width) * picture->height);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < picture->height; ++y) {
    // Copied row by row because cairo may pad its rows, while `pixels` has no gaps. Each ARGB32
    // pixel is a 32-bit value in native byte order, so it fits uint32_t as it is.
    std::memcpy(&picture->pixels[static_cast<size_t>(y) * picture->width], data + y * stride,
                static_cast<size_t>(picture->width) * 4);
  }
  cairo_surface_destroy(surface);
  return TRUE;
}

BOOL WriteWindowPicture(HWND window, const std::string& path) {
  cairo_surface_t* surface = Paint(window, PictureFrame::kWithFrame);
  if (surface == nullptr) return FALSE;
  cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}
