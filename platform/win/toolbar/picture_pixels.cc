/*
 * Renders SVG text into premultiplied ARGB cairo images and rewrites finished images in place,
 * either opaque over a background or reduced to a key colour. Both rewrites share one pixel loop
 * and one blend, and differ only in how they treat pixels covered less than half.
 */
#include "platform/win/toolbar/picture_pixels.h"

#include <librsvg/rsvg.h>

#include <cstdint>
#include <cstring>

namespace tkpictures {

cairo_surface_t* DrawSvg(std::string_view svg, int width, int height) {
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (handle == nullptr) {
    g_clear_error(&error);
    return nullptr;
  }
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  bool drawn = false;
  // Cairo reports a failed creation through the surface's status, not a null pointer, so the
  // surface can be destroyed below in either case.
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = cairo_create(image);
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    drawn = rsvg_handle_render_document(handle, cr, &viewport, &error) != FALSE;
    g_clear_error(&error);
    cairo_destroy(cr);
  }
  g_object_unref(handle);
  if (!drawn) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  cairo_surface_flush(image);
  return image;
}

namespace {

// Calls change(pixel) for every premultiplied 0xAARRGGBB pixel of `image`.
template <typename Change>
void EachPixel(cairo_surface_t* image, Change change) {
  // Cairo requires a flush before its pixels are accessed directly and a dirty mark after they are
  // changed.
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t pixel;
      std::memcpy(&pixel, data + y * stride + x * 4, 4);
      pixel = change(pixel);
      std::memcpy(data + y * stride + x * 4, &pixel, 4);
    }
  }
  cairo_surface_mark_dirty(image);
}

// The opaque colour of premultiplied `pixel` laid over `under`.
uint32_t Over(uint32_t pixel, COLORREF under) {
  const uint32_t alpha = pixel >> 24;
  // The pixel's channels are already multiplied by alpha, so only the base is scaled; adding 127
  // rounds the division. With alpha 128, channel 64 and base 255: 64 + (255 * 127 + 127) / 255 =
  // 191.
  auto channel = [&](int shift, uint32_t base) {
    return (((pixel >> shift) & 0xFF) + (base * (255 - alpha) + 127) / 255) << shift;
  };
  return 0xFF000000 | channel(16, GetRValue(under)) | channel(8, GetGValue(under)) |
         channel(0, GetBValue(under));
}

}  // namespace

void LayOver(cairo_surface_t* image, COLORREF under) {
  EachPixel(image, [&](uint32_t pixel) { return Over(pixel, under); });
}

void ReduceToKeyedColors(cairo_surface_t* image, COLORREF transparent) {
  // A zero pixel has no coverage, so Over returns exactly the key colour. Alpha 127 takes that
  // path; alpha 128 is blended.
  EachPixel(image, [&](uint32_t pixel) { return (pixel >> 24) < 128 ? Over(0, transparent) : Over(pixel, transparent); });
}

}  // namespace tkpictures
