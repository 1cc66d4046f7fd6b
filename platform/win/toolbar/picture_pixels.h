// The pixels of pictures: drawn from SVG text with librsvg for the bitmap and icon
// resources (bitmap.h), and those of a loaded icon for image lists and painting.
// Internal to the window system; may be called from any thread.
#pragma once

#include <cairo.h>

#include <string_view>

#include "platform/win/win_types.h"

namespace tkpictures {

// One embedded SVG file (cmake/embed_svg.cmake): its name, its text and the size in
// pixels its root element gives itself.
struct SvgSource {
  std::string_view file;
  std::string_view svg;
  int width;
  int height;
};

// A new ARGB image of `width` by `height` pixels (premultiplied) with `svg` drawn
// on it, its document fitted to the whole image (one unit of a drawing whose viewBox
// is its pixel size is one pixel). The caller destroys it. Null when the text is not
// an SVG document librsvg reads or the image cannot be made.
cairo_surface_t* DrawSvg(std::string_view svg, int width, int height);

// Makes every pixel of `image` opaque, laid over `under`.
void LayOver(cairo_surface_t* image, COLORREF under);

// The 8-bit form of a drawing: a pixel covered less than half becomes `transparent`,
// every other pixel takes its colour over `transparent`; all opaque.
void ReduceToKeyedColors(cairo_surface_t* image, COLORREF transparent);

// A new reference to the pixels of an icon from LoadImageA or LoadIconA (the caller
// destroys it), or null for an icon without pixels or a handle that is no icon.
cairo_surface_t* IconSurface(HICON icon);

}  // namespace tkpictures
