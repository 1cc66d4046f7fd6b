// Image lists: numbered pictures of one size, taken from bitmap strips and icons, shared
// by toolbars and tree views. An image keeps the pixels of the bitmap or icon it came
// from (gdi.h, bitmap.h);
// one from a bitmap or icon resource without pixels (bitmap.h) has none and draws
// nothing, while the list still counts it.
//
// An HIMAGELIST is an entry of a process-wide table: a destroyed or made-up handle is
// detected and the call fails (FALSE, -1 or NULL) without touching anything. All
// functions may be called from any thread.
#pragma once

#include "platform/win/win_types.h"

struct IMAGELIST__;
using HIMAGELIST = IMAGELIST__*;

// ImageList_Create flags: a mask, and the colour depth in the low byte.
constexpr UINT ILC_MASK = 0x00000001;
constexpr UINT ILC_COLOR = 0x00000000;
constexpr UINT ILC_COLORDDB = 0x000000FE;
constexpr UINT ILC_COLOR4 = 0x00000004;
constexpr UINT ILC_COLOR8 = 0x00000008;
constexpr UINT ILC_COLOR16 = 0x00000010;
constexpr UINT ILC_COLOR24 = 0x00000018;
constexpr UINT ILC_COLOR32 = 0x00000020;
constexpr UINT ILC_PALETTE = 0x00000800;
constexpr UINT ILC_MIRROR = 0x00002000;

// Colours that mean "no transparent colour" and "the default one".
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// A new, empty list of cx by cy images. `initial` and `grow` only size the storage on
// the original platform and are accepted as they are. NULL with
// ERROR_INVALID_PARAMETER when cx or cy is not positive or initial/grow is negative.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);

// Frees the list. FALSE for a handle that is not a live list (NULL included).
BOOL ImageList_Destroy(HIMAGELIST list);

// Adds the images of a bitmap strip: one image per whole cell of the list's width
// (a 256 by 16 strip gives a 16 by 16 list sixteen images). The pixels keep their
// alpha (a bitmap from CreateCompatibleBitmap is opaque). The mask bitmap may be NULL;
// with one, in a list made with ILC_MASK, the pixels where the mask is not black become
// transparent. Returns the index of the first image added, or -1 when the list or the
// bitmap is not valid or the strip is narrower than one cell.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// As ImageList_Add; the pixels of colour `transparent` become transparent.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF transparent);
// Adds one image made from an icon (index -1) or replaces image `index`: the icon's
// pixels with their alpha at the image's top-left corner, cut to its size. Returns the
// image's index, -1 for an invalid list, a NULL icon or an index out of range.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) {
  return ImageList_ReplaceIcon(list, -1, icon);
}

// The number of images; 0 for an invalid list.
int ImageList_GetImageCount(HIMAGELIST list);
// The size of one image. FALSE for an invalid list or a null out pointer.
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);

// A list made from bitmap resource `name` of `module` (see bitmap.h): cells `cx`
// wide and as high as the bitmap, as many images as whole cells fit, a mask when
// `mask` is not CLR_NONE, the bitmap's colour depth. Only IMAGE_BITMAP is known.
// NULL when the resource cannot be loaded or cx is not positive.
HIMAGELIST ImageList_LoadImageA(HINSTANCE module, LPCSTR name, int cx, int grow,
                                COLORREF mask, UINT type, UINT flags);

// ImageList_Draw styles.
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_BLEND25 = 0x0002;
constexpr UINT ILD_FOCUS = ILD_BLEND25;
constexpr UINT ILD_BLEND50 = 0x0004;
constexpr UINT ILD_SELECTED = ILD_BLEND50;

// Draws image `index` at (x, y) of `dc`, blended over what is there by its alpha.
// ILD_BLEND25 and ILD_BLEND50 tint it a quarter or a half with the highlight colour
// (a selected item's picture). FALSE for an invalid list, index or DC; TRUE without
// drawing for an image without pixels.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);

// The flags the list was created with; 0 for an invalid list. Not part of the
// original platform's interface: tests and the automation use it to see which kind of
// list a caller made.
UINT ImageListFlags(HIMAGELIST list);
