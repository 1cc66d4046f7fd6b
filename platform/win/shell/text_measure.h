// Text measure without real fonts. A text's width is the sum of its characters' widths,
// taken from a fixed table that depends only on the character and the font's height
// (|lfHeight|, 11 when 0), so widths add up: the parts of a text measure as much as the
// whole, in any order. With h the height:
//   narrow " .,:;'!|`ijlI"     ceil(h / 4)
//   wide   "mwMW@"             ceil(3h / 4)
//   other printable ASCII, and each non-ASCII character (a UTF-8 sequence)
//                              ceil(h / 2)
//   control characters         0
// A line is h + max(1, h / 5) high (ascent h, descent max(1, h / 5)). Weight, width,
// face and the other font fields do not change the measure.
#pragma once

#include <string_view>

#include "platform/win/shell/gdi.h"
#include "platform/win/win_types.h"

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  CHAR tmFirstChar;
  CHAR tmLastChar;
  CHAR tmDefaultChar;
  CHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

// DrawTextA formats. Only DT_CALCRECT, DT_SINGLELINE and DT_NOPREFIX change what is
// measured; the alignment flags are accepted.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

// The size of the first `count` bytes of `text` in the font selected into `dc`: their
// width, and the line height. FALSE with ERROR_INVALID_HANDLE for a bad `dc`,
// ERROR_INVALID_PARAMETER for a negative count or a null text or size.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
// Draws nothing; returns the text's height (0 on failure). `count` -1 means up to the
// NUL. Lines end at "\n" (a "\r" before it is dropped) unless DT_SINGLELINE; "&" marks
// the next character as a mnemonic and "&&" is one "&" unless DT_NOPREFIX. DT_CALCRECT
// sets rect->right and rect->bottom to fit the widest line and all lines.
int DrawTextA(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);

// The size of `text` on one line in `font` (DEFAULT_GUI_FONT when null or not a font),
// as GetTextExtentPoint32A gives it; for controls that lay out their own text.
SIZE MeasureText(HFONT font, std::string_view text);
