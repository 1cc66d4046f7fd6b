/*
 * Turns fetched image files into 32-bit bitmaps kept by address. Add decodes the bytes, blends the
 * pixels over the window colour and touches the map only when both steps succeeded, so a bad file
 * leaves an earlier image of the same address in place. Find lends out a handle that the map still
 * owns: callers must not delete it, and it is dead once another image is added for that address.
 */
#include "platform/web/browser/page_images.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>

#include "platform/win/shell/system_info.h"

namespace {

// The decoded image, or null.
GdkPixbuf* Decode(std::string_view bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                                               nullptr) != FALSE;
  // The loader has to be closed before its last reference goes, even after a failed write. Closing
  // also reports data that ended too early.
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr) != FALSE;
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  // The loader owns the pixbuf it returns, so a reference is taken before the loader is released;
  // the caller gives it back.
  if (pixbuf != nullptr) g_object_ref(pixbuf);
  g_object_unref(loader);
  return pixbuf;
}

// A 32-bit bitmap of the image, blended over `background`, or null.
HBITMAP ToBitmap(GdkPixbuf* pixbuf, COLORREF background) {
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) != FALSE;
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3) return nullptr;
  BITMAPINFO info{};
  // The negative height makes the rows run from the top down, as in the pixbuf, and 32-bit rows
  // need no padding, so pixel (x, y) lies at y * width + x.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  auto* out = static_cast<uint32_t*>(bits);
  const uint32_t back[3] = {GetRValue(background), GetGValue(background), GetBValue(background)};
  for (int y = 0; y < height; ++y) {
    const guchar* row = pixels + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const guchar* p = row + static_cast<size_t>(x) * channels;
      const uint32_t a = alpha ? p[3] : 255;
      uint32_t rgb[3];
      // Adding 127 rounds to the nearest value. Black at alpha 128 over white gives (0 + 255 * 127
      // + 127) / 255 = 127; alpha 0 gives exactly the background and alpha 255 exactly the pixel.
      for (int c = 0; c < 3; ++c) rgb[c] = (p[c] * a + back[c] * (255 - a) + 127) / 255;
      out[static_cast<size_t>(y) * width + x] = 0xFF000000u | (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
    }
  }
  return bitmap;
}

}  // namespace

PageImages::~PageImages() {
  for (auto& [url, bitmap] : bitmaps_) DeleteObject(bitmap);
}

bool PageImages::Add(const std::string& url, std::string_view bytes) {
  GdkPixbuf* pixbuf = Decode(bytes);
  if (pixbuf == nullptr) return false;
  HBITMAP bitmap = ToBitmap(pixbuf, GetSysColor(COLOR_WINDOW));
  g_object_unref(pixbuf);
  if (bitmap == nullptr) return false;
  // A new address starts with a null slot, so only a bitmap being replaced is deleted.
  HBITMAP& slot = bitmaps_[url];
  if (slot != nullptr) DeleteObject(slot);
  slot = bitmap;
  return true;
}

HBITMAP PageImages::Find(const std::string& url) const {
  auto found = bitmaps_.find(url);
  return found == bitmaps_.end() ? nullptr : found->second;
}
