/*
 * Keeps image lists in one process-wide table, keyed by handle value and guarded by a single
 * mutex. Adding a strip or an icon copies its pixels into separate ARGB images of the list's cell
 * size, and drawing paints one of those through cairo. The mutex is not recursive, so code holding
 * it must not call another function here that locks it. Pixels are fetched from bitmaps and icons
 * before the lock is taken, and drawing happens after it is released.
 */
#include "platform/win/toolbar/image_list.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win/shell/gdi_surfaces.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/toolbar/bitmap.h"
#include "platform/win/toolbar/picture_pixels.h"
#include "platform/win/window.h"

namespace {

// The pixels of one image (cx by cy, ARGB), or null for an image without pixels.
using Pixels = std::shared_ptr<cairo_surface_t>;

// Takes over the caller's reference to `surface` and drops it with the last copy. Null is fine:
// the result tests false, and cairo_surface_destroy ignores null.
Pixels Adopt(cairo_surface_t* surface) { return Pixels(surface, cairo_surface_destroy); }

// `images` never holds more entries than `count`. An index below `count` but past the end of
// `images`, or one holding null, is a valid image that draws nothing.
struct ImageListModel {
  int cx;
  int cy;
  UINT flags;
  int count;
  std::vector<Pixels> images;  // by index; shorter than count for images without pixels
};

// Handles count up from here and are never reused, so a destroyed list stays invalid.
constexpr uintptr_t kFirstHandle = 0x1A900000;

struct ImageListTable {
  std::mutex mutex;
  uintptr_t nextHandle = kFirstHandle;
  std::map<uintptr_t, ImageListModel> lists;
};

ImageListTable& Table() {
  static ImageListTable* table = new ImageListTable;  // never destroyed: used at exit
  return *table;
}

// The list behind a handle, or null; the caller holds the table's mutex.
ImageListModel* Find(ImageListTable& table, HIMAGELIST list) {
  auto found = table.lists.find(reinterpret_cast<uintptr_t>(list));
  return found == table.lists.end() ? nullptr : &found->second;
}

// Takes the table's mutex itself, so the caller must not hold it. Sizes are not checked here; cx
// must be positive because AddStrip divides by it.
HIMAGELIST NewList(int cx, int cy, UINT flags) {
  ImageListTable& table = Table();
  std::lock_guard lock(table.mutex);
  uintptr_t handle = table.nextHandle++;
  table.lists[handle] = ImageListModel{cx, cy, flags, 0, {}};
  return reinterpret_cast<HIMAGELIST>(handle);
}

UINT DepthFlag(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 4: return ILC_COLOR4;
    case 8: return ILC_COLOR8;
    case 16: return ILC_COLOR16;
    case 24: return ILC_COLOR24;
    case 32: return ILC_COLOR32;
    default: return ILC_COLOR;
  }
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  if (cx <= 0 || cy <= 0 || initial < 0 || grow < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return NewList(cx, cy, flags);
}

// Drops only the list's own references: an image being drawn at that moment lives on through the
// copy ImageList_Draw holds.
BOOL ImageList_Destroy(HIMAGELIST list) {
  ImageListTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.lists.erase(reinterpret_cast<uintptr_t>(list)) == 1 ? TRUE : FALSE;
}

namespace {

// Cuts `strip` into cells of cx by cy. Pixels matching `transparent` (CLR_NONE: none),
// or not black in `mask` (may be null), become transparent.
std::vector<Pixels> CutCells(cairo_surface_t* strip, cairo_surface_t* mask, COLORREF transparent,
                             int cx, int cy, int cells) {
  std::vector<Pixels> out;
  // Cairo may still have drawing pending; it must reach memory before the bytes are read directly.
  cairo_surface_flush(strip);
  const bool has_alpha = cairo_image_surface_get_format(strip) == CAIRO_FORMAT_ARGB32;
  const int stride = cairo_image_surface_get_stride(strip);
  // Rows of a cell below the strip's last row are never written and stay transparent, as cairo
  // clears a new image surface.
  const int height = std::min(cy, cairo_image_surface_get_height(strip));
  const unsigned char* data = cairo_image_surface_get_data(strip);
  const unsigned char* mask_data = nullptr;
  int mask_stride = 0, mask_width = 0, mask_height = 0;
  if (mask) {
    cairo_surface_flush(mask);
    mask_data = cairo_image_surface_get_data(mask);
    mask_stride = cairo_image_surface_get_stride(mask);
    mask_width = cairo_image_surface_get_width(mask);
    mask_height = cairo_image_surface_get_height(mask);
  }
  // The key uses cairo's 0xRRGGBB order, not COLORREF's: RGB(224, 223, 227) becomes 0xE0DFE3. A
  // real key has a zero top byte, so 0xFFFFFFFF can stand for "no key".
  const uint32_t key = transparent == CLR_NONE
                           ? 0xFFFFFFFF
                           : (GetRValue(transparent) << 16) | (GetGValue(transparent) << 8) |
                                 GetBValue(transparent);
  for (int cell = 0; cell < cells; ++cell) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx, cy);
    unsigned char* target = cairo_image_surface_get_data(image);
    const int target_stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < cx; ++x) {
        // With cx 16, pixel 3 of cell 2 is strip column 35. Nothing checks this against the
        // strip's width, so the caller must pass no more cells than fit.
        const int sx = cell * cx + x;
        uint32_t argb;
        std::memcpy(&argb, data + y * stride + sx * 4, 4);
        // Without an alpha channel the top byte is undefined, so the pixel is made opaque before
        // the comparison and the copy.
        if (!has_alpha) argb |= 0xFF000000;
        // Only opaque pixels can match the key; a translucent one whose premultiplied colour
        // happens to equal it is kept.
        bool clear = key != 0xFFFFFFFF && (argb & 0xFFFFFF) == key && (argb >> 24) == 0xFF;
        // Strip pixels outside a smaller mask count as unmasked.
        if (mask_data && sx < mask_width && y < mask_height) {
          uint32_t m;
          std::memcpy(&m, mask_data + y * mask_stride + sx * 4, 4);
          clear = clear || (m & 0xFFFFFF) != 0;
        }
        // Colour goes to zero along with alpha because ARGB32 is premultiplied: leftover colour
        // would be added to whatever lies beneath.
        if (clear) argb = 0;
        std::memcpy(target + y * target_stride + x * 4, &argb, 4);
      }
    }
    cairo_surface_mark_dirty(image);
    out.push_back(Adopt(image));
  }
  return out;
}

int AddStrip(HIMAGELIST list, HBITMAP image, HBITMAP mask, COLORREF transparent) {
  BitmapShape shape;
  if (!GetBitmapShape(image, &shape)) return -1;
  Pixels strip = Adopt(tkgdi::BitmapSurface(image));
  Pixels mask_pixels = Adopt(mask ? tkgdi::BitmapSurface(mask) : nullptr);
  ImageListTable& table = Table();
  std::lock_guard lock(table.mutex);
  ImageListModel* model = Find(table, list);
  if (model == nullptr) return -1;
  // Only whole cells count: a strip 70 pixels wide with cx 16 gives 4 images and its last 6
  // columns are ignored. A strip narrower than one cell fails.
  int added = shape.width / model->cx;
  if (added == 0) return -1;
  int first = model->count;
  if (strip) {
    // Earlier images without pixels may have left the vector short; null entries fill the gap so
    // the new cells land at their own indexes.
    model->images.resize(first);
    // A list created without ILC_MASK ignores both the mask bitmap and the transparent colour.
    const bool masks = (model->flags & ILC_MASK) != 0;
    for (Pixels& cell : CutCells(strip.get(), masks ? mask_pixels.get() : nullptr,
                                 masks ? transparent : CLR_NONE, model->cx, model->cy, added)) {
      model->images.push_back(std::move(cell));
    }
  }
  // Counted even when the bitmap has no pixels, so indexes depend on its shape alone.
  model->count += added;
  return first;
}

}  // namespace

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  return AddStrip(list, image, mask, CLR_NONE);
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF transparent) {
  return AddStrip(list, image, nullptr, transparent);
}

namespace {

// The icon's pixels on an image of the list's size (cut or padded at the right and
// bottom), or null for an icon without pixels.
Pixels CellOfIcon(HICON icon, int cx, int cy) {
  Pixels pixels = Adopt(tkpictures::IconSurface(icon));
  if (!pixels) return nullptr;
  // The new surface starts transparent, so a smaller icon leaves clear space to its right and
  // below.
  Pixels cell = Adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx, cy));
  cairo_t* cr = cairo_create(cell.get());
  cairo_set_source_surface(cr, pixels.get(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(cell.get());
  return cell;
}

}  // namespace

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  if (icon == nullptr) return -1;
  int cx = 0, cy = 0;
  // Locks and releases the mutex by itself, so it has to run before the lock below. The list is
  // looked up again afterwards because another thread may destroy it in between; its size cannot
  // change.
  if (!ImageList_GetIconSize(list, &cx, &cy)) return -1;
  Pixels cell = CellOfIcon(icon, cx, cy);
  ImageListTable& table = Table();
  std::lock_guard lock(table.mutex);
  ImageListModel* model = Find(table, list);
  if (model == nullptr) return -1;
  // An index of -1 appends: in a list of 3 images the icon takes index 3 and the count becomes 4.
  if (index == -1) index = model->count++;
  if (index < 0 || index >= model->count) return -1;
  if (cell && index >= static_cast<int>(model->images.size())) model->images.resize(index + 1);
  // An icon without pixels stores null here, clearing the picture that was there; past the end of
  // the vector nothing needs storing.
  if (index < static_cast<int>(model->images.size())) model->images[index] = std::move(cell);
  return index;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  ImageListTable& table = Table();
  std::lock_guard lock(table.mutex);
  ImageListModel* model = Find(table, list);
  return model == nullptr ? 0 : model->count;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  if (cx == nullptr || cy == nullptr) return FALSE;
  ImageListTable& table = Table();
  std::lock_guard lock(table.mutex);
  ImageListModel* model = Find(table, list);
  if (model == nullptr) return FALSE;
  *cx = model->cx;
  *cy = model->cy;
  return TRUE;
}

HIMAGELIST ImageList_LoadImageA(HINSTANCE module, LPCSTR name, int cx, int grow,
                                COLORREF mask, UINT type, UINT flags) {
  if (cx <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HANDLE image = LoadImageA(module, name, type, 0, 0, flags);
  BitmapShape shape;
  if (image == nullptr || !GetBitmapShape(static_cast<HBITMAP>(image), &shape)) return nullptr;
  UINT listFlags = DepthFlag(shape.bitsPerPixel) | (mask != CLR_NONE ? ILC_MASK : 0);
  HIMAGELIST list = NewList(cx, shape.height, listFlags);
  ImageList_Add(list, static_cast<HBITMAP>(image), nullptr);
  return list;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  Pixels image;
  {
    ImageListTable& table = Table();
    std::lock_guard lock(table.mutex);
    ImageListModel* model = Find(table, list);
    if (model == nullptr || index < 0 || index >= model->count) return FALSE;
    // Sharing the surface under the lock lets the painting below run unlocked, even if the list is
    // destroyed or the image replaced meanwhile.
    if (index < static_cast<int>(model->images.size())) image = model->images[index];
  }
  // ILD_BLEND50 wins when both blend bits are set.
  const double tint = (style & ILD_BLEND50) ? 0.5 : (style & ILD_BLEND25) ? 0.25 : 0;
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  return tkgdi::DrawWithDc(dc, [&](const tkgdi::DcView& view) {
    // A valid index without pixels paints nothing, and the result is still whatever DrawWithDc
    // returns.
    if (!image) return;
    cairo_t* cr = view.cr;
    cairo_save(cr);
    cairo_set_source_surface(cr, image.get(), x, y);
    cairo_paint(cr);
    if (tint > 0) {
      // The highlight laid over the picture's own pixels only.
      cairo_set_source_rgba(cr, GetRValue(highlight) / 255.0, GetGValue(highlight) / 255.0,
                            GetBValue(highlight) / 255.0, tint);
      cairo_mask_surface(cr, image.get(), x, y);
    }
    cairo_restore(cr);
  });
}

UINT ImageListFlags(HIMAGELIST list) {
  ImageListTable& table = Table();
  std::lock_guard lock(table.mutex);
  ImageListModel* model = Find(table, list);
  return model == nullptr ? 0 : model->flags;
}
