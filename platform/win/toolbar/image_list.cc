#include "platform/win/toolbar/image_list.h"

#include <map>
#include <mutex>

#include "platform/win/toolbar/bitmap.h"
#include "platform/win/window.h"

namespace {

struct ImageListModel {
  int cx;
  int cy;
  UINT flags;
  int count;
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

HIMAGELIST NewList(int cx, int cy, UINT flags) {
  ImageListTable& table = Table();
  std::lock_guard lock(table.mutex);
  uintptr_t handle = table.nextHandle++;
  table.lists[handle] = ImageListModel{cx, cy, flags, 0};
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

BOOL ImageList_Destroy(HIMAGELIST list) {
  ImageListTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.lists.erase(reinterpret_cast<uintptr_t>(list)) == 1 ? TRUE : FALSE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  BitmapShape shape;
  if (!GetBitmapShape(image, &shape)) return -1;
  ImageListTable& table = Table();
  std::lock_guard lock(table.mutex);
  ImageListModel* model = Find(table, list);
  if (model == nullptr) return -1;
  int added = shape.width / model->cx;
  if (added == 0) return -1;
  int first = model->count;
  model->count += added;
  return first;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF transparent) {
  return ImageList_Add(list, image, nullptr);
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  if (icon == nullptr) return -1;
  ImageListTable& table = Table();
  std::lock_guard lock(table.mutex);
  ImageListModel* model = Find(table, list);
  if (model == nullptr) return -1;
  if (index == -1) return model->count++;
  return index >= 0 && index < model->count ? index : -1;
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

UINT ImageListFlags(HIMAGELIST list) {
  ImageListTable& table = Table();
  std::lock_guard lock(table.mutex);
  ImageListModel* model = Find(table, list);
  return model == nullptr ? 0 : model->flags;
}
