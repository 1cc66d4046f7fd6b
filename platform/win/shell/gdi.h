// GDI objects for measuring text: device contexts, fonts and brushes. Nothing is drawn;
// a device context only remembers the font and brush selected into it. Handles are
// entries of a process-wide table, never reused, so a deleted one is detected (calls
// fail with ERROR_INVALID_HANDLE). Stock objects live for the whole process and are
// never deleted. All functions may be called from any thread.
#pragma once

#include <cstddef>

#include "platform/win/win_types.h"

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
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int DEFAULT_GUI_FONT = 17;

// GetCurrentObject.
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_FONT = 6;

// A device context of a window (NULL: the screen); NULL with ERROR_INVALID_WINDOW_HANDLE
// for a window that does not exist. It starts with DEFAULT_GUI_FONT and WHITE_BRUSH.
HDC GetDC(HWND window);
// 1 when `dc` came from GetDC for `window` and is now released, else 0.
int ReleaseDC(HWND window, HDC dc);
// A memory device context; `dc` may be NULL.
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
// A stock brush of the system colour (system_info.h); NULL for an unknown index.
HBRUSH GetSysColorBrush(int index);

// Selects a font or brush into `dc` and returns the one it replaces; NULL on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// The font or brush selected into `dc`, or NULL.
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// Deletes a font or brush; TRUE and nothing happens for a stock object. A device
// context that still has the font selected measures with DEFAULT_GUI_FONT afterwards.
BOOL DeleteObject(HGDIOBJ object);
// For a font: copies its LOGFONTA to `buffer` (at most `size` bytes) and returns the
// bytes copied, or sizeof(LOGFONTA) when `buffer` is null. 0 for anything else.
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
