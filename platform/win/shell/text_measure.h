// Text: measured and drawn in the font selected into a device context.
//
// Two measures. By default text is laid out with pango in the system's fonts (DejaVu
// Sans for the GUI's faces, DejaVu Sans Mono and DejaVu Serif for monospaced and
// serif ones; a negative lfHeight is the characters' height in pixels, a positive one
// the cell's), and what is measured is what is drawn. Tests that need widths known in
// advance choose the fixed measure, by UseFixedTextMeasure(true) or with
// TAVISKO_TEXT_MEASURE=fixed in the environment (read once, at the first measure;
// every test program of the build runs with it). Text is always drawn with pango, so
// under the fixed measure drawn text may be wider or narrower than measured.
//
// The fixed measure: a text's width is the sum of its characters' widths, taken from
// a fixed table that depends only on the character and the font's height (|lfHeight|,
// 11 when 0), so widths add up: the parts of a text measure as much as the whole, in
// any order. With h the height:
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

// DrawTextA formats. DT_CALCRECT, DT_SINGLELINE and DT_NOPREFIX change what is
// measured; the alignment flags where it is drawn.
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
// Draws `text` in `rect` and returns its height (0 on failure). `count` -1 means up
// to the NUL. Lines end at "\n" (a "\r" before it is dropped) unless DT_SINGLELINE;
// "&" marks the next character as a mnemonic, drawn underlined, and "&&" is one "&"
// unless DT_NOPREFIX. Each line is placed left, centred (DT_CENTER) or right
// (DT_RIGHT) in the rectangle; the block of lines at its top, middle (DT_VCENTER) or
// bottom (DT_BOTTOM). Nothing is drawn outside `rect` unless DT_NOCLIP. Text is drawn
// in the text colour, on the background colour when the background mode is OPAQUE.
// DT_CALCRECT draws nothing and sets rect->right and rect->bottom to fit the widest
// line and all lines.
int DrawTextA(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);
// Draws the first `count` bytes of `text` with the top-left corner of its line at
// (x, y), as DrawTextA draws one line with DT_NOPREFIX | DT_NOCLIP. FALSE with
// ERROR_INVALID_HANDLE for a bad `dc`, ERROR_INVALID_PARAMETER for a negative count or
// a null text.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);

// Chooses the measure for the whole process (see above); any thread, any time.
void UseFixedTextMeasure(bool fixed);

// The size of `text` on one line in `font` (DEFAULT_GUI_FONT when null or not a font),
// as GetTextExtentPoint32A gives it; for controls that lay out their own text.
SIZE MeasureText(HFONT font, std::string_view text);
