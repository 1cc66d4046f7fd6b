#include "platform/win/shell/text_measure.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/window.h"

namespace {

constexpr std::string_view kNarrow = " .,:;'!|`ijlI";
constexpr std::string_view kWide = "mwMW@";

LONG CeilDiv(LONG a, LONG b) { return (a + b - 1) / b; }

LONG Height(const LOGFONTA& font) {
  LONG height = std::labs(font.lfHeight);
  return height == 0 ? 11 : height;
}

LONG Descent(LONG height) { return std::max<LONG>(1, height / 5); }

// A byte's share of the width: UTF-8 continuation bytes add nothing, so a text measures
// the same however it is cut into parts.
LONG ByteWidth(unsigned char c, LONG height) {
  if (c >= 0x80) return c >= 0xC0 ? CeilDiv(height, 2) : 0;
  if (c < 0x20 || c == 0x7F) return 0;
  if (kNarrow.find(static_cast<char>(c)) != std::string_view::npos) return CeilDiv(height, 4);
  if (kWide.find(static_cast<char>(c)) != std::string_view::npos) return CeilDiv(3 * height, 4);
  return CeilDiv(height, 2);
}

SIZE Extent(const LOGFONTA& font, std::string_view text) {
  const LONG height = Height(font);
  LONG width = 0;
  for (char c : text) width += ByteWidth(static_cast<unsigned char>(c), height);
  return {width, height + Descent(height)};
}

LOGFONTA FontDescription(HGDIOBJ font) {
  LOGFONTA description{};
  if (font == nullptr || GetObjectA(font, sizeof(description), &description) == 0) {
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(description), &description);
  }
  return description;
}

// The font selected into `dc`, or false after setting the error for a bad `dc`.
bool DcFont(HDC dc, LOGFONTA* font) {
  HGDIOBJ selected = GetCurrentObject(dc, OBJ_FONT);
  if (selected == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  *font = FontDescription(selected);
  return true;
}

// The text as shown: mnemonic marks removed.
std::string WithoutPrefixes(std::string_view text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

}  // namespace

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size) {
  if (count < 0 || size == nullptr || (text == nullptr && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  LOGFONTA font;
  if (!DcFont(dc, &font)) return FALSE;
  *size = Extent(font, std::string_view(text == nullptr ? "" : text, count));
  return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
  if (metrics == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  LOGFONTA font;
  if (!DcFont(dc, &font)) return FALSE;
  const LONG height = Height(font);
  *metrics = TEXTMETRICA{};
  metrics->tmAscent = height;
  metrics->tmDescent = Descent(height);
  metrics->tmHeight = height + metrics->tmDescent;
  metrics->tmInternalLeading = metrics->tmDescent;
  metrics->tmAveCharWidth = CeilDiv(height, 2);
  metrics->tmMaxCharWidth = CeilDiv(3 * height, 4);
  metrics->tmWeight = font.lfWeight == FW_DONTCARE ? FW_NORMAL : font.lfWeight;
  metrics->tmDigitizedAspectX = 96;
  metrics->tmDigitizedAspectY = 96;
  metrics->tmFirstChar = 0x20;
  metrics->tmLastChar = 0x7E;
  metrics->tmDefaultChar = '?';
  metrics->tmBreakChar = ' ';
  metrics->tmItalic = font.lfItalic;
  metrics->tmUnderlined = font.lfUnderline;
  metrics->tmStruckOut = font.lfStrikeOut;
  metrics->tmPitchAndFamily = font.lfPitchAndFamily;
  metrics->tmCharSet = font.lfCharSet;
  return TRUE;
}

int DrawTextA(HDC dc, LPCSTR text, int count, RECT* rect, UINT format) {
  if (text == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LOGFONTA font;
  if (!DcFont(dc, &font)) return 0;
  std::string_view all(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
  LONG width = 0;
  LONG height = 0;
  size_t start = 0;
  while (true) {
    size_t end = (format & DT_SINGLELINE) ? std::string_view::npos : all.find('\n', start);
    std::string_view line = all.substr(start, end == std::string_view::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r' && end != std::string_view::npos) {
      line.remove_suffix(1);
    }
    SIZE size = (format & DT_NOPREFIX) ? Extent(font, line) : Extent(font, WithoutPrefixes(line));
    width = std::max(width, size.cx);
    height += size.cy;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (format & DT_CALCRECT) {
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
  }
  return height;
}

SIZE MeasureText(HFONT font, std::string_view text) {
  return Extent(FontDescription(font), text);
}
