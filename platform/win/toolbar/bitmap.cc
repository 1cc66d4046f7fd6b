#include "platform/win/toolbar/bitmap.h"

#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include "platform/win/shell/gdi.h"
#include "platform/win/window.h"

namespace {

// Handles count up from here, so that a handle never looks like a small integer or a
// pointer of this process and a made-up one is not found.
constexpr uintptr_t kFirstHandle = 0xB1700000;

struct BitmapTable {
  std::mutex mutex;
  uintptr_t nextHandle = kFirstHandle;
  std::map<uintptr_t, BitmapShape> shapes;                    // by handle
  std::map<std::pair<HINSTANCE, int>, uintptr_t> resources;  // (module, id) -> handle
  std::map<std::pair<HINSTANCE, int>, std::pair<uintptr_t, int>> icons;  // -> handle, size
};

BitmapTable& Table() {
  static BitmapTable* table = new BitmapTable;  // never destroyed: used at exit by others
  return *table;
}

bool KnownDepth(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

BOOL RegisterBitmapResource(HINSTANCE module, int id, int width, int height, int bitsPerPixel) {
  if (width <= 0 || height <= 0 || !KnownDepth(bitsPerPixel) || id < 0 || id > 0xFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BitmapTable& table = Table();
  std::lock_guard lock(table.mutex);
  uintptr_t handle = table.nextHandle++;
  table.shapes[handle] = BitmapShape{width, height, bitsPerPixel};
  table.resources[{module, id}] = handle;
  return TRUE;
}

BOOL RegisterIconResource(HINSTANCE module, int id, int size) {
  if (size <= 0 || id < 0 || id > 0xFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BitmapTable& table = Table();
  std::lock_guard lock(table.mutex);
  table.icons[{module, id}] = {table.nextHandle++, size};
  return TRUE;
}

HANDLE LoadImageA(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (type != IMAGE_BITMAP && type != IMAGE_ICON) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  if ((flags & LR_LOADFROMFILE) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (name == nullptr || !IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
  BitmapTable& table = Table();
  std::lock_guard lock(table.mutex);
  uintptr_t handle = 0;
  int size = 0;  // what cx and cy may be besides 0
  if (type == IMAGE_BITMAP) {
    auto found = table.resources.find({module, id});
    if (found != table.resources.end()) handle = found->second;
  } else {
    auto found = table.icons.find({module, id});
    if (found != table.icons.end()) std::tie(handle, size) = found->second;
  }
  if (handle == 0) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  if ((cx != 0 && cx != size) || (cy != 0 && cy != size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return reinterpret_cast<HANDLE>(handle);
}

HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name) {
  return static_cast<HBITMAP>(LoadImageA(module, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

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
  if (GetObjectA(bitmap, sizeof(pixels), &pixels) != sizeof(pixels)) return false;
  if (shape != nullptr) *shape = BitmapShape{pixels.bmWidth, pixels.bmHeight, pixels.bmBitsPixel};
  return true;
}
