// For painting tests: pixel probes of window pictures (platform/win/shell/window_picture.h)
// and a fixture that lays text out in the system's fonts, as a user's process does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/win/shell/gdi.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/shell/window_picture.h"
#include "platform/win/toolbar/image_list.h"

namespace picture_probes {

// Whether two colours differ by at most `tolerance` in each channel.
inline bool Near(COLORREF a, COLORREF b, int tolerance = 0) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
         std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The pixels of `area` (cut to the picture) of colour `color`.
inline int CountColor(const WindowPicture& picture, RECT area, COLORREF color, int tolerance = 0) {
  int count = 0;
  for (int y = std::max<LONG>(0, area.top); y < std::min<LONG>(picture.height, area.bottom); ++y) {
    for (int x = std::max<LONG>(0, area.left); x < std::min<LONG>(picture.width, area.right); ++x) {
      if (Near(picture.ColorAt(x, y), color, tolerance)) ++count;
    }
  }
  return count;
}

// The smallest rectangle holding every pixel of `area` that differs from `background`
// by more than `tolerance`; empty ({0, 0, 0, 0}) when there is none.
inline RECT InkBounds(const WindowPicture& picture, RECT area, COLORREF background, int tolerance = 24) {
  RECT ink{area.right, area.bottom, area.left, area.top};
  bool any = false;
  for (int y = std::max<LONG>(0, area.top); y < std::min<LONG>(picture.height, area.bottom); ++y) {
    for (int x = std::max<LONG>(0, area.left); x < std::min<LONG>(picture.width, area.right); ++x) {
      if (Near(picture.ColorAt(x, y), background, tolerance)) continue;
      any = true;
      ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x + 1),
             std::max<LONG>(ink.bottom, y + 1)};
    }
  }
  return any ? ink : RECT{0, 0, 0, 0};
}

inline RECT WholePicture(const WindowPicture& picture) { return {0, 0, picture.width, picture.height}; }

// Whether the two pictures have the same pixels in `area`.
inline bool SamePixels(const WindowPicture& a, const WindowPicture& b, RECT area) {
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (a.ColorAt(x, y) != b.ColorAt(x, y)) return false;
    }
  }
  return true;
}

// A w by h 32-bit bitmap with every pixel `argb` (0xAARRGGBB, premultiplied); the
// caller deletes it.
inline HBITMAP SolidBitmap(int w, int h, uint32_t argb) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr) std::fill_n(static_cast<uint32_t*>(bits), w * h, argb);
  return bitmap;
}

// Measures text with the system's fonts for the test (test programs start with the
// fixed measure), and goes back to the fixed measure after it.
class SystemFontsTest : public ::testing::Test {
 protected:
  void SetUp() override { UseFixedTextMeasure(false); }
  void TearDown() override { UseFixedTextMeasure(true); }
};

// A memory DC holding a new w by h bitmap filled white, to draw pictures into; deleted
// with its bitmap.
class Canvas {
 public:
  Canvas(int w, int h) : dc_(CreateCompatibleDC(nullptr)), bitmap_(CreateCompatibleBitmap(dc_, w, h)) {
    old_ = SelectObject(dc_, bitmap_);
    RECT all{0, 0, w, h};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// Whether the picture holds, somewhere inside `area`, image `index` of `images`
// exactly as it looks drawn over `background`.
inline bool ShowsImage(const WindowPicture& picture, RECT area, HIMAGELIST images, int index, COLORREF background) {
  int cx = 0, cy = 0;
  if (!ImageList_GetIconSize(images, &cx, &cy)) return false;
  Canvas cell(cx, cy);
  RECT all{0, 0, cx, cy};
  HBRUSH brush = CreateSolidBrush(background);
  FillRect(cell.dc(), &all, brush);
  DeleteObject(brush);
  ImageList_Draw(images, index, cell.dc(), 0, 0, ILD_TRANSPARENT);
  for (LONG top = std::max<LONG>(0, area.top); top + cy <= std::min<LONG>(area.bottom, picture.height); ++top) {
    for (LONG left = std::max<LONG>(0, area.left); left + cx <= std::min<LONG>(area.right, picture.width); ++left) {
      bool same = true;
      for (int y = 0; y < cy && same; ++y) {
        for (int x = 0; x < cx && same; ++x) same = picture.ColorAt(left + x, top + y) == GetPixel(cell.dc(), x, y);
      }
      if (same) return true;
    }
  }
  return false;
}

}  // namespace picture_probes
