// The pictures of a page: the images its elements show, decoded from the files the
// page engine fetched (PNG, JPEG, GIF, BMP and the other formats gdk-pixbuf reads) into
// bitmaps ready to copy onto the page. Pixels that are not opaque are blended over the
// page's white (COLOR_WINDOW) when decoded, so a bitmap is copied as it is.
//
// Owns its bitmaps and deletes them with itself. Used on the window's thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/win/shell/gdi.h"

class PageImages {
 public:
  PageImages() = default;
  ~PageImages();
  PageImages(const PageImages&) = delete;
  PageImages& operator=(const PageImages&) = delete;

  // Decodes `bytes`, the file fetched from `url`; false (and nothing kept) when they
  // are no image that can be read. A second image of one address replaces the first.
  bool Add(const std::string& url, std::string_view bytes);
  // The bitmap of the image from `url`, or null when there is none.
  HBITMAP Find(const std::string& url) const;

 private:
  std::map<std::string, HBITMAP> bitmaps_;
};
