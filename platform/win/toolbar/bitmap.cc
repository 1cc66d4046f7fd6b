/*
 * Keeps the bitmaps and icons that stand in for a module's resources and hands out handles to
 * them. Registration calls fill one locked table, either with a bare size or with pixels drawn
 * from SVG. LoadImageA then turns a module and id into a handle, and the drawing and query
 * functions look that handle up again. A resource must therefore be registered before it is
 * loaded; the system icons register themselves when LoadIconA is first asked for a null module.
 */
#include "platform/win/toolbar/bitmap.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/win/shell/gdi.h"
#include "platform/win/shell/gdi_surfaces.h"
#include "platform/win/toolbar/picture_pixels.h"
#include "platform/win/window.h"
#include "system_icon_sources.h"  // generated from art/ by cmake/embed_svg.cmake

namespace {

// Handles count up from here, so that a handle never looks like a small integer or a
// pointer of this process and a made-up one is not found.
constexpr uintptr_t kFirstHandle = 0xB1700000;

using Pixels = std::shared_ptr<cairo_surface_t>;
using ResourceKey = std::pair<HINSTANCE, int>;  // (module, id)

// What a resource was drawn from, to know a registration of the same drawing again.
struct Drawing {
  std::string svg;
  int width;
  int height;
  int bitsPerPixel;
  COLORREF transparent;
  // Compares every field, so a change of size, depth or key colour alone also causes a new
  // drawing.
  bool operator==(const Drawing&) const = default;
};

struct Icon {
  int size;
  Pixels pixels;  // null for an icon without pixels
};

// Resources lead to handles and handles to shapes or icons. The mutex guards all the maps and
// nextHandle, and an entry must be in place in all its maps before the lock is released.
struct BitmapTable {
  std::mutex mutex;
  uintptr_t nextHandle = kFirstHandle;
  std::map<uintptr_t, BitmapShape> shapes;     // by handle, bitmaps with pixels included
  std::map<ResourceKey, uintptr_t> resources;  // bitmap resources
  std::map<ResourceKey, Drawing> bitmapDrawings;
  std::map<uintptr_t, Icon> icons;             // by handle
  std::map<ResourceKey, uintptr_t> iconResources;
  std::map<ResourceKey, Drawing> iconDrawings;
};

BitmapTable& Table() {
  static BitmapTable* table = new BitmapTable;  // never destroyed: used at exit by others
  return *table;
}

// The bits per pixel accepted for a bitmap registered by shape alone; the SVG variant takes only
// 8, 24 and 32.
bool KnownDepth(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// An id must fit in 16 bits, because LoadImageA receives it in place of a name pointer and
// IS_INTRESOURCE accepts only such values.
bool ValidId(int id) { return id >= 0 && id <= 0xFFFF; }

// Returns FALSE so that a caller can set the error and leave in one statement.
BOOL Invalid() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// The pixels of `drawing` for resource `key`, whose drawings `drawings` are: null with
// *same true when the resource is drawn from it already, null with ERROR_INVALID_DATA
// when it cannot be drawn.
Pixels DrawUnlessSame(const std::map<ResourceKey, Drawing>& drawings, const ResourceKey& key, const Drawing& drawing,
                      bool* same) {
  {
    // Held for the comparison only. Drawing runs without the lock, so other threads can use the
    // table meanwhile.
    std::lock_guard lock(Table().mutex);
    auto found = drawings.find(key);
    *same = found != drawings.end() && found->second == drawing;
  }
  if (*same) return nullptr;
  // The shared pointer owns the surface and destroys it with its last holder.
  Pixels image(tkpictures::DrawSvg(drawing.svg, drawing.width, drawing.height), cairo_surface_destroy);
  if (!image) SetLastError(ERROR_INVALID_DATA);
  return image;
}

}  // namespace

// Records a shape without pixels. Registering the same id again makes a new handle; the shape of
// the old one stays known to whoever loaded it.
BOOL RegisterBitmapResource(HINSTANCE module, int id, int width, int height, int bitsPerPixel) {
  if (width <= 0 || height <= 0 || !KnownDepth(bitsPerPixel) || !ValidId(id)) return Invalid();
  BitmapTable& table = Table();
  std::lock_guard lock(table.mutex);
  uintptr_t handle = table.nextHandle++;
  table.shapes[handle] = BitmapShape{width, height, bitsPerPixel};
  table.resources[{module, id}] = handle;
  // Forgets the earlier SVG. Otherwise registering that same drawing again would count as already
  // done and leave this bare shape in place.
  table.bitmapDrawings.erase({module, id});
  return TRUE;
}

BOOL RegisterBitmapResourceSvg(HINSTANCE module, int id, std::string_view svg, int width, int height,
                               int bitsPerPixel, COLORREF transparent) {
  if (width <= 0 || height <= 0 || !ValidId(id) || (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)) {
    return Invalid();
  }
  // The key colour matters only at 8 bits. At other depths it is stored as CLR_INVALID, so that
  // calls differing only in an unused colour still count as the same drawing.
  const Drawing drawing{std::string(svg), width, height, bitsPerPixel, bitsPerPixel == 8 ? transparent : CLR_INVALID};
  const ResourceKey key{module, id};
  BitmapTable& table = Table();
  bool same = false;
  Pixels image = DrawUnlessSame(table.bitmapDrawings, key, drawing, &same);
  // No image means either that this drawing is already registered, which is success and keeps the
  // handle, or that it could not be drawn.
  if (!image) return same ? TRUE : FALSE;
  // 24 bits leave no room for alpha, so transparent parts are laid over white.
  if (bitsPerPixel == 24) tkpictures::LayOver(image.get(), RGB(255, 255, 255));
  if (bitsPerPixel == 8) tkpictures::ReduceToKeyedColors(image.get(), transparent);
  // Passes on a reference of its own; the one held by image is released when this function
  // returns.
  HBITMAP bitmap = tkgdi::BitmapOfSurface(cairo_surface_reference(image.get()));
  if (bitmap == nullptr) return FALSE;
  std::lock_guard lock(table.mutex);
  // Here the key is the GDI handle itself, not a number from nextHandle, so GDI calls can use the
  // loaded bitmap.
  const uintptr_t handle = reinterpret_cast<uintptr_t>(bitmap);
  table.shapes[handle] = BitmapShape{width, height, bitsPerPixel};
  table.resources[key] = handle;
  table.bitmapDrawings[key] = drawing;
  return TRUE;
}

BOOL RegisterIconResource(HINSTANCE module, int id, int size) {
  if (size <= 0 || !ValidId(id)) return Invalid();
  BitmapTable& table = Table();
  std::lock_guard lock(table.mutex);
  const uintptr_t handle = table.nextHandle++;
  // An icon without pixels can be loaded and measured, and drawing it succeeds without painting.
  table.icons[handle] = Icon{size, nullptr};
  table.iconResources[{module, id}] = handle;
  table.iconDrawings.erase({module, id});
  return TRUE;
}

BOOL RegisterIconResourceSvg(HINSTANCE module, int id, std::string_view svg, int size) {
  if (size <= 0 || !ValidId(id)) return Invalid();
  // Icons are square and have one depth, so depth and key colour are constants and only the SVG
  // and size decide sameness.
  const Drawing drawing{std::string(svg), size, size, 32, CLR_INVALID};
  const ResourceKey key{module, id};
  BitmapTable& table = Table();
  bool same = false;
  Pixels image = DrawUnlessSame(table.iconDrawings, key, drawing, &same);
  if (!image) return same ? TRUE : FALSE;
  std::lock_guard lock(table.mutex);
  // A changed drawing gets a new handle. The old icon stays in the table, so a handle loaded
  // earlier goes on drawing its old pixels.
  const uintptr_t handle = table.nextHandle++;
  table.icons[handle] = Icon{size, std::move(image)};
  table.iconResources[key] = handle;
  table.iconDrawings[key] = drawing;
  return TRUE;
}

// Finds what was registered and does not load, scale or copy: repeated loads of an unchanged
// resource give the same handle.
HANDLE LoadImageA(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (type != IMAGE_BITMAP && type != IMAGE_ICON) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  if ((flags & LR_LOADFROMFILE) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Resources are known by number only, so a real string name is reported as not found.
  if (name == nullptr || !IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const ResourceKey key{module, static_cast<int>(reinterpret_cast<uintptr_t>(name))};
  BitmapTable& table = Table();
  std::lock_guard lock(table.mutex);
  uintptr_t handle = 0;
  // Stays 0 for bitmaps, so for them any requested size other than 0 is refused.
  int size = 0;  // what cx and cy may be besides 0
  if (type == IMAGE_BITMAP) {
    auto found = table.resources.find(key);
    if (found != table.resources.end()) handle = found->second;
  } else {
    auto found = table.iconResources.find(key);
    if (found != table.iconResources.end()) {
      handle = found->second;
      size = table.icons.at(handle).size;
    }
  }
  if (handle == 0) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // For an icon of 32, cx and cy may each be 0 or 32; 16 fails, as nothing is scaled.
  if ((cx != 0 && cx != size) || (cy != 0 && cy != size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return reinterpret_cast<HANDLE>(handle);
}

HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name) {
  return static_cast<HBITMAP>(LoadImageA(module, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

namespace {

// The window system's icons, registered under the NULL module on first use.
void RegisterSystemIcons() {
  // Also makes threads that arrive during the first registration wait until all the icons are
  // there.
  static std::once_flag once;
  std::call_once(once, [] {
    const std::pair<LPCSTR, const tkpictures::SvgSource*> icons[] = {
        {IDI_HAND, &kSystemErrorSvg},
        {IDI_QUESTION, &kSystemQuestionSvg},
        {IDI_EXCLAMATION, &kSystemWarningSvg},
        {IDI_ASTERISK, &kSystemInformationSvg},
    };
    // Each icon goes in at its source's own width, which becomes the only nonzero size that
    // LoadImageA accepts for it.
    for (const auto& [name, source] : icons) {
      RegisterIconResourceSvg(nullptr, static_cast<int>(reinterpret_cast<uintptr_t>(name)), source->svg,
                              source->width);
    }
  });
}

}  // namespace

HICON LoadIconA(HINSTANCE module, LPCSTR name) {
  if (module == nullptr) RegisterSystemIcons();
  return static_cast<HICON>(LoadImageA(module, name, IMAGE_ICON, 0, 0, LR_SHARED));
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT /*step*/, HBRUSH /*flicker*/,
                UINT /*flags*/) {
  // Copied out under the lock. The reference keeps the surface alive while it is painted after the
  // lock is released.
  Pixels pixels;
  {
    BitmapTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto found = table.icons.find(reinterpret_cast<uintptr_t>(icon));
    if (found == table.icons.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    const int size = found->second.size;
    // 0 stands for the icon's own size; any other size is refused, as in LoadImageA.
    if ((cx != 0 && cx != size) || (cy != 0 && cy != size)) return Invalid();
    pixels = found->second.pixels;
  }
  return tkgdi::DrawWithDc(dc, [&](const tkgdi::DcView& view) {
    if (!pixels) return;
    // Saving and restoring keeps the icon from remaining the source of the DC's later cairo
    // drawing.
    cairo_save(view.cr);
    cairo_set_source_surface(view.cr, pixels.get(), x, y);
    cairo_paint(view.cr);
    cairo_restore(view.cr);
  });
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

// Returns false for an unknown handle and leaves size untouched; size may be null to ask only
// whether the icon exists.
bool GetIconSize(HICON icon, int* size) {
  BitmapTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto found = table.icons.find(reinterpret_cast<uintptr_t>(icon));
  if (found == table.icons.end()) return false;
  if (size != nullptr) *size = found->second.size;
  return true;
}

// Registered bitmaps answer from the table, with the depth they were registered with. Other
// handles are put to GetObjectA after the table lock is released.
bool GetBitmapShape(HBITMAP bitmap, BitmapShape* shape) {
  {
    BitmapTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto found = table.shapes.find(reinterpret_cast<uintptr_t>(bitmap));
    if (found != table.shapes.end()) {
      if (shape != nullptr) *shape = found->second;
      return true;
    }
  }
  BITMAP pixels;
  // Anything but a full BITMAP means the handle is no bitmap, and shape is left untouched.
  if (GetObjectA(bitmap, sizeof(pixels), &pixels) != sizeof(pixels)) return false;
  if (shape != nullptr) *shape = BitmapShape{pixels.bmWidth, pixels.bmHeight, pixels.bmBitsPixel};
  return true;
}

namespace tkpictures {

cairo_surface_t* IconSurface(HICON icon) {
  BitmapTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto found = table.icons.find(reinterpret_cast<uintptr_t>(icon));
  if (found == table.icons.end() || !found->second.pixels) return nullptr;
  // Adds a reference for the caller, who must release it with cairo_surface_destroy. Null means an
  // unknown icon or one without pixels.
  return cairo_surface_reference(found->second.pixels.get());
}

}  // namespace tkpictures
