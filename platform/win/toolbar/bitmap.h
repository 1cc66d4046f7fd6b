// Bitmap and icon resources: an HBITMAP stands for a picture of a given width, height
// and colour depth, an HICON for a square icon of a given size, which is all the image
// lists and toolbars need to know of them for their layout. A resource registered from
// an SVG drawing has pixels, drawn once when it is registered (librsvg); one
// registered by its shape alone draws nothing.
//
// Pictures are registered as resources of a module (the way a module's artwork is
// compiled into it) and loaded by module and resource id. A resource has one bitmap
// for the life of the process, handed out by every load (as LR_SHARED loads are), so a
// loaded bitmap is never freed and needs no DeleteObject. Everything here may be
// called from any thread.
#pragma once

#include <string_view>

#include "platform/win/win_types.h"

constexpr DWORD ERROR_INVALID_DATA = 13;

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

// Makes bitmap resource `id` of `module` the picture that SVG text `svg` draws on
// `width` by `height` pixels, its document fitted to them. A 32-bit picture keeps the
// drawing's alpha; a 24-bit one is laid over white, opaque; in an 8-bit one a pixel
// the drawing covers less than half becomes `transparent` and every other pixel takes
// its colour over that one, opaque (`transparent` counts only for 8 bits). The bitmap
// has these pixels (gdi.h: GetObjectA, BitmapSurface) and the shape registered here.
// Registering the same drawing with the same size, depth and colour again keeps the
// resource as it is; anything else replaces it as RegisterBitmapResource does. FALSE
// with ERROR_INVALID_PARAMETER as RegisterBitmapResource or for a depth other than 8,
// 24 and 32, ERROR_INVALID_DATA when `svg` is not an SVG document that can be drawn.
BOOL RegisterBitmapResourceSvg(HINSTANCE module, int id, std::string_view svg, int width, int height,
                               int bitsPerPixel, COLORREF transparent);
// Makes icon resource `id` of `module` the `size` by `size` icon that SVG text `svg`
// draws, with its alpha; the same drawing again keeps it, as above. FALSE with
// ERROR_INVALID_PARAMETER as RegisterIconResource, ERROR_INVALID_DATA as above.
BOOL RegisterIconResourceSvg(HINSTANCE module, int id, std::string_view svg, int size);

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

// The window system's own 32x32 icons, loaded with LoadIconA(NULL, IDI_...): the
// signs of the message boxes.
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IDI_ERROR IDI_HAND
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_INFORMATION IDI_ASTERISK

// With `module` NULL, the window system's icon `name` (IDI_*); otherwise the icon
// resource `name` of `module` at its own size. NULL with the last error of LoadImageA
// when there is none.
HICON LoadIconA(HINSTANCE module, LPCSTR name);

// DrawIconEx flags.
constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;

// Draws `icon` with its top-left corner at (x, y) of `dc`, blended over what is there
// by its alpha. Icons are drawn at their own size: cx and cy must be 0 or that size;
// `step` and `flicker` are not used, every DI_* flag draws the whole icon. FALSE with
// ERROR_INVALID_HANDLE for a bad `dc` or an icon that is not loaded,
// ERROR_INVALID_PARAMETER for another size; TRUE without drawing for an icon without
// pixels or a DC that draws nowhere.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker, UINT flags);
// DrawIconEx(dc, x, y, icon, 0, 0, 0, NULL, DI_NORMAL).
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// The size of a loaded icon; false (and *size untouched) for any other handle.
bool GetIconSize(HICON icon, int* size);

// The shape of a loaded bitmap or of a bitmap with pixels (gdi.h: 32 bits per pixel);
// false (and *shape untouched) for any other handle.
bool GetBitmapShape(HBITMAP bitmap, BitmapShape* shape);
