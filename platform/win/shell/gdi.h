// GDI objects and drawing: device contexts, fonts, brushes, pens and bitmaps, drawn
// with cairo. A device context draws into one of:
// - the bitmap selected into it (memory DCs from CreateCompatibleDC; a new one holds a
//   1 by 1 stock bitmap);
// - the picture of its window while one is being made (window_picture.h): a DC from
//   GetDC or BeginPaint then draws there at the window's place, clipped to the window
//   and its parents;
// - nowhere: a window DC at any other time only measures (there is no screen).
// Coordinates are pixels from the top-left corner of the window or bitmap; rectangles
// exclude their right and bottom edges; shapes and lines are drawn without
// anti-aliasing, text with it. Pixels are 0xAARRGGBB, premultiplied by alpha.
//
// Handles are entries of a process-wide table, never reused, so a deleted one is
// detected (calls fail with ERROR_INVALID_HANDLE). Stock objects live for the whole
// process and are never deleted. All functions may be called from any thread; one
// device context is used by one thread at a time.
#pragma once

#include <cstddef>

#include "platform/win/win_types.h"

struct HPEN__;
using HPEN = HPEN__*;

constexpr size_t LF_FACESIZE = 32;

struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;

// GetStockObject.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int DEFAULT_GUI_FONT = 17;

// GetCurrentObject.
constexpr UINT OBJ_PEN = 1;
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_FONT = 6;
constexpr UINT OBJ_BITMAP = 7;

// Pen styles. Dashed and dotted pens are drawn 1 pixel wide.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// BitBlt raster operations (the ones known here).
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

// A device context of a window's client area (NULL: the screen); NULL with
// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist. Every DC starts with
// DEFAULT_GUI_FONT, WHITE_BRUSH, BLACK_PEN, black text on an OPAQUE white background
// and the current position at (0, 0).
HDC GetDC(HWND window);
// 1 when `dc` came from GetDC for `window` and is now released, else 0.
int ReleaseDC(HWND window, HDC dc);
// A memory device context, holding a 1 by 1 stock bitmap until another is selected;
// `dc` may be NULL.
HDC CreateCompatibleDC(HDC dc);
// Deletes a device context from CreateCompatibleDC (not one from GetDC).
BOOL DeleteDC(HDC dc);

// A font as described; NULL with ERROR_INVALID_PARAMETER for a null description.
HFONT CreateFontIndirectA(const LOGFONTA* font);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strike_out, DWORD char_set,
                  DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, LPCSTR face);
// The stock object, or NULL for an index not listed above.
HGDIOBJ GetStockObject(int index);
HBRUSH CreateSolidBrush(COLORREF color);
// A pen of the style (PS_*; NULL with ERROR_INVALID_PARAMETER for another), width in
// pixels (0 counts as 1) and colour.
HPEN CreatePen(int style, int width, COLORREF color);

// A bitmap of `width` by `height` opaque black pixels; NULL with ERROR_INVALID_PARAMETER
// for a size outside 1..16384, ERROR_NOT_ENOUGH_MEMORY when it cannot be allocated.
// `dc` may be NULL.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A 32-bit bitmap with alpha whose pixels the caller writes through *bits (rows top
// down, biWidth * 4 bytes each, all transparent at first). Only top-down (negative
// biHeight), uncompressed (BI_RGB), 32-bit DIB_RGB_COLORS sections are made here:
// NULL with ERROR_INVALID_PARAMETER for anything else or a null `info`; `section`
// must be NULL. The pixels live as long as the bitmap.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                         HANDLE section, DWORD offset);
// A stock brush of the system colour (system_info.h); NULL for an unknown index.
HBRUSH GetSysColorBrush(int index);

// Selects a font, brush, pen or bitmap into `dc` and returns the one it replaces; NULL
// on failure (ERROR_INVALID_HANDLE; a bitmap goes only into a memory DC).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// The font, brush, pen or bitmap (OBJ_*) selected into `dc`, or NULL.
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// Deletes a font, brush, pen or bitmap; TRUE and nothing happens for a stock object.
// A device context that still has the font selected measures with DEFAULT_GUI_FONT
// afterwards, one that has the bitmap selected goes on drawing into its pixels.
BOOL DeleteObject(HGDIOBJ object);
// For a font: copies its LOGFONTA; for a bitmap, its BITMAP (bmBits: the pixels of a
// DIB section, else NULL). At most `size` bytes are copied; returns the bytes copied,
// or the structure's size when `buffer` is null. 0 for anything else.
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);

// ---- Rectangles ----
// Each returns FALSE for a null rect.
BOOL OffsetRect(RECT* rect, int dx, int dy);
// Moves the left and right sides out by dx, the top and bottom by dy (in when negative).
BOOL InflateRect(RECT* rect, int dx, int dy);

// ---- Drawing ----
// Each returns FALSE (0) with ERROR_INVALID_HANDLE for a bad `dc`, ERROR_INVALID_PARAMETER
// for a null rectangle. A DC that draws nowhere succeeds without drawing.

// `brush` may be a brush or a system colour as (HBRUSH)(COLOR_* + 1).
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A one-pixel border just inside `rect`.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// Fills with the selected brush and outlines, just inside, with the selected pen.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// Moves the current position; *previous (optional) receives the old one.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
// A line with the selected pen from the current position up to, not including,
// (x, y), which becomes the current position.
BOOL LineTo(HDC dc, int x, int y);
// Each returns the previous value; CLR_INVALID (or 0 for the mode) for a bad `dc`.
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
COLORREF GetTextColor(HDC dc);
COLORREF GetBkColor(HDC dc);
int GetBkMode(HDC dc);
// Copies a cx by cy block from `source` at (sx, sy) to (x, y) (SRCCOPY: pixels and
// their alpha), or fills it (PATCOPY: the selected brush; BLACKNESS, WHITENESS);
// `source` may be NULL for the fills. ERROR_INVALID_PARAMETER for another operation.
BOOL BitBlt(HDC dc, int x, int y, int cx, int cy, HDC source, int sx, int sy, DWORD rop);
// The colour at (x, y) (alpha dropped, unpremultiplied); CLR_INVALID outside the
// bitmap or clip, or for a DC that draws nowhere.
COLORREF GetPixel(HDC dc, int x, int y);
