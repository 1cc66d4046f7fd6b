// Bitmap and icon resources without pixels: an HBITMAP stands for a picture of a given
// width, height and colour depth, an HICON for a square icon of a given size, which is
// all the image lists and toolbars need to know of them for their layout. Such
// pictures draw nothing; bitmaps with pixels are made with gdi.h.
//
// Pictures are registered as resources of a module (the way a module's artwork is
// compiled into it) and loaded by module and resource id. A resource has one bitmap
// for the life of the process, handed out by every load (as LR_SHARED loads are), so a
// loaded bitmap is never freed and needs no DeleteObject. Everything here may be
// called from any thread.
#pragma once

#include "platform/win/win_types.h"

// LoadImageA image types and load flags.
constexpr UINT IMAGE_CURSOR = 2;

constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_MONOCHROME = 0x0001;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_LOADTRANSPARENT = 0x0020;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_LOADMAP3DCOLORS = 0x1000;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr UINT LR_SHARED = 0x8000;

// What a bitmap is: its size in pixels and bits per pixel (1, 4, 8, 16, 24 or 32).
struct BitmapShape {
  int width;
  int height;
  int bitsPerPixel;
};

// Makes bitmap resource `id` of `module` a picture of the given shape, replacing an
// earlier registration of the same id (the handle already handed out keeps its old
// shape). FALSE with ERROR_INVALID_PARAMETER for a non-positive size, an unknown
// depth or an id above 0xFFFF.
BOOL RegisterBitmapResource(HINSTANCE module, int id, int width, int height, int bitsPerPixel);

// Makes icon resource `id` of `module` an icon of `size` by `size` pixels, replacing an
// earlier registration of the same id, as RegisterBitmapResource does for bitmaps.
// FALSE with ERROR_INVALID_PARAMETER for a non-positive size or an id above 0xFFFF.
BOOL RegisterIconResource(HINSTANCE module, int id, int size);

// The bitmap (IMAGE_BITMAP) or icon (IMAGE_ICON) of resource `name`
// (MAKEINTRESOURCEA(id)) of `module`. Only integer resource names are known; cx and cy
// must be 0, or for an icon its own size (pictures are not stretched); flags other than
// LR_LOADFROMFILE are accepted and change nothing. NULL with
// ERROR_RESOURCE_NAME_NOT_FOUND (1814) for an unregistered or string name,
// ERROR_RESOURCE_TYPE_NOT_FOUND (1813) for another image type, ERROR_INVALID_PARAMETER
// for LR_LOADFROMFILE or another size.
HANDLE LoadImageA(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags);
// LoadImageA(module, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR).
HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name);

// The shape of a loaded bitmap or of a bitmap with pixels (gdi.h: 32 bits per pixel);
// false (and *shape untouched) for any other handle.
bool GetBitmapShape(HBITMAP bitmap, BitmapShape* shape);
